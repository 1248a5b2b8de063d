/*
 * Takes sound and music calls by file name, resolves the name to a full path and hands that to a
 * backend created on first need. The music's name, loop flag, volume and playing flag are kept
 * here rather than in the backend. Dropping the backend in end() resets them too, and the next
 * call that needs a backend creates a new one.
 */
#include "stage/platform/audio/AudioPlayer.h"

#include "stage/base/EngineSlot.h"

#include <algorithm>
#include <cmath>

#include "stage/platform/audio/sdlmixer/SdlMixerAudio.h"
#include "stage/platform/audio/silent/SilentAudio.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/system/Observer.h"

namespace stage {

namespace {

// std::clamp would hand a NaN back unchanged, as comparisons with it are false, so NaN is turned
// into 0 first.
float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

std::string resolve(const char* file) {
    if (!file || !*file) return {};
    const FileUtils& files = FileUtils::instance();
    std::string path = files.fullPathForFilename(file);
    return files.isFileExist(path) ? path : std::string();
}

}  // namespace

AudioPlayer& AudioPlayer::instance() { return engineService<AudioPlayer>("AudioPlayer (the audio player)"); }

AudioPlayer::~AudioPlayer() = default;

// nextId_ is left alone, so ids handed out after a restart go on from the earlier ones.
void AudioPlayer::end() {
    AudioPlayer& a = instance();
    a.backend_.reset();  // stops everything and frees what it loaded
    a.musicFile_.clear();
    a.musicPlaying_ = false;
    a.musicLoop_ = false;
    a.musicVolume_ = 1.0f;
}

AudioBackend& AudioPlayer::backend() {
    if (!backend_) {
        if (std::unique_ptr<SdlMixerAudio> mixer = SdlMixerAudio::open()) {
            backend_ = std::move(mixer);
        } else {
            backend_ = std::make_unique<SilentAudio>();
        }
        // A new backend has not been told the stored volume, so it is applied before any caller
        // gets the reference.
        backend_->setMusicVolume(musicVolume_);
    }
    return *backend_;
}

unsigned AudioPlayer::playEffect(const char* file, bool loop, float pitch, float pan, float gain) {
    ServiceObserver::report("sound", {{"file", Value(file ? file : "")},
                                      {"loop", Value(loop)},
                                      {"pitch", Value(static_cast<double>(pitch))},
                                      {"pan", Value(static_cast<double>(pan))},
                                      {"gain", Value(static_cast<double>(gain))}});
    const std::string path = resolve(file);
    // Leaving before backend() means that a missing file does not open the audio device.
    if (path.empty()) return 0;
    // The mixer backend turns 1 + pan into a byte, so the range matters: a pan of -3 would give
    // -510 for the right side, while the clamped -1 gives 0. NaN plays at the centre.
    const float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
    if (!backend().playEffect(path, loop, p, clamp01(gain))) return 0;
    return nextId_++;
}

void AudioPlayer::preloadEffect(const char* file) {
    const std::string path = resolve(file);
    if (!path.empty()) backend().loadEffect(path);
}

void AudioPlayer::stopAllEffects() { backend().stopAllEffects(); }

void AudioPlayer::playBackgroundMusic(const char* file, bool loop) {
    const std::string name = file ? file : "";
    ServiceObserver::report("music", {{"action", Value("play")}, {"file", Value(name)}, {"value", Value(loop)}});
    musicFile_ = name;
    musicLoop_ = loop;
    const std::string path = resolve(file);
    if (path.empty()) {
        // A missing file still stops the music that was playing. musicFile_ already holds the new
        // name, which later stop and volume reports will give.
        backend().stopMusic();
        musicPlaying_ = false;
        return;
    }
    musicPlaying_ = backend().playMusic(path, loop);
}

void AudioPlayer::stopBackgroundMusic(bool releaseData) {
    ServiceObserver::report("music",
                            {{"action", Value("stop")}, {"file", Value(musicFile_)}, {"value", Value(releaseData)}});
    backend().stopMusic();
    musicPlaying_ = false;
    if (releaseData) backend().releaseMusic();
}

bool AudioPlayer::isBackgroundMusicPlaying() {
    // Music that was not looping ends by itself.
    if (musicPlaying_ && backend().musicEnded()) musicPlaying_ = false;
    return musicPlaying_;
}

void AudioPlayer::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clamp01(volume);
    ServiceObserver::report("music", {{"action", Value("volume")},
                                      {"file", Value(musicFile_)},
                                      {"value", Value(static_cast<double>(musicVolume_))}});
    backend().setMusicVolume(musicVolume_);
}

}  // namespace stage
