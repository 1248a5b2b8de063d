#pragma once
// Reading the settings store's file the way another program would: a connection of the test's
// own, read only, beside whatever connection the store keeps.
#include <sqlite3.h>

#include <string>

namespace storefile {

// The int the file holds under a key; -1 when there is none or the file cannot be read (another
// connection holding it locked, for one).
inline int storedInt(const std::string& file, const char* key) {
    sqlite3* db = nullptr;
    int value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "select value from kv where key = ?", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

}  // namespace storefile
