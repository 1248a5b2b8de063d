#include "stage/platform/audio/sdlmixer/SdlMixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "stage/platform/storage/FileUtils.h"

namespace stage {

namespace {

int mixerVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

// The music format a file name says, as the mixer's own file loader reads it; else found from
// the file's first bytes.
Mix_MusicType musicTypeOf(const std::string& path) {
    const size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "mp3") return MUS_MP3;
    if (ext == "ogg") return MUS_OGG;
    if (ext == "wav") return MUS_WAV;
    if (ext == "flac") return MUS_FLAC;
    return MUS_NONE;
}

}  // namespace

std::unique_ptr<SdlMixerAudio> SdlMixerAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // what is missing just fails to decode later
    Mix_AllocateChannels(16);
    return std::unique_ptr<SdlMixerAudio>(new SdlMixerAudio);
}

SdlMixerAudio::~SdlMixerAudio() {
    Mix_HaltChannel(-1);
    releaseMusic();
    for (auto& [path, chunk] : effects_) Mix_FreeChunk(chunk);
    effects_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixerAudio::effect(const std::string& path) {
    auto it = effects_.find(path);
    if (it != effects_.end()) return it->second;
    SDL_RWops* stream = FileUtils::instance().openStream(path);
    Mix_Chunk* chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    if (chunk) effects_[path] = chunk;  // an undecodable file is tried again next time
    return chunk;
}

bool SdlMixerAudio::playEffect(const std::string& path, bool loop, float pan, float gain) {
    Mix_Chunk* chunk = effect(path);
    if (!chunk) return false;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return true;  // no free channel: dropped, as a busy mixer would
    Mix_Volume(channel, mixerVolume(gain));
    // Equal loudness at the centre, one side fading out towards the other end.
    auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
    auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
    Mix_SetPanning(channel, left, right);
    return true;
}

void SdlMixerAudio::stopAllEffects() { Mix_HaltChannel(-1); }

bool SdlMixerAudio::playMusic(const std::string& path, bool loop) {
    if (path != musicPath_) {
        releaseMusic();
        // The mixer keeps the stream while the music plays and frees it with the music.
        SDL_RWops* stream = FileUtils::instance().openStream(path);
        music_ = stream ? Mix_LoadMUSType_RW(stream, musicTypeOf(path), 1) : nullptr;
        if (!music_) return false;
        musicPath_ = path;
    }
    return Mix_PlayMusic(music_, loop ? -1 : 1) == 0;
}

void SdlMixerAudio::stopMusic() { Mix_HaltMusic(); }

void SdlMixerAudio::releaseMusic() {
    if (music_) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
    }
    music_ = nullptr;
    musicPath_.clear();
}

bool SdlMixerAudio::musicEnded() const { return music_ && !Mix_PlayingMusic(); }

void SdlMixerAudio::setMusicVolume(float volume) { Mix_VolumeMusic(mixerVolume(volume)); }

}  // namespace stage
