#pragma once
// A dictionary from text key to display text, loaded from a property list (an XML plist whose
// root is a dictionary of strings). Main thread only.
#include <string>

#include "stage/base/Value.h"

namespace stage {

class TextTable {
public:
    static TextTable& instance();

    // How deep the file may nest (the property-list library parses and frees recursively): a
    // text table is three levels deep (plist, dict, string).
    static constexpr size_t kMaxNesting = 64;
    // The longest text kept (longer ones are cut, between two characters): the longest of the
    // shipped table is a few hundred bytes, and a label lays its text out at some 60 bytes a
    // character, so a label showing a text of this size still takes only a few megabytes.
    static constexpr size_t kMaxTextBytes = 64 * 1024;

    // Replaces the table with the file's string entries; a bare name is looked up in the assets.
    // Entries that are not strings are left out; texts longer than kMaxTextBytes are cut, told in
    // one warning in the log. A missing or malformed file (or one nesting deeper than kMaxNesting)
    // leaves the table empty, says so in one warning in the log and returns false.
    bool loadConfigFile(const std::string& nameOrPath);

    // The value under key, or def when the table has no string under that key.
    Value getValue(const std::string& key, const Value& def = Value::Null) const;
    size_t size() const { return values_.size(); }
    void clear();

private:
    ValueMap values_;
};

}  // namespace stage
