#pragma once
// The persistent key-value store: typed values (int, bool, string) under text keys, kept in an
// SQLite file in the writable directory. Every set is committed to disk before it returns, or
// fails with one line on the error stream and a false result (the stored value stays). Keys are
// never deleted.
//
// What happens to a file that does not open as it should:
// - damaged (SQLite finds no database or a corrupt one, a directory under the name, or a table of
//   another layout): set aside under a new name beside it, and the store starts empty;
// - locked by another process: waited for up to kBusyTimeoutMs (the open as well as every
//   statement); past that the file is left as it is, the store serves defaults, and what is set
//   meanwhile is held in memory (and read back from there) until it can be written: poll() tries
//   every few frames, flush() (going to the background) and close() wait for the lock once more;
// - not a regular file or directory (a FIFO, a device), or one of its side files such: refused
//   without opening it, and the values set live for this run only;
// - not writable (full disk, read-only directory or file): the file is kept and its values are
//   served, and every set fails.
// Each of these is said in one line on the error stream. Main thread only.
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "stage/base/Value.h"

struct sqlite3;

namespace stage {

class Engine;

class SettingsStore {
public:
    // Made and stopped by the engine object, in its order.
    friend class Engine;
    static SettingsStore& instance();
    // A store of its own on the file of `directory` (a tool, a test reading what a run left), apart
    // from the running engine's.
    explicit SettingsStore(std::string directory);

    // Name of the store file inside the writable directory.
    static constexpr const char* kFileName = "settings.sqlite";

    int getIntegerForKey(const char* key, int defaultValue);
    bool getBoolForKey(const char* key, bool defaultValue);
    std::string getStringForKey(const char* key, const std::string& defaultValue);

    // True once the value is on disk. False when it is not: held in memory until the lock of
    // another process goes (or for this run only, when the file is refused), or not stored at all
    // (a read-only file: the key keeps the value it had).
    bool setIntegerForKey(const char* key, int value);
    bool setBoolForKey(const char* key, bool value);
    bool setStringForKey(const char* key, const std::string& value);

    // How long an open or a statement waits for another process's lock on the file.
    static constexpr int kBusyTimeoutMs = 2000;

    // Every stored key with its typed value, sorted by key (byte order).
    std::vector<std::pair<std::string, Value>> allValues();

    // Opens a file that another process kept locked, and writes the values held meanwhile, once
    // that has gone: a try without waiting every kPollSeconds of the time given. The engine calls
    // it every frame with the frame's time.
    void poll(float dt);
    static constexpr float kPollSeconds = 0.25f;
    // Writes the values held, waiting for a lock up to kBusyTimeoutMs (the app goes to the
    // background, where it may be ended). True when nothing is held any more.
    bool flush();
    // How many set values are not on disk yet.
    size_t heldCount() const { return held_.size(); }

    // Closes the file, after a last flush; values still held then are dropped with one line. The
    // next call that needs the file opens it again.
    void close();
    // Full path of the file in use (empty while closed).
    const std::string& path() const { return path_; }
    // The file could be read but not written: every set fails until it is opened again.
    bool isReadOnly() const { return readOnly_; }

    ~SettingsStore();

private:
    SettingsStore() = default;  // the engine's: on the file of the engine's writable directory
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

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
    // Writes one value; the SQLite result code of the step (SQLITE_DONE when written).
    int write(const char* key, const char* type, const Value& value);
    // Writes every held value in one transaction, each statement waiting up to waitMs.
    bool writeHeld(int waitMs);
    // One more try at opening a file that was locked, waiting up to waitMs.
    bool retryLocked(int waitMs);

    // A value set but not on disk yet.
    struct Held {
        std::string type;
        Value value;
    };

    sqlite3* db_ = nullptr;
    bool gaveUp_ = false;      // no file to use; defaults until close
    bool readOnly_ = false;    // the file is served, but sets fail
    bool locked_ = false;      // another process held the file past the wait; tried again later
    bool runOnly_ = false;     // the file was refused: held values live for this run only
    bool saidLocked_ = false;  // the line about a lock has been written
    std::map<std::string, Held> held_;
    float sincePoll_ = 0.f;
    std::string file_;       // the file that was locked or refused
    std::string directory_;  // a store of its own: its directory (with a trailing slash)
    std::string path_;
};

}  // namespace stage
