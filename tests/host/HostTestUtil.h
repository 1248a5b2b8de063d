#pragma once
// Helpers shared by the host tests: finding nodes in a parsed tree dump and reading logs.
#include <string>
#include <vector>

#include "tests/host/JsonLite.h"

namespace hosttest {

// Depth-first search for the first node whose member `key` equals the string or number given.
inline const jsonlite::Json* findNode(const jsonlite::Json& node, const std::string& key, const std::string& value) {
    const jsonlite::Json& v = node[key];
    if (v.type == jsonlite::Json::Type::STRING && v.str == value) return &node;
    for (const auto& child : node["children"].items)
        if (const jsonlite::Json* hit = findNode(child, key, value)) return hit;
    return nullptr;
}

inline const jsonlite::Json* findTag(const jsonlite::Json& node, int tag) {
    const jsonlite::Json& v = node["tag"];
    if (v.type == jsonlite::Json::Type::NUMBER && v.num == tag) return &node;
    for (const auto& child : node["children"].items)
        if (const jsonlite::Json* hit = findTag(child, tag)) return hit;
    return nullptr;
}

inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

}  // namespace hosttest
