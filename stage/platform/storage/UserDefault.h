#pragma once
// UserDefault is the settings store (the text table is Configuration, app.conf is AppSettings).
// The persistent key-value store: typed values (int, bool, string) under text keys, kept in an
// SQLite file in the writable directory. Every set is committed to disk before it returns, or
// fails with one line on the error stream and a false result (the stored value stays). Keys are
// never deleted.
//
// What happens to a file that does not open as it should:
// - damaged (SQLite finds no database or a corrupt one, a directory under the name, or a table of
//   another layout): set aside under a new name beside it, and the store starts empty;
// - locked by another process: waited for up to kBusyTimeoutMs (the open as well as every
//   statement), then the store serves defaults for this run and the file is left as it is;
// - not writable (full disk, read-only directory or file): the file is kept and its values are
//   served, and every set fails.
// Each of these is said in one line on the error stream. Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "stage/base/Value.h"

struct sqlite3;

namespace stage {

class Engine;

class UserDefault {
public:
    // Made and stopped by the engine object, in its order.
    friend class Engine;
    static UserDefault& getInstance();

    // Name of the store file inside the writable directory.
    static constexpr const char* kFileName = "settings.sqlite";

    int getIntegerForKey(const char* key, int defaultValue);
    bool getBoolForKey(const char* key, bool defaultValue);
    std::string getStringForKey(const char* key, const std::string& defaultValue);

    // True once the value is on disk. False when it could not be stored; the key keeps the value
    // it had.
    bool setIntegerForKey(const char* key, int value);
    bool setBoolForKey(const char* key, bool value);
    bool setStringForKey(const char* key, const std::string& value);

    // How long an open or a statement waits for another process's lock on the file.
    static constexpr int kBusyTimeoutMs = 2000;

    // Every stored key with its typed value, sorted by key (byte order).
    std::vector<std::pair<std::string, Value>> allValues();

    // Closes the file and opens it again from the writable directory as it is now.
    void reopen();
    // Closes the file; the next call that needs it opens it again.
    void close();
    // Full path of the file in use (empty while closed).
    const std::string& path() const { return path_; }
    // The file could be read but not written: every set fails until it is opened again.
    bool isReadOnly() const { return readOnly_; }

    ~UserDefault();

private:
    UserDefault() = default;
    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;

    // What an attempt to open the file found.
    struct Outcome {
        int code = 0;          // SQLite result code of the step that failed (0: opened)
        bool damaged = false;  // not a database, corrupt, or a table of another layout
        std::string what;      // the failure in words
    };
    bool ensureOpen();
    // Opens for writing, trying again while another process's lock is in the way, for at most
    // kBusyTimeoutMs in all.
    Outcome openWaiting(const std::string& file);
    // One attempt; each of its statements waits at most waitMs for a lock.
    Outcome openAt(const std::string& file, bool writable, int waitMs);
    bool openReadOnly(const std::string& file, std::string& why);
    bool setAside(const std::string& file, const std::string& why);
    bool lookup(const char* key, Value& out);
    bool store(const char* key, const char* type, const Value& value);

    sqlite3* db_ = nullptr;
    bool gaveUp_ = false;    // no file to use; defaults until reopen/close
    bool readOnly_ = false;  // the file is served, but sets fail
    std::string path_;
};

}  // namespace stage
