#pragma once
// The audio backend where no audio device opens (no device, no sound server, an unknown
// SDL_AUDIODRIVER): nothing is heard, every call succeeds, and loads are still accounted for by
// file, so callers see the same effects loaded as with a device. Music plays until stopped.
#include <set>

#include "stage/platform/audio/AudioBackend.h"

namespace stage {

class SilentAudio : public AudioBackend {
public:
    bool hasDevice() const override { return false; }
    bool loadEffect(const std::string& path) override;
    size_t loadedEffectCount() const override { return effects_.size(); }
    bool playEffect(const std::string& path, bool loop, float pan, float gain) override;
    void stopAllEffects() override {}
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override {}
    void releaseMusic() override {}
    bool musicEnded() const override { return false; }
    void setMusicVolume(float) override {}

private:
    std::set<std::string> effects_;
};

}  // namespace stage
