/*
 * Fills a text table from a property list: FileUtils resolves the name and reads the bytes,
 * libplist parses them into a tree, and the string entries of its root dictionary are copied into
 * values_. The tree lives only during the load, so lookups touch nothing but the table.
 */
#include "stage/platform/storage/Configuration.h"

#include "stage/base/EngineSlot.h"

#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>

#include "stage/platform/storage/FileUtils.h"

namespace stage {

Configuration& Configuration::getInstance() { return engineService<Configuration>(); }

void Configuration::clear() { values_.clear(); }

bool Configuration::loadConfigFile(const std::string& nameOrPath) {
    // Emptied first, so each early return below leaves an empty table and not the previous one.
    values_.clear();
    const FileUtils& files = FileUtils::getInstance();
    const std::string path = files.fullPathForFilename(nameOrPath);
    if (!files.isFileExist(path)) {
        std::fprintf(stderr, "configuration: %s not found; the text table is empty\n", path.c_str());
        return false;
    }
    const std::vector<unsigned char> data = files.getDataFromFile(path);
    plist_t root = nullptr;
    if (!data.empty())
        plist_from_memory(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(data.size()), &root);
    if (!root || plist_get_node_type(root) != PLIST_DICT) {
        if (root) plist_free(root);
        std::fprintf(stderr, "configuration: %s is not a property-list dictionary; the text table is empty\n",
                     path.c_str());
        return false;
    }
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(root, &it);
    while (it) {
        char* key = nullptr;
        plist_t node = nullptr;
        plist_dict_next_item(root, it, &key, &node);
        // The iterator has no end flag; a null key marks the end of the dictionary.
        if (!key) break;
        if (node && plist_get_node_type(node) == PLIST_STRING) {
            uint64_t len = 0;
            const char* text = plist_get_string_ptr(node, &len);
            // The text still belongs to the node, so it is copied before plist_free releases the
            // tree. Building it with len avoids relying on a terminator.
            values_[key] = Value(std::string(text ? text : "", static_cast<size_t>(len)));
        }
        // The key is an allocated copy that the caller must free, unlike node, which goes with
        // root.
        std::free(key);
    }
    std::free(it);
    plist_free(root);
    return true;
}

Value Configuration::getValue(const std::string& key, const Value& def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

}  // namespace stage
