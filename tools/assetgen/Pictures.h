#pragma once
#include <array>
#include <string>
#include <vector>

namespace assetgen {

// Draws every picture into `dir`; returns the file names written (empty on a failure).
// `code` are the six digits that the parental check picture shows.
std::vector<std::string> makePictures(const std::string& dir, const std::array<int, 6>& code);

// Tiles every PNG in `dir` into one labelled sheet at `out`, for looking over the set.
bool makeContactSheet(const std::string& dir, const std::string& out);

}  // namespace assetgen
