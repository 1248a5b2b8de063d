#include "stage/platform/storage/SettingsStore.h"

#include "stage/base/EngineSlot.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <thread>

#include "stage/platform/storage/FileUtils.h"
#include "stage/base/Log.h"
#include "stage/platform/storage/SqliteBusy.h"

namespace stage {

namespace {

constexpr const char* kTag = "settings";

// One row per key; the type column tells how the value column is to be read back.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS kv ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL,"
    " value NOT NULL)";

bool exists(const std::string& file) {
    struct stat st;
    return ::stat(file.c_str(), &st) == 0;
}

bool isDirectory(const std::string& file) {
    struct stat st;
    return ::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only what SQLite itself finds wrong with the bytes is damage; a full disk, a read-only place or
// another process's lock says nothing about the file.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// "file:" URI of a path, every byte outside the unreserved set percent-encoded.
std::string fileUri(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

Value columnValue(sqlite3_stmt* stmt, int typeCol, int valueCol) {
    const char* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, typeCol));
    if (type && std::strcmp(type, "int") == 0) return Value(sqlite3_column_int(stmt, valueCol));
    if (type && std::strcmp(type, "bool") == 0) return Value(sqlite3_column_int(stmt, valueCol) != 0);
    const unsigned char* text = sqlite3_column_text(stmt, valueCol);
    int len = sqlite3_column_bytes(stmt, valueCol);
    return Value(std::string(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(len)));
}

}  // namespace

SettingsStore& SettingsStore::instance() { return engineService<SettingsStore>("SettingsStore (the settings store)"); }

SettingsStore::~SettingsStore() { close(); }

void SettingsStore::close() {
    if (!held_.empty() && !runOnly_ && !flush()) {
        logError(kTag, "%zu values set could not be written to %s (%s); they are lost", held_.size(),
                 file_.empty() ? path_.c_str() : file_.c_str(),
                 readOnly_ ? "it cannot be written" : "another process still holds it locked");
    }
    held_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    file_.clear();
    gaveUp_ = false;
    readOnly_ = false;
    locked_ = false;
    runOnly_ = false;
    saidLocked_ = false;
}

SettingsStore::SettingsStore(std::string directory) : directory_(std::move(directory)) {
    if (!directory_.empty() && directory_.back() != '/') directory_ += '/';
}

bool SettingsStore::ensureOpen() {
    if (db_) return true;
    if (gaveUp_ || runOnly_) return false;
    // Tried again by poll(), flush() and close() only: a read must not wait for the lock again.
    if (locked_) return false;
    const std::string file = (directory_.empty() ? FileUtils::instance().getWritablePath() : directory_) + kFileName;
    // SQLite's open of a FIFO (or a read from it) would wait for ever: what is not a regular file
    // is refused before SQLite is let near it, the store's side files as well.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string name = file + suffix;
        struct stat st;
        if (::stat(name.c_str(), &st) != 0 || S_ISREG(st.st_mode) || (suffix[0] == '\0' && S_ISDIR(st.st_mode)))
            continue;
        runOnly_ = true;
        file_ = name;
        logWarning(kTag,
                   "%s is not a regular file (%s); it is left as it is, and settings last for this run "
                   "only",
                   name.c_str(),
                   S_ISFIFO(st.st_mode)   ? "a FIFO"
                   : S_ISDIR(st.st_mode)  ? "a directory"
                   : S_ISSOCK(st.st_mode) ? "a socket"
                                          : "a device");
        return false;
    }
    Outcome outcome;
    if (isDirectory(file)) {
        outcome.damaged = true;
        outcome.what = "is a directory";
    } else {
        outcome = openWaiting(file);
        if (outcome.code == SQLITE_OK && !outcome.damaged) {
            // SQLite falls back to reading a file it may not write (its own mode bits).
            if (sqlite3_db_readonly(db_, "main") == 1) {
                readOnly_ = true;
                logWarning(kTag,
                           "%s cannot be written (the file is read-only); serving the values it holds, "
                           "changes will not be kept",
                           file.c_str());
            }
            return true;
        }
    }
    gaveUp_ = true;
    if (outcome.damaged) {
        if (!setAside(file, outcome.what)) return false;
        outcome = openWaiting(file);
        if (outcome.code == SQLITE_OK && !outcome.damaged) {
            gaveUp_ = false;
            return true;
        }
        logError(kTag, "cannot make a fresh %s (%s); values will not be kept", file.c_str(), outcome.what.c_str());
        return false;
    }
    if (sqliteBusy(outcome.code)) {
        gaveUp_ = false;
        locked_ = true;
        saidLocked_ = true;
        file_ = file;
        sincePoll_ = 0.f;
        logWarning(kTag,
                   "%s is held locked by another process (%s); starting with defaults, the file is "
                   "left as it is, and what is set is written once it is free",
                   file.c_str(), outcome.what.c_str());
        return false;
    }
    if (!exists(file)) {
        logError(kTag, "cannot create %s (%s); values will not be kept", file.c_str(), outcome.what.c_str());
        return false;
    }
    std::string why;
    if (!openReadOnly(file, why)) {
        logWarning(kTag,
                   "%s cannot be opened (%s, then %s); starting with defaults, the file is left "
                   "as it is",
                   file.c_str(), outcome.what.c_str(), why.c_str());
        return false;
    }
    gaveUp_ = false;
    readOnly_ = true;
    logWarning(kTag, "%s cannot be written (%s); serving the values it holds, changes will not be kept", file.c_str(),
               outcome.what.c_str());
    return true;
}

SettingsStore::Outcome SettingsStore::openWaiting(const std::string& file) {
    // Some steps of an open give up at once on another process's lock instead of calling the busy
    // handler (switching the file to WAL while another connection is opening it as well, reading a
    // log that is being recovered): the whole open is tried again until kBusyTimeoutMs are spent.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        Outcome outcome = openAt(file, true, static_cast<int>(left > 0 ? left : 0));
        if (!sqliteBusy(outcome.code) || Clock::now() >= deadline) return outcome;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SettingsStore::Outcome SettingsStore::openAt(const std::string& name, bool writable, int waitMs) {
    Outcome outcome;
    sqlite3* db = nullptr;
    const int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    auto fail = [&](int code, bool damaged, const std::string& what) {
        outcome.code = code;
        outcome.damaged = damaged;
        outcome.what = what;
        sqlite3_close_v2(db);
        return outcome;
    };
    auto failed = [&](int code) { return fail(code, isDamage(code), db ? sqlite3_errmsg(db) : sqlite3_errstr(code)); };
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return failed(db ? sqlite3_extended_errcode(db) : rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, waitMs);
    // WAL keeps a commit to one append plus fsync; FULL syncs the log on every commit, so a
    // set that returned survives a crash or power loss.
    if (writable) {
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
            rc = sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return failed(rc);
        }
    }
    // Reads the whole file once, so that damage anywhere in it shows now.
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    rc = sqlite3_step(stmt);
    const bool healthy =
        rc == SQLITE_ROW && std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok") == 0;
    sqlite3_finalize(stmt);
    if (rc == SQLITE_ROW && !healthy) return fail(SQLITE_CORRUPT, true, "it fails its integrity check");
    if (rc != SQLITE_ROW) return failed(sqlite3_extended_errcode(db));
    if (writable) {
        rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return failed(rc);
    }
    // A table of another layout would take no value and give none back.
    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return failed(rc);
    std::string columns;
    bool keyIsPrimary = false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const char* column = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        columns += std::string(columns.empty() ? "" : ",") + (column ? column : "");
        if (column && std::strcmp(column, "key") == 0) keyIsPrimary = sqlite3_column_int(stmt, 5) == 1;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return failed(sqlite3_extended_errcode(db));
    // A file opened only for reading may hold no table yet: it simply has no values.
    if (!(columns.empty() && !writable) && (columns != "key,type,value" || !keyIsPrimary))
        return fail(SQLITE_OK, true, "its table has another layout (" + columns + ")");
    // Every later statement has the full wait of its own.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    db_ = db;
    path_ = name;
    return outcome;
}

bool SettingsStore::openReadOnly(const std::string& file, std::string& why) {
    // A plain read-only open still needs the log and index beside the file; when even those
    // cannot be made, the file is read as it stands.
    for (const std::string& name : {fileUri(file), fileUri(file) + "?immutable=1"}) {
        Outcome outcome = openAt(name, false, kBusyTimeoutMs);
        if (outcome.code == SQLITE_OK && !outcome.damaged) {
            path_ = file;
            return true;
        }
        why = outcome.what;
    }
    return false;
}

bool SettingsStore::setAside(const std::string& file, const std::string& why) {
    const char* reason = why.c_str();
    std::string aside = file + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    for (int n = 1; exists(aside); ++n)
        aside =
            file + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" + std::to_string(n);
    if (std::rename(file.c_str(), aside.c_str()) != 0) {
        logError(kTag, "%s is damaged (%s) and cannot be moved aside; starting with defaults", file.c_str(), reason);
        return false;
    }
    // The log and index belong to the damaged file; they go with it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string side = file + suffix;
        if (exists(side)) std::rename(side.c_str(), (aside + suffix).c_str());
    }
    logWarning(kTag, "%s is damaged (%s), moved to %s; starting with defaults", file.c_str(), reason, aside.c_str());
    return true;
}

bool SettingsStore::retryLocked(int waitMs) {
    const Outcome outcome = waitMs > 0 ? openWaiting(file_) : openAt(file_, true, 0);
    if (outcome.code != SQLITE_OK || outcome.damaged) return false;
    locked_ = false;
    if (sqlite3_db_readonly(db_, "main") == 1) readOnly_ = true;
    writeHeld(waitMs);
    return true;
}

void SettingsStore::poll(float dt) {
    if ((held_.empty() && !locked_) || runOnly_ || readOnly_) return;
    sincePoll_ += dt;
    if (sincePoll_ < kPollSeconds) return;
    sincePoll_ = 0.f;
    if (db_ == nullptr) {
        if (locked_) retryLocked(0);
        return;
    }
    writeHeld(0);
}

bool SettingsStore::flush() {
    if (held_.empty()) return true;
    if (runOnly_ || readOnly_) return false;
    if (db_ == nullptr) return locked_ && retryLocked(kBusyTimeoutMs) && held_.empty();
    return writeHeld(kBusyTimeoutMs);
}

bool SettingsStore::writeHeld(int waitMs) {
    if (db_ == nullptr || held_.empty() || readOnly_) return held_.empty();
    sqlite3_busy_timeout(db_, waitMs);
    // All or none, so that what is held stays a whole set of changes.
    bool written = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const auto& [key, held] : held_)
        if (written) written = write(key.c_str(), held.type.c_str(), held.value) == SQLITE_DONE;
    if (written) written = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!written && sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (written) {
        held_.clear();
        saidLocked_ = false;
    }
    return written;
}

bool SettingsStore::lookup(const char* key, Value& out) {
    if (!key) return false;
    // A value set and not yet on disk is the newest.
    if (auto held = held_.find(key); held != held_.end()) {
        out = held->second.value;
        return true;
    }
    if (!ensureOpen()) return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT type, value FROM kv WHERE key = ?1", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_TRANSIENT);
    bool found = sqlite3_step(stmt) == SQLITE_ROW;
    if (found) out = columnValue(stmt, 0, 1);
    sqlite3_finalize(stmt);
    return found;
}

int SettingsStore::write(const char* key, const char* type, const Value& value) {
    sqlite3_stmt* stmt = nullptr;
    int rc =
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, key, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, type, -1, SQLITE_STATIC);
        if (value.getType() == Value::Type::STRING) {
            std::string s = value.asString();
            sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int(stmt, 3, value.asInt());
        }
        rc = sqlite3_step(stmt);  // autocommit: the write is durable when this returns
    }
    sqlite3_finalize(stmt);
    return rc;
}

bool SettingsStore::store(const char* key, const char* type, const Value& value) {
    if (!key) return false;
    const bool open = ensureOpen();
    // Nothing to write to and nothing to wait for: the set is not kept (as said when it opened).
    if ((!open && !locked_ && !runOnly_) || readOnly_) return false;
    if (open && held_.empty()) {
        const int rc = write(key, type, value);
        if (rc == SQLITE_DONE) return true;
        if (!sqliteBusy(rc)) {
            // The statement's transaction is rolled back: the key keeps what it had.
            logWarning(kTag, "cannot store %s in %s (%s); it keeps its earlier value", key, path_.c_str(),
                       sqlite3_errmsg(db_));
            return false;
        }
        if (!saidLocked_) {
            logWarning(kTag,
                       "cannot store %s in %s now (another process holds it locked); it is written "
                       "once the file is free",
                       key, path_.c_str());
        }
        saidLocked_ = true;
    }
    held_[key] = Held{type, value};
    return open && writeHeld(0);
}

int SettingsStore::getIntegerForKey(const char* key, int defaultValue) {
    Value v;
    return lookup(key, v) ? v.asInt() : defaultValue;
}

bool SettingsStore::getBoolForKey(const char* key, bool defaultValue) {
    Value v;
    return lookup(key, v) ? v.asBool() : defaultValue;
}

std::string SettingsStore::getStringForKey(const char* key, const std::string& defaultValue) {
    Value v;
    return lookup(key, v) ? v.asString() : defaultValue;
}

bool SettingsStore::setIntegerForKey(const char* key, int value) { return store(key, "int", Value(value)); }

bool SettingsStore::setBoolForKey(const char* key, bool value) { return store(key, "bool", Value(value)); }

bool SettingsStore::setStringForKey(const char* key, const std::string& value) {
    return store(key, "string", Value(value));
}

std::vector<std::pair<std::string, Value>> SettingsStore::allValues() {
    std::map<std::string, Value> values;
    if (ensureOpen()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM kv ORDER BY key", -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                const unsigned char* k = sqlite3_column_text(stmt, 0);
                int len = sqlite3_column_bytes(stmt, 0);
                values[std::string(reinterpret_cast<const char*>(k), static_cast<size_t>(len))] =
                    columnValue(stmt, 1, 2);
            }
        }
        sqlite3_finalize(stmt);
    }
    for (const auto& [key, held] : held_) values[key] = held.value;
    return {values.begin(), values.end()};
}

}  // namespace stage
