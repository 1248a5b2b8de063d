#pragma once
// Another connection's hold on an SQLite database, as another process's would be: a transaction of
// the given kind ("immediate" lets others read but not write; "exclusive" keeps them from reading
// too) on the file, from the constructor until release() or the end of the holder's life.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace testsupport {

class DatabaseLock {
public:
    DatabaseLock(const std::string& file, const std::string& kind) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        const std::string begin = "begin " + kind;
        held_ = sqlite3_exec(db_, begin.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        EXPECT_TRUE(held_) << sqlite3_errmsg(db_);
    }
    ~DatabaseLock() {
        release();
        sqlite3_close(db_);
    }
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;
    bool held() const { return held_; }
    // Ends the transaction.
    void release() {
        if (held_) sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

}  // namespace testsupport
