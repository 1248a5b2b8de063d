#pragma once
#include <string>

namespace assetgen {

// Composes every screen from the committed pictures and the texts of strings.tsv, at the
// positions and scales of the app's layouts, one 800 x 480 PNG per screen in `outDir` (one
// pixel per design unit). Prints a warning for each wrapped text that overflows its box.
// Returns the number of warnings, or -1 when the screens cannot be written.
int makeScreenMocks(const std::string& assetsDir, const std::string& tsvPath, const std::string& outDir);

}  // namespace assetgen
