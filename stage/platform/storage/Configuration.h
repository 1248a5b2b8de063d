#pragma once
// Configuration is the text table ("strings.plist"; app.conf is AppSettings, the store UserDefault).
// A dictionary from text key to display text, loaded from a property list (an XML plist whose
// root is a dictionary of strings). Main thread only.
#include <string>

#include "stage/base/Value.h"

namespace stage {

class Configuration {
public:
    static Configuration& getInstance();

    // Replaces the table with the file's string entries; a bare name is looked up in the assets.
    // Entries that are not strings are left out. A missing or malformed file leaves the table
    // empty, says so in one line on stderr and returns false.
    bool loadConfigFile(const std::string& nameOrPath);

    // The value under key, or def when the table has no string under that key.
    Value getValue(const std::string& key, const Value& def = Value::Null) const;
    size_t size() const { return values_.size(); }
    void clear();

private:
    ValueMap values_;
};

}  // namespace stage
