#pragma once
// Sound effects and background music. Plays through SDL2_mixer when an audio device opens; where
// none does (no device, no sound server, an unknown SDL_AUDIODRIVER) nothing is heard and every
// call still succeeds, with the play state kept here. Files are resolved through FileUtils.
// Every play, stop and volume call is reported to the ServiceObserver ("sound", "music").
// Main thread only.
#include <map>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace stage {

class SimpleAudioEngine {
public:
    static SimpleAudioEngine& getInstance();
    // Stops everything, frees all sound data and closes the audio device; the next call that
    // needs the device opens it again.
    static void end();

    // Plays an effect once (or looping until stopped). The pitch is reported but not applied;
    // pan runs from -1 (left) to 1 (right), gain from 0 to 1. Returns an id (0 when the file is
    // missing or cannot be decoded).
    unsigned playEffect(const char* file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    // Loads an effect ahead of its first play. Not reported.
    void preloadEffect(const char* file);
    void stopAllEffects();

    void playBackgroundMusic(const char* file, bool loop = false);
    // Stops the music; releaseData also frees the decoded file.
    void stopBackgroundMusic(bool releaseData = false);
    bool isBackgroundMusicPlaying();
    void setBackgroundMusicVolume(float volume);  // 0 to 1
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // Whether an audio device is open (false before the first call that needs one).
    bool hasDevice() const { return device_; }
    size_t cachedEffectCount() const { return effects_.size(); }

    ~SimpleAudioEngine();

private:
    SimpleAudioEngine() = default;
    SimpleAudioEngine(const SimpleAudioEngine&) = delete;
    SimpleAudioEngine& operator=(const SimpleAudioEngine&) = delete;

    bool ensureDevice();
    void shutdown();
    Mix_Chunk* effect(const std::string& path);
    void releaseMusic();

    bool tried_ = false;   // the device was tried since the last end()
    bool device_ = false;  // and it opened
    std::map<std::string, Mix_Chunk*> effects_;
    Mix_Music* music_ = nullptr;
    std::string musicFile_;  // the name as the caller gave it
    std::string musicPath_;  // resolved path of the loaded music
    bool musicPlaying_ = false;
    bool musicLoop_ = false;
    float musicVolume_ = 1.0f;
    unsigned nextId_ = 1;
};

}  // namespace stage
