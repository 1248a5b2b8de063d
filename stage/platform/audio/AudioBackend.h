#pragma once
// What AudioPlayer plays through. The engine keeps what callers see (ids, the music's
// state, the reports) and resolves file names; a backend gets full paths of files that exist
// and reads them through FileUtils.
// Two backends: sdlmixer/ plays through SDL2_mixer on an audio device, silent/ stands in where no
// device opens and plays nothing. Main thread only.
#include <cstddef>
#include <string>

namespace stage {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Whether sound reaches an audio device.
    virtual bool hasDevice() const = 0;

    // Loads an effect ahead of its first play and keeps it; false when it cannot be decoded (it
    // is tried again next time).
    virtual bool loadEffect(const std::string& path) = 0;
    virtual size_t loadedEffectCount() const = 0;
    // Plays an effect once or looping, loading it first when needed; false when it cannot be
    // decoded. pan runs from -1 (left) to 1 (right), gain from 0 to 1.
    virtual bool playEffect(const std::string& path, bool loop, float pan, float gain) = 0;
    virtual void stopAllEffects() = 0;

    // Plays music, loading it unless it is the music loaded last; false when it cannot be played.
    virtual bool playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    // Frees the loaded music.
    virtual void releaseMusic() = 0;
    // Whether music that was playing has ended by itself (music that does not loop ends).
    virtual bool musicEnded() const = 0;
    virtual void setMusicVolume(float volume) = 0;  // 0 to 1
};

}  // namespace stage
