#include "stage/platform/audio/SimpleAudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/system/Observer.h"

namespace stage {

namespace {

float clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

std::string resolve(const char* file) {
    if (!file || !*file) return {};
    const FileUtils& files = FileUtils::getInstance();
    std::string path = files.fullPathForFilename(file);
    return files.isFileExist(path) ? path : std::string();
}

}  // namespace

SimpleAudioEngine& SimpleAudioEngine::getInstance() {
    static SimpleAudioEngine instance;
    return instance;
}

SimpleAudioEngine::~SimpleAudioEngine() { shutdown(); }

void SimpleAudioEngine::end() {
    SimpleAudioEngine& a = getInstance();
    a.shutdown();
    a.musicFile_.clear();
    a.musicPlaying_ = false;
    a.musicLoop_ = false;
    a.musicVolume_ = 1.0f;
}

void SimpleAudioEngine::shutdown() {
    if (device_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    releaseMusic();
    for (auto& [path, chunk] : effects_) Mix_FreeChunk(chunk);
    effects_.clear();
    if (device_) {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    device_ = false;
    tried_ = false;
}

bool SimpleAudioEngine::ensureDevice() {
    if (tried_) return device_;
    tried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // what is missing just fails to decode later
    Mix_AllocateChannels(16);
    Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    device_ = true;
    return true;
}

Mix_Chunk* SimpleAudioEngine::effect(const std::string& path) {
    auto it = effects_.find(path);
    if (it != effects_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (chunk) effects_[path] = chunk;  // an undecodable file is tried again next time
    return chunk;
}

unsigned SimpleAudioEngine::playEffect(const char* file, bool loop, float pitch, float pan, float gain) {
    ServiceObserver::report("sound", {{"file", Value(file ? file : "")},
                                      {"loop", Value(loop)},
                                      {"pitch", Value(static_cast<double>(pitch))},
                                      {"pan", Value(static_cast<double>(pan))},
                                      {"gain", Value(static_cast<double>(gain))}});
    const std::string path = resolve(file);
    if (path.empty()) return 0;
    if (ensureDevice()) {
        Mix_Chunk* chunk = effect(path);
        if (!chunk) return 0;
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel >= 0) {
            Mix_Volume(channel, static_cast<int>(std::lround(clamp01(gain) * MIX_MAX_VOLUME)));
            float p = std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f);
            // Equal loudness at the centre, one side fading out towards the other end.
            auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
            auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
            Mix_SetPanning(channel, left, right);
        }
        // No free channel: the effect is dropped, as a busy mixer would.
    }
    return nextId_++;
}

void SimpleAudioEngine::preloadEffect(const char* file) {
    const std::string path = resolve(file);
    if (path.empty() || !ensureDevice()) return;
    effect(path);
}

void SimpleAudioEngine::stopAllEffects() {
    if (device_) Mix_HaltChannel(-1);
}

void SimpleAudioEngine::releaseMusic() {
    if (music_) {
        if (device_) Mix_HaltMusic();
        Mix_FreeMusic(music_);
    }
    music_ = nullptr;
    musicPath_.clear();
}

void SimpleAudioEngine::playBackgroundMusic(const char* file, bool loop) {
    const std::string name = file ? file : "";
    ServiceObserver::report("music", {{"action", Value("play")}, {"file", Value(name)}, {"value", Value(loop)}});
    musicFile_ = name;
    musicLoop_ = loop;
    musicPlaying_ = false;
    const std::string path = resolve(file);
    if (path.empty()) {
        if (device_) Mix_HaltMusic();
        return;
    }
    if (ensureDevice()) {
        if (path != musicPath_) {
            releaseMusic();
            music_ = Mix_LoadMUS(path.c_str());
            if (!music_) return;
            musicPath_ = path;
        }
        if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) return;
    }
    musicPlaying_ = true;
}

void SimpleAudioEngine::stopBackgroundMusic(bool releaseData) {
    ServiceObserver::report("music",
                            {{"action", Value("stop")}, {"file", Value(musicFile_)}, {"value", Value(releaseData)}});
    if (device_) Mix_HaltMusic();
    musicPlaying_ = false;
    if (releaseData) releaseMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    // With a device, music that was not looping ends by itself.
    if (musicPlaying_ && device_ && music_ && !Mix_PlayingMusic()) musicPlaying_ = false;
    return musicPlaying_;
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clamp01(volume);
    ServiceObserver::report("music", {{"action", Value("volume")},
                                      {"file", Value(musicFile_)},
                                      {"value", Value(static_cast<double>(musicVolume_))}});
    if (device_) Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
}

}  // namespace stage
