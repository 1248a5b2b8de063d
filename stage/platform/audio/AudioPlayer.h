#pragma once
// Sound effects and background music. The engine starts on its first call (and again on the first
// after end()) by choosing its backend once: SDL2_mixer when an audio device opens (sdlmixer/),
// else a silent one (silent/) where nothing is heard and every call still succeeds. The play
// state callers see is kept here, the same with either backend. Files are resolved through
// FileUtils. Every play, stop and volume call is reported to the ServiceObserver ("sound",
// "music"). Main thread only.
#include <memory>
#include <string>

#include "stage/platform/audio/AudioBackend.h"

namespace stage {

class Engine;

class AudioPlayer {
public:
    // Made and stopped by the engine object, in its order.
    friend class Engine;
    static AudioPlayer& instance();
    // Stops everything, frees all sound data and closes the audio device; the next call that
    // needs the device opens it again.
    static void end();

    // Plays an effect once (or looping until stopped). The pitch is reported but not applied;
    // pan runs from -1 (left) to 1 (right), gain from 0 to 1. Returns an id (0 when the file is
    // missing or cannot be decoded).
    unsigned playEffect(const char* file, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
    // Loads an effect ahead of its first play. Not reported.
    void preloadEffect(const char* file);
    void stopAllEffects();

    void playBackgroundMusic(const char* file, bool loop = false);
    // Stops the music; releaseData also frees the decoded file.
    void stopBackgroundMusic(bool releaseData = false);
    bool isBackgroundMusicPlaying();
    void setBackgroundMusicVolume(float volume);  // 0 to 1
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // Whether an audio device is open (false before the engine has started).
    bool hasDevice() const { return backend_ && backend_->hasDevice(); }
    // How many effects are loaded (preloaded or played).
    size_t cachedEffectCount() const { return backend_ ? backend_->loadedEffectCount() : 0; }

    ~AudioPlayer();

private:
    AudioPlayer() = default;
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // The backend, chosen on the first call that needs one.
    AudioBackend& backend();

    std::unique_ptr<AudioBackend> backend_;
    std::string musicFile_;  // the name as the caller gave it
    bool musicPlaying_ = false;
    bool musicLoop_ = false;
    float musicVolume_ = 1.0f;
    unsigned nextId_ = 1;
};

}  // namespace stage
