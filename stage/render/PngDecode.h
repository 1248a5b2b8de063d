#pragma once
// PNG files decoded with libpng directly, so that what libpng has to say about a damaged file
// (its warnings and its error) comes back as one message instead of lines on stderr that name no
// file. Safe on any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stage {

// Decodes a whole PNG file in memory into RGBA (8 bits a channel, rows top to bottom): palettes,
// grey, 16-bit channels and transparency keys are converted; gamma is left as it is. False with
// the reason in `error` when the file is damaged or cut short. The caller checks the size the
// header gives first (PictureHeader).
bool decodePng(const unsigned char* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
               std::string& error);

}  // namespace stage
