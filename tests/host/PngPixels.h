#pragma once
// A PNG picture read as RGBA rows, top to bottom, for the host tests that compare what a host
// shows with the scripted runner's shots.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace hosttest {

// Empty (and w, h zero) when the file cannot be read as a picture.
inline std::vector<uint8_t> readPng(const std::string& path, int& w, int& h) {
    w = h = 0;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return {};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return {};
    w = rgba->w;
    h = rgba->h;
    std::vector<uint8_t> out(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + size_t(y) * size_t(w) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch), size_t(w) * 4);
    SDL_FreeSurface(rgba);
    return out;
}

inline std::vector<uint8_t> readPng(const std::string& path) {
    int w = 0, h = 0;
    return readPng(path, w, h);
}

}  // namespace hosttest
