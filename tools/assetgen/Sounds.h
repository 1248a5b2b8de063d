#pragma once
#include <string>
#include <vector>

namespace assetgen {

// Synthesises the sound effects and the menu music as 16-bit mono WAV files in `dir`
// (make_assets.sh encodes them to MP3). Returns the stems written, empty on a failure.
std::vector<std::string> makeSoundSources(const std::string& dir);

// Opens each "<stem>.mp3" of `dir` the way the app will: effects with Mix_LoadWAV, the menu
// music with Mix_LoadMUS. Prints each length; false when any fails to load.
bool checkSounds(const std::string& dir);

}  // namespace assetgen
