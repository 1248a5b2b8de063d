#include "host/common/Utf8.h"

#include "stage/base/Utf8.h"

namespace host {

std::vector<std::string> splitCodePoints(const std::string& utf8) {
    std::vector<std::string> out;
    for (size_t i = 0; i < utf8.size();) {
        size_t len = stage::utf8SequenceLength(utf8, i);
        if (len == 0) len = 1;  // a broken byte on its own
        out.push_back(utf8.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace host
