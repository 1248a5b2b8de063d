/*
 * Turns a property list into an in-memory map of texts and answers look-ups from it. A load
 * empties the map, resolves the name to a path, checks how deep the raw bytes nest, and only then
 * parses them and copies the string entries over. Look-ups read the map alone, so until a load
 * succeeds they give the caller's default.
 */
#include "stage/platform/storage/TextTable.h"

#include "stage/base/EngineSlot.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "stage/base/Utf8.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/storage/PlistDepth.h"
#include "stage/base/Log.h"

namespace stage {

namespace {
constexpr const char* kTag = "configuration";
}  // namespace

TextTable& TextTable::instance() { return engineService<TextTable>("TextTable (the text table)"); }

void TextTable::clear() { values_.clear(); }

bool TextTable::loadConfigFile(const std::string& nameOrPath) {
    // Cleared before anything can fail, so each early return below leaves an empty table and not
    // the previous file's texts.
    values_.clear();
    const FileUtils& files = FileUtils::instance();
    const std::string path = files.fullPathForFilename(nameOrPath);
    if (!files.isFileExist(path)) {
        logWarning(kTag, "%s not found; the text table is empty", path.c_str());
        return false;
    }
    const std::vector<unsigned char> data = files.getDataFromFile(path);
    // Has to run before the parser, which recurses: a deeply nested file could exhaust the stack
    // there.
    if (!plistNestsWithin(data, kMaxNesting)) {
        logWarning(kTag, "%s nests deeper than %zu levels or is a damaged property list; the text table is empty",
                   path.c_str(), kMaxNesting);
        return false;
    }
    plist_t root = nullptr;
    if (!data.empty())
        plist_from_memory(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &root);
    // An empty file skips the parser, so root is still null here and is handled like data that
    // does not parse.
    if (!root || plist_get_node_type(root) != PLIST_DICT) {
        if (root) plist_free(root);
        logWarning(kTag, "%s is not a property-list dictionary; the text table is empty", path.c_str());
        return false;
    }
    size_t cut = 0;
    std::string firstCut;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root, &it);
    while (it) {
        char* key = nullptr;
        plist_t node = nullptr;
        plist_dict_next_item(root, it, &key, &node);
        if (!key) break;
        if (node && plist_get_node_type(node) == PLIST_STRING) {
            uint64_t len = 0;
            const char* text = plist_get_string_ptr(node, &len);
            // A few bytes past the limit, to see where the character at the limit begins.
            std::string value(text ? text : "", static_cast<size_t>(std::min<uint64_t>(len, kMaxTextBytes + 4)));
            if (len > kMaxTextBytes) {
                // For a 70,000-byte text, value holds 65,540 bytes here; if a three-byte character
                // starts at offset 65,535, the cut falls there and not at 65,536.
                value.resize(utf8CutLength(value, kMaxTextBytes));
                if (cut++ == 0) firstCut = key;
            }
            values_[key] = Value(std::move(value));
        }
        // The key is allocated for the caller, while the text belongs to its node, which is why
        // value is a copy.
        std::free(key);
    }
    std::free(it);
    plist_free(root);
    if (cut)
        logWarning(kTag, "%s: %zu texts longer than %zu bytes were cut to that (first: %s)", path.c_str(), cut,
                   kMaxTextBytes, firstCut.c_str());
    return true;
}

Value TextTable::getValue(const std::string& key, const Value& def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

}  // namespace stage
