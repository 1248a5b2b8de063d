/*
 * Checks an asset name part by part, splitting at '/', and refuses it at the first part or byte
 * that breaks the rules.
 */
#include "stage/platform/storage/AssetSource.h"

namespace stage {

bool isPlainAssetName(std::string_view name) {
    if (name.empty() || name.front() == '/') return false;
    size_t start = 0;
    // With <=, a trailing '/' yields one more, empty part: "www/" comes back with start 4, equal
    // to its size, and is refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char ch : part) {
            // Where char is signed, UTF-8 bytes would be negative and fail the < 0x20 test.
            auto c = static_cast<unsigned char>(ch);
            if (c < 0x20 || c == 0x7F || c == '\\') return false;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace stage
