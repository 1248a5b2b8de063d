/*
 * Records effect paths in a set in place of playing them, so a file loaded and then played counts
 * once.
 */
#include "stage/platform/audio/silent/SilentAudio.h"

namespace stage {

bool SilentAudio::loadEffect(const std::string& path) {
    effects_.insert(path);
    return true;
}

bool SilentAudio::playEffect(const std::string& path, bool /*loop*/, float /*pan*/, float /*gain*/) {
    return loadEffect(path);
}

bool SilentAudio::playMusic(const std::string& /*path*/, bool /*loop*/) { return true; }

}  // namespace stage
