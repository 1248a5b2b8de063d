#pragma once
// The persistent key-value store: typed values (int, bool, string) under text keys, kept in an
// SQLite file in the writable directory. Every set is committed to disk before it returns; a file
// that cannot be read is set aside and the store starts empty. Keys are never deleted.
// Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "stage/base/Value.h"

struct sqlite3;

namespace stage {

class UserDefault {
public:
    static UserDefault& getInstance();

    // Name of the store file inside the writable directory.
    static constexpr const char* kFileName = "settings.sqlite";

    int getIntegerForKey(const char* key, int defaultValue);
    bool getBoolForKey(const char* key, bool defaultValue);
    std::string getStringForKey(const char* key, const std::string& defaultValue);

    void setIntegerForKey(const char* key, int value);
    void setBoolForKey(const char* key, bool value);
    void setStringForKey(const char* key, const std::string& value);

    // Every stored key with its typed value, sorted by key (byte order).
    std::vector<std::pair<std::string, Value>> allValues();

    // Closes the file and opens it again from the writable directory as it is now.
    void reopen();
    // Closes the file; the next call that needs it opens it again.
    void close();
    // Full path of the file in use (empty while closed).
    const std::string& path() const { return path_; }

    ~UserDefault();

private:
    UserDefault() = default;
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    bool ensureOpen();
    bool openAt(const std::string& file);
    void setAside(const std::string& file, const char* why);
    bool lookup(const char* key, Value& out);
    void store(const char* key, const char* type, const Value& value);

    sqlite3* db_ = nullptr;
    bool gaveUp_ = false;  // the file could not be opened nor set aside; defaults until reopen/close
    std::string path_;
};

}  // namespace stage
