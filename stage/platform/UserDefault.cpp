/*
 * Keeps settings as rows of an SQLite table. The typed getters go through lookup() and the setters
 * through store(), and both call ensureOpen() first, so the file is opened on first use. An open
 * that fails on an existing file moves that file away and tries once more with a fresh one. When
 * this fails too, gaveUp_ makes later calls return at once: getters give the caller's default and
 * setters do nothing, until close() clears the flag.
 */
#include "stage/platform/UserDefault.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

#include "stage/platform/FileUtils.h"

namespace stage {

namespace {

// One row per key; the type column tells how the value column is to be read back.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS kv ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL,"
    " value NOT NULL)";

// Any stat failure counts as absent, including a directory that may not be searched.
bool exists(const std::string& file) {
    struct stat st;
    return ::stat(file.c_str(), &st) == 0;
}

bool exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Reads the whole table once, so that damage anywhere in the file shows at open time.
bool readable(sqlite3* db) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) != SQLITE_OK) return false;
    // The check gives a single row "ok" when it finds no damage, and otherwise rows that describe
    // the problems, so the first row decides.
    bool ok = sqlite3_step(stmt) == SQLITE_ROW &&
              std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok") == 0;
    sqlite3_finalize(stmt);
    return ok;
}

// A type other than "int" or "bool", or a null one, is read back as a string.
Value columnValue(sqlite3_stmt* stmt, int typeCol, int valueCol) {
    const char* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, typeCol));
    if (type && std::strcmp(type, "int") == 0) return Value(sqlite3_column_int(stmt, valueCol));
    if (type && std::strcmp(type, "bool") == 0) return Value(sqlite3_column_int(stmt, valueCol) != 0);
    const unsigned char* text = sqlite3_column_text(stmt, valueCol);
    // Asked after the text call, which may convert the value: the length then belongs to the
    // converted text.
    int len = sqlite3_column_bytes(stmt, valueCol);
    return Value(std::string(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(len)));
}

}  // namespace

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

UserDefault::~UserDefault() { close(); }

void UserDefault::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
    // Lets the next call try the file again after an earlier failure.
    gaveUp_ = false;
}

void UserDefault::reopen() {
    close();
    ensureOpen();
}

// The existence test tells the two failures apart: a file that is there but does not open is set
// aside, while an absent one could not be created, so there is nothing to move and a second try is
// pointless.
bool UserDefault::ensureOpen() {
    if (db_) return true;
    if (gaveUp_) return false;
    const std::string file = FileUtils::getInstance().getWritablePath() + kFileName;
    if (openAt(file)) return true;
    if (exists(file)) {
        setAside(file, "cannot be read");
        if (openAt(file)) return true;
    } else {
        std::fprintf(stderr, "settings: cannot create %s; values will not be kept\n", file.c_str());
    }
    gaveUp_ = true;
    return false;
}

// db_ and path_ change only after every step has succeeded, so a non-null db_ means a checked file
// with its table in place. The check runs before the schema statement, so a damaged file gets no
// new table.
bool UserDefault::openAt(const std::string& file) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK;
    // Waits up to two seconds for a lock held by another connection before a statement fails as
    // busy.
    if (ok) sqlite3_busy_timeout(db, 2000);
    // WAL keeps a commit to one append plus fsync; FULL syncs the log on every commit, so a
    // set that returned survives a crash or power loss.
    ok = ok && exec(db, "PRAGMA journal_mode=WAL") && exec(db, "PRAGMA synchronous=FULL") &&
         readable(db) && exec(db, kSchema);
    if (!ok) {
        // SQLite usually hands back a handle even when opening fails, so it is closed on this path
        // too; closing null does nothing.
        sqlite3_close_v2(db);
        return false;
    }
    db_ = db;
    path_ = file;
    return true;
}

// Called after openAt() has failed and closed its handle, so the file is not open here when it is
// renamed.
void UserDefault::setAside(const std::string& file, const char* why) {
    std::string aside = file + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    // The time has a resolution of one second, so a second file set aside within the same second
    // gets "-1" added, the next "-2".
    for (int n = 1; exists(aside); ++n) aside = file + ".damaged-" +
        std::to_string(static_cast<long long>(std::time(nullptr))) + "-" + std::to_string(n);
    if (std::rename(file.c_str(), aside.c_str()) != 0) {
        std::fprintf(stderr, "settings: %s %s and cannot be moved aside; starting with defaults\n", file.c_str(),
                     why);
        return;
    }
    // The log and index belong to the damaged file; they go with it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        // SQLite finds these files by the database's name plus the suffix, so they take the new
        // name as well; left behind, they would sit beside the fresh database under its name.
        std::string side = file + suffix;
        if (exists(side)) std::rename(side.c_str(), (aside + suffix).c_str());
    }
    std::fprintf(stderr, "settings: %s %s, moved to %s; starting with defaults\n", file.c_str(), why,
                 aside.c_str());
}

// Leaves out untouched when it returns false, whether the key is absent or the store cannot be
// read.
bool UserDefault::lookup(const char* key, Value& out) {
    if (!key || !ensureOpen()) return false;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT type, value FROM kv WHERE key = ?1", -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_TRANSIENT);
    bool found = sqlite3_step(stmt) == SQLITE_ROW;
    // Result columns count from 0, bound parameters from 1. The value is copied out before
    // finalize, which ends the life of the column's text.
    if (found) out = columnValue(stmt, 0, 1);
    sqlite3_finalize(stmt);
    return found;
}

// The type is replaced together with the value, so a key set first as an int and then as a string
// has one row, read back as a string.
void UserDefault::store(const char* key, const char* type, const Value& value) {
    if (!key || !ensureOpen()) return;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)", -1, &stmt,
                           nullptr) != SQLITE_OK)
        return;
    sqlite3_bind_text(stmt, 1, key, -1, SQLITE_TRANSIENT);
    // No copy is needed here: the callers pass string literals, which outlive the statement.
    sqlite3_bind_text(stmt, 2, type, -1, SQLITE_STATIC);
    // The value column has no declared type, so SQLite keeps integers as integers and text as
    // text.
    if (value.getType() == Value::Type::STRING) {
        std::string s = value.asString();
        // s is gone before the statement runs, so SQLite must take its own copy.
        sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_int(stmt, 3, value.asInt());
    }
    sqlite3_step(stmt);  // autocommit: the write is durable when this returns
    sqlite3_finalize(stmt);
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    Value v;
    // A value stored under another type is converted by Value; the default is used only when
    // lookup() fails.
    return lookup(key, v) ? v.asInt() : defaultValue;
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    Value v;
    return lookup(key, v) ? v.asBool() : defaultValue;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    Value v;
    return lookup(key, v) ? v.asString() : defaultValue;
}

void UserDefault::setIntegerForKey(const char* key, int value) { store(key, "int", Value(value)); }

void UserDefault::setBoolForKey(const char* key, bool value) { store(key, "bool", Value(value)); }

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    store(key, "string", Value(value));
}

std::vector<std::pair<std::string, Value>> UserDefault::allValues() {
    std::vector<std::pair<std::string, Value>> out;
    if (!ensureOpen()) return out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM kv ORDER BY key", -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // Not null, since the schema declares the key NOT NULL.
        const unsigned char* k = sqlite3_column_text(stmt, 0);
        int len = sqlite3_column_bytes(stmt, 0);
        out.emplace_back(std::string(reinterpret_cast<const char*>(k), static_cast<size_t>(len)),
                         columnValue(stmt, 1, 2));
    }
    sqlite3_finalize(stmt);
    return out;
}

}  // namespace stage
