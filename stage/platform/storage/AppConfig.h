#pragma once
// Settings of a program kept as a plain text file among its assets ("app.conf"): one
// "key = value" per line, '#' starts a comment line, blank lines are ignored, spaces around keys
// and values are trimmed. Values set from the command line override the file's. The layer does
// not know which keys a program uses. Main thread only.
#include <map>
#include <string>
#include <vector>

namespace stage {

class AppConfig {
public:
    static AppConfig& instance();
    static constexpr const char* kFileName = "app.conf";

    // Replaces the file values with those read from path (a bare name is looked up in the
    // assets); overrides stay. A missing file gives no file values and one warning in the log.
    bool load(const std::string& nameOrPath);
    // Parses text in the file format, as load() does with a file's content.
    void loadFromString(const std::string& text);

    std::string get(const std::string& key, const std::string& def = "") const;
    // The value's leading decimal integer; def when the key is absent or the value is not a number.
    int getInt(const std::string& key, int def) const;
    bool has(const std::string& key) const;
    // An override: wins over the file, now and after later loads.
    void set(const std::string& key, const std::string& value);
    // Every known key (file and overrides), sorted.
    std::vector<std::string> keys() const;
    // Forgets file values and overrides.
    void clear();

private:
    std::map<std::string, std::string> file_;
    std::map<std::string, std::string> overrides_;
};

}  // namespace stage
