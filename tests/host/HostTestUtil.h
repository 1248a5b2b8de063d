#pragma once
// Helpers shared by the host tests: finding nodes in a parsed tree dump and reading logs.
#include <mutex>
#include <string>
#include <vector>

#include "stage/base/Log.h"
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

// The warnings and errors of one tag in the log while it lives, as stderr shows them
// ("W/tag: text"); the other lines go on to stderr.
class TaggedWarnings {
public:
    explicit TaggedWarnings(std::string wanted) : tag_(std::move(wanted)) {
        stage::setLogSink([this](stage::LogLevel level, const char* tag, const std::string& text) {
            if (tag_ != tag || level < stage::LogLevel::Warning) return stage::logToDefault(level, tag, text);
            std::lock_guard<std::mutex> lock(mutex_);
            text_ += std::string(1, stage::logLevelLetter(level)) + "/" + tag + ": " + text + "\n";
        });
    }
    ~TaggedWarnings() { stage::setLogSink({}); }
    TaggedWarnings(const TaggedWarnings&) = delete;
    TaggedWarnings& operator=(const TaggedWarnings&) = delete;
    std::string text() {
        std::lock_guard<std::mutex> lock(mutex_);
        return text_;
    }

private:
    const std::string tag_;
    std::mutex mutex_;
    std::string text_;
};

}  // namespace hosttest
