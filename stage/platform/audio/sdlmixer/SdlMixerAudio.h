#pragma once
// The audio backend that plays through SDL2_mixer on the audio device SDL opens (SDL_AUDIODRIVER
// chooses the driver). Decoded effects are kept by path; one piece of music is loaded at a time.
// The pitch of an effect is not applied.
#include <map>
#include <memory>

#include "stage/platform/audio/AudioBackend.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace stage {

class SdlMixerAudio : public AudioBackend {
public:
    // Opens the audio device; null when none opens.
    static std::unique_ptr<SdlMixerAudio> open();
    // Stops everything, frees the sound data and closes the device.
    ~SdlMixerAudio() override;

    bool hasDevice() const override { return true; }
    bool loadEffect(const std::string& path) override { return effect(path) != nullptr; }
    size_t loadedEffectCount() const override { return effects_.size(); }
    bool playEffect(const std::string& path, bool loop, float pan, float gain) override;
    void stopAllEffects() override;
    bool playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void releaseMusic() override;
    bool musicEnded() const override;
    void setMusicVolume(float volume) override;

private:
    SdlMixerAudio() = default;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;
    Mix_Chunk* effect(const std::string& path);

    std::map<std::string, Mix_Chunk*> effects_;
    Mix_Music* music_ = nullptr;
    std::string musicPath_;  // of the loaded music
};

}  // namespace stage
