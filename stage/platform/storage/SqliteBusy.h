#pragma once
// What the stores on SQLite files (the settings store, the app's database of saved texts) make of
// a result code: whether another connection holds the file, so that the same call may succeed
// when tried again.
#include <sqlite3.h>

namespace stage {

// Busy or locked, extended codes included.
inline bool sqliteBusy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace stage
