#pragma once
// Splits UTF-8 text into its code points, the way a keyboard hands characters over one at a time.
#include <string>
#include <vector>

namespace host {

// Each element holds the bytes of one code point. A malformed byte comes out on its own.
std::vector<std::string> splitCodePoints(const std::string& utf8);

}  // namespace host
