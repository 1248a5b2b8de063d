/*
 * Plays effects and one piece of background music through a backend that is created when a call
 * first needs it. A play call is reported, its file name is resolved to an existing path, and only
 * then is the backend asked to play. The music state kept beside the backend answers queries and
 * fills the reports, and end() clears it together with the backend.
 */
#include "stage/platform/audio/SimpleAudioEngine.h"

#include "stage/base/EngineSlot.h"

#include <algorithm>
#include <cmath>

#include "stage/platform/audio/sdlmixer/SdlMixerAudio.h"
#include "stage/platform/audio/silent/SilentAudio.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/system/Observer.h"

namespace stage {

namespace {

float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// An empty result stands for a null name, an empty name and a file that does not exist, so callers
// need one test.
std::string resolve(const char* file) {
    if (!file || !*file) return {};
    const FileUtils& files = FileUtils::instance();
    std::string path = files.fullPathForFilename(file);
    return files.isFileExist(path) ? path : std::string();
}

}  // namespace

SimpleAudioEngine& SimpleAudioEngine::instance() {
    return engineService<SimpleAudioEngine>("SimpleAudioEngine (the audio player)");
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::end() {
    SimpleAudioEngine& a = instance();
    a.backend_.reset();  // stops everything and frees what it loaded
    a.musicFile_.clear();
    a.musicPlaying_ = false;
    a.musicLoop_ = false;
    a.musicVolume_ = 1.0f;
}

// Falls back to SilentAudio when SdlMixerAudio::open() returns null. The choice holds until end(),
// so a device that appears later is not picked up before then.
AudioBackend& SimpleAudioEngine::backend() {
    if (!backend_) {
        if (std::unique_ptr<SdlMixerAudio> mixer = SdlMixerAudio::open()) {
            backend_ = std::move(mixer);
        } else {
            backend_ = std::make_unique<SilentAudio>();
        }
        backend_->setMusicVolume(musicVolume_);
    }
    return *backend_;
}

unsigned SimpleAudioEngine::playEffect(const char* file, bool loop, float pitch, float pan, float gain) {
    // Reported before the name is resolved, so a request for a missing file shows up too, with pan
    // and gain as given, before clamping.
    ServiceObserver::report("sound", {{"file", Value(file ? file : "")},
                                      {"loop", Value(loop)},
                                      {"pitch", Value(static_cast<double>(pitch))},
                                      {"pan", Value(static_cast<double>(pan))},
                                      {"gain", Value(static_cast<double>(gain))}});
    const std::string path = resolve(file);
    if (path.empty()) return 0;
    const float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    if (!backend().playEffect(path, loop, p, clamp01(gain))) return 0;
    // An id is used up only on success: if the first play returns 1, a failed one then returns 0
    // and the next success returns 2.
    return nextId_++;
}

void SimpleAudioEngine::preloadEffect(const char* file) {
    const std::string path = resolve(file);
    if (!path.empty()) backend().loadEffect(path);
}

void SimpleAudioEngine::stopAllEffects() { backend().stopAllEffects(); }

void SimpleAudioEngine::playBackgroundMusic(const char* file, bool loop) {
    const std::string name = file ? file : "";
    ServiceObserver::report("music", {{"action", Value("play")}, {"file", Value(name)}, {"value", Value(loop)}});
    musicFile_ = name;
    musicLoop_ = loop;
    const std::string path = resolve(file);
    if (path.empty()) {
        backend().stopMusic();
        musicPlaying_ = false;
        return;
    }
    musicPlaying_ = backend().playMusic(path, loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    ServiceObserver::report("music",
                            {{"action", Value("stop")}, {"file", Value(musicFile_)}, {"value", Value(releaseData)}});
    backend().stopMusic();
    musicPlaying_ = false;
    // Without releaseData the mixer backend keeps the music loaded, and playing the same path
    // again skips the load.
    if (releaseData) backend().releaseMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    // Music that was not looping ends by itself.
    if (musicPlaying_ && backend().musicEnded()) musicPlaying_ = false;
    // The flag is brought up to date only when asked for here; no callback from the backend clears
    // it when the music ends.
    return musicPlaying_;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    // Clamped before it is stored, so the report, the getter and the backend agree: 1.5 becomes
    // 1.0 for all three.
    musicVolume_ = clamp01(volume);
    ServiceObserver::report("music", {{"action", Value("volume")},
                                      {"file", Value(musicFile_)},
                                      {"value", Value(static_cast<double>(musicVolume_))}});
    backend().setMusicVolume(musicVolume_);
}

}  // namespace stage
