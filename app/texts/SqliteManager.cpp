#include "app/texts/SqliteManager.h"

#include <climits>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "stage/platform/storage/FileUtils.h"
#include "stage/base/Log.h"
#include "stage/platform/storage/SqliteBusy.h"
#include "app/util/StringUtil.h"

namespace {

constexpr const char* kTag = "saved-texts";

const char* const kDatabaseFile = "user_record.db3";
// How long carrying the texts of a damaged file into the fresh one waits for a lock.
constexpr int kCarryWaitMs = 2000;
const char* const kCreateTopicTable =
    "create table  t_topic_game610(id integer primary key autoincrement,d_content text)";

// Closes a connection; if SQLite refuses because something is still pending, the handle is handed
// to the deferred close so that it is released once that finishes instead of leaking.
int closeHandle(sqlite3* db) {
    const int rc = sqlite3_close(db);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
    }
    return rc;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// What lies under the name before SQLite is let near it: nothing, a file it may open, or
// something else (a directory, a FIFO that would block the open, a device, a dangling link),
// which is damage. `id` identifies what was found, so that it is the same thing that is moved.
struct Found {
    bool present = false;
    const char* damage = nullptr;  // why it cannot be a database; null when it can
    dev_t device = 0;
    ino_t inode = 0;
};

Found inspect(const std::string& path) {
    Found found;
    struct stat link;
    if (::lstat(path.c_str(), &link) != 0) return found;
    found.present = true;
    found.device = link.st_dev;
    found.inode = link.st_ino;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        found.damage = "a link to nothing has its name";
    } else if (S_ISDIR(st.st_mode)) {
        found.damage = "a directory has its name";
    } else if (!S_ISREG(st.st_mode)) {
        found.damage = "something other than a file has its name";
    }
    return found;
}

// Lower case without blanks, so that a statement compares with the text SQLite keeps of it.
std::string squeezed(const char* sql) {
    std::string out;
    for (const char* c = sql; c != nullptr && *c != '\0'; ++c)
        if (!std::isspace(static_cast<unsigned char>(*c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return out;
}

// Whether an index on the table of saved texts leaves every statement of ours working as it
// would without it: an index over plain columns that is neither unique (which would refuse a text
// saved twice) nor partial, and whose columns are plain (an expression can fail on a text).
bool isPlainIndex(sqlite3* db, const std::string& name) {
    sqlite3_stmt* statement = nullptr;
    bool plain = false;
    if (sqlite3_prepare_v2(db, "select \"unique\", partial from pragma_index_list('t_topic_game610') where name = ?",
                           -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        plain = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 0 &&
                sqlite3_column_int(statement, 1) == 0;
    }
    sqlite3_finalize(statement);
    if (!plain) return false;
    // cid -2 is an expression; -1 the row id.
    statement = nullptr;
    if (sqlite3_prepare_v2(db, "select count(*) from pragma_index_info(?) where cid < -1", -1, &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    plain = sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) == 0;
    sqlite3_finalize(statement);
    return plain;
}

// SQLITE_OK when t_topic_game610 is missing, or exactly as the create statement makes it with at
// most plain indexes on it; SQLITE_CORRUPT when it has another layout, is a view, or carries a
// trigger or an index that could refuse or change a save; else the failing step's code.
int checkSchema(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int rc =
        sqlite3_prepare_v2(db, "select type, name, sql from sqlite_master where lower(tbl_name) = 't_topic_game610'",
                           -1, &statement, nullptr);
    bool foreign = false;
    std::vector<std::string> indexes;
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW) break;
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
        if (type != nullptr && std::strcmp(type, "index") == 0 && name != nullptr && sql != nullptr) {
            indexes.emplace_back(name);
            continue;
        }
        const bool ours = type != nullptr && std::strcmp(type, "table") == 0 && sql != nullptr &&
                          squeezed(sql) == squeezed(kCreateTopicTable);
        if (!ours) foreign = true;
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(statement);
    if (rc != SQLITE_OK) return rc;
    for (const std::string& index : indexes)
        if (!foreign && !isPlainIndex(db, index)) foreign = true;
    return foreign ? SQLITE_CORRUPT : SQLITE_OK;
}

// The saved texts that can still be read from a damaged file, oldest first: those its table of
// saved texts yields before SQLite meets the damage. Only ever called on a regular file.
std::vector<std::string> readableTexts(const std::string& path) {
    std::vector<std::string> texts;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, SqliteManager::kBusyTimeoutMs);
        sqlite3_stmt* statement = nullptr;
        // A table without the id column still has its texts in the order they were added.
        for (const char* sql :
             {"select d_content from t_topic_game610 order by id", "select d_content from t_topic_game610"}) {
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) break;
            sqlite3_finalize(statement);
            statement = nullptr;
        }
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
            if (sqlite3_column_type(statement, 0) == SQLITE_NULL) continue;
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            texts.emplace_back(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);  // also the handle of a failed open
    return texts;
}

// Reads every page once: SQLITE_OK when SQLite finds nothing wrong, SQLITE_CORRUPT when its
// check reports damage, else the code of the step that failed.
int checkWhole(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            rc = verdict != nullptr && std::strcmp(verdict, "ok") == 0 ? SQLITE_OK : SQLITE_CORRUPT;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

// Only what SQLite itself finds wrong with the bytes (or a directory under the name) is damage;
// a full disk or a read-only place says nothing about the file.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// What became of a damaged file that was to be set aside.
enum class Aside { Moved, AlreadyGone, Stuck };

// Renames a damaged database (and the journal that belongs to it) to a new name beside it, kept in
// `aside`. When the name no longer holds what was found damaged (another process set it aside and
// made a fresh database meanwhile), nothing is moved and the caller opens what is there now.
Aside setAside(const std::string& path, const Found& damaged, std::string& aside) {
    const Found now = inspect(path);
    if (!now.present || now.device != damaged.device || now.inode != damaged.inode) return Aside::AlreadyGone;
    const std::string stem = path + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    aside = stem;
    for (int n = 1; exists(aside); ++n) aside = stem + "-" + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) != 0) return Aside::Stuck;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string side = path + suffix;
        if (exists(side)) std::rename(side.c_str(), (aside + suffix).c_str());
    }
    return Aside::Moved;
}

}  // namespace

// One statement parameter: an integer, or a text that is bound by copy.
struct SqliteManager::Binding {
    bool isText;
    int number;
    const std::string* text;
    static Binding of(int v) { return {false, v, nullptr}; }
    static Binding of(const std::string& v) { return {true, 0, &v}; }
};

SqliteManager::SqliteManager() = default;

SqliteManager::~SqliteManager() {
    freeTable();
    if (db_ != nullptr) {
        closeHandle(db_);
        db_ = nullptr;
    }
}

bool SqliteManager::isBusy(int code) { return stage::sqliteBusy(code); }

std::string SqliteManager::releaseForOpen() {
    // A connection left open by an earlier open is released rather than forgotten.
    if (db_ != nullptr) {
        closeHandle(db_);
    }
    db_ = nullptr;
    // The writable path is reported with its trailing separator, so the name is appended directly.
    return stage::FileUtils::instance().getWritablePath() + kDatabaseFile;
}

bool SqliteManager::openOrCreateSqliteDatebase() {
    const std::string path = releaseForOpen();
    // The file type is looked at first: SQLite's own open would wait for ever on a FIFO.
    const Found found = inspect(path);
    std::string damage;
    if (found.damage != nullptr) {
        result_ = SQLITE_CANTOPEN;
        damage = found.damage;
    } else if (openAt(path) || !isDamage(result_)) {
        return db_ != nullptr;
    } else {
        damage = result_ == SQLITE_CORRUPT && damage_ != nullptr ? damage_ : sqlite3_errstr(result_);
    }
    // A damaged file would hide every saved text and swallow every later save: it is kept under
    // another name for whoever wants to look into it, and saving starts over in a fresh file that
    // holds what could still be read from it.
    const std::vector<std::string> texts = found.damage == nullptr ? readableTexts(path) : std::vector<std::string>{};
    std::string aside;
    const Aside moved = setAside(path, found, aside);
    if (moved == Aside::Stuck) {
        stage::logError(kTag, "%s is damaged (%s) and cannot be moved aside; texts cannot be saved", path.c_str(),
                        damage.c_str());
        return false;
    }
    if (inspect(path).damage != nullptr || !openAt(path)) {
        if (moved == Aside::Moved)
            stage::logError(kTag, "%s is damaged (%s), kept as %s; no fresh database can be made", path.c_str(),
                            damage.c_str(), aside.c_str());
        return false;
    }
    const int opened = result_;
    // The texts go in only where this manager moved the damage: another process that did has
    // carried them itself.
    const size_t carried = moved == Aside::Moved ? carry(texts) : 0;
    if (carried == 0) createTable_topic_game610();
    result_ = opened;
    if (moved == Aside::Moved) {
        stage::logWarning(kTag,
                          "%s is damaged (%s), kept as %s; a fresh database holds the %zu of %zu texts "
                          "that could be read",
                          path.c_str(), damage.c_str(), aside.c_str(), carried, texts.size());
    }
    return true;
}

size_t SqliteManager::carry(const std::vector<std::string>& texts) {
    if (texts.empty()) return 0;
    // One transaction with the table, so that no other process sees the fresh file without them;
    // a rare step, so it may wait for another process as long as a set of the settings store does.
    sqlite3_busy_timeout(db_, kCarryWaitMs);
    size_t carried = 0;
    if (execute("begin immediate")) {
        createTable_topic_game610();  // fails harmlessly when another process made it first
        bool all = true;
        for (const std::string& text : texts) all = all && insertTable_topic_game610(text);
        if (all && execute("commit")) carried = texts.size();
        if (carried == 0) execute("rollback");
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    return carried;
}

bool SqliteManager::lastResultIsDamage() const { return isDamage(result_); }

bool SqliteManager::openForPaging() {
    const std::string path = releaseForOpen();
    const Found found = inspect(path);
    if (!found.present || found.damage != nullptr) {
        result_ = SQLITE_CANTOPEN;
        return false;
    }
    sqlite3* db = nullptr;
    result_ = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (result_ == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        result_ = checkSchema(db);
    }
    if (result_ != SQLITE_OK) {
        closeHandle(db);
        return false;
    }
    db_ = db;
    return true;
}

bool SqliteManager::openAt(const std::string& path) {
    sqlite3* db = nullptr;
    damage_ = nullptr;
    result_ = sqlite3_open(path.c_str(), &db);
    if (result_ == SQLITE_OK) {
        // Another process may be writing: each statement waits a short while for its lock instead
        // of failing at once (longer waits are the callers' later tries).
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // SQLite reads the file lazily; reading it whole now makes a file that is not a database,
        // or one that is cut short or corrupt, fail here, where every caller checks, instead of
        // in a later statement.
        result_ = checkWhole(db);
    }
    if (result_ == SQLITE_OK) {
        result_ = checkSchema(db);
        if (result_ == SQLITE_CORRUPT) damage_ = "its table of saved texts has another layout";
    }
    if (result_ != SQLITE_OK) {
        // sqlite3_open hands out a handle even when it fails; it still has to be released.
        closeHandle(db);
        return false;
    }
    db_ = db;
    return true;
}

bool SqliteManager::createTable_topic_game610() { return execute(kCreateTopicTable); }

bool SqliteManager::insertTable_topic_game610(std::string text) {
    return runBound("insert into t_topic_game610(id,d_content) values(NULL,?)", {Binding::of(text)});
}

bool SqliteManager::updateTable_topic_game610(int id, std::string text) {
    return runBound("update t_topic_game610 set d_content=? where id=?", {Binding::of(text), Binding::of(id)});
}

bool SqliteManager::deleteTable_topic_game610(int id) {
    const std::string sql = "delete from t_topic_game610 where id=" + changeIntToString(id);
    return execute(sql.c_str());
}

RowList SqliteManager::searchData(std::string sql) {
    RowList rows;
    if (db_ == nullptr) {
        searchResult_ = SQLITE_MISUSE;
        return rows;
    }
    searchResult_ = sqlite3_exec(db_, sql.c_str(), &SqliteManager::searchDataCallback1, &rows, nullptr);
    if (searchResult_ != SQLITE_OK) {
        // A statement that fails part-way gives nothing rather than a partial list.
        rows.clear();
    }
    return rows;
}

int SqliteManager::closeDataBase() {
    if (db_ == nullptr) {
        return SQLITE_OK;
    }
    const int rc = closeHandle(db_);
    // The handle is dropped either way so that it is never used again.
    db_ = nullptr;
    return rc;
}

int SqliteManager::searchDataCallback1(void* context, int columnCount, char** values, char** names) {
    auto* rows = static_cast<RowList*>(context);
    Row row;
    for (int i = 0; i < columnCount; ++i) {
        const char* name = (names != nullptr && names[i] != nullptr) ? names[i] : "";
        const char* value = (values != nullptr && values[i] != nullptr) ? values[i] : "";
        row.emplace(name, value);  // a repeated column name keeps its first value
    }
    rows->push_back(row);
    return 0;
}

int SqliteManager::countTable_topic_game610Below(int belowId, int limit, int& lastId) {
    if (db_ == nullptr) {
        result_ = SQLITE_MISUSE;
        return -1;
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(
        db_, "select count(*), min(id) from (select id from t_topic_game610 where id < ? order by id desc limit ?)", -1,
        &statement, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(statement, 1, belowId > 0 ? belowId : LLONG_MAX);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 2, limit < 0 ? 0 : limit);
    int count = -1;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            count = sqlite3_column_int(statement, 0);
            if (count > 0) lastId = sqlite3_column_int(statement, 1);
            rc = SQLITE_OK;
        }
    }
    const int finalized = sqlite3_finalize(statement);
    result_ = rc == SQLITE_OK ? finalized : rc;
    return result_ == SQLITE_OK ? count : -1;
}

bool SqliteManager::pageTable_topic_game610(int belowId, int skip, int limit, RowList& rows) {
    if (db_ == nullptr) {
        result_ = SQLITE_MISUSE;
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, "select * from t_topic_game610 where id < ? order by id desc limit ? offset ?", -1,
                                &statement, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int64(statement, 1, belowId > 0 ? belowId : LLONG_MAX);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 2, limit < 0 ? 0 : limit);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(statement, 3, skip < 0 ? 0 : skip);
    while (rc == SQLITE_OK) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) {
            rc = step;
            break;
        }
        Row row;
        const int columns = sqlite3_column_count(statement);
        for (int i = 0; i < columns; ++i) {
            const char* name = sqlite3_column_name(statement, i);
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
            row.emplace(name != nullptr ? name : "", value != nullptr ? value : "");
        }
        rows.push_back(std::move(row));
    }
    const int finalized = sqlite3_finalize(statement);
    result_ = rc == SQLITE_OK ? finalized : rc;
    return result_ == SQLITE_OK;
}

int SqliteManager::getTable_topic_game610LastId() {
    const int rows = tableQuery("SELECT id FROM t_topic_game610 ORDER BY id desc LIMIT 1");
    if (rows < 0) {
        return -1;
    }
    return firstTableValue();
}

bool SqliteManager::createTable_record() {
    return execute("create table t_record(id integer primary key autoincrement,record_name text)");
}

bool SqliteManager::insertRecord(std::string record_name) {
    return runBound("insert into t_record(id,record_name) values(NULL,?)", {Binding::of(record_name)});
}

int SqliteManager::getRecordLastId() {
    if (tableQuery("select last_insert_rowid() from t_record") < 0) {
        return -1;
    }
    return firstTableValue();
}

bool SqliteManager::createTable_font() {
    return execute(
        "create table t_font(id integer primary key autoincrement,record_id integer,font_index integer,file_path "
        "text)");
}

bool SqliteManager::insertFont(int record_id, int font_index, std::string file_path) {
    return runBound("insert into t_font(id,record_id,font_index,file_path) values(NULL,?,?,?)",
                    {Binding::of(record_id), Binding::of(font_index), Binding::of(file_path)});
}

bool SqliteManager::createTable_font_game301() {
    return execute(
        "create table t_font_game301(id integer primary key autoincrement,font_index integer,font_title text,file_path "
        "text)");
}

bool SqliteManager::insertTable_font_game301(int font_index, std::string font_title, std::string file_path) {
    return runBound("insert into t_font_game301(id,font_index,font_title,file_path) values(NULL,?,?,?)",
                    {Binding::of(font_index), Binding::of(font_title), Binding::of(file_path)});
}

bool SqliteManager::createTable_font_game404() {
    return execute(
        "create table t_font_game404(id integer primary key autoincrement,font_type integer,font_index integer,"
        "font_title text,file_path text)");
}

bool SqliteManager::insertTable_font_game404(int font_type, int font_index, std::string font_title,
                                             std::string file_path) {
    return runBound("insert into t_font_game404(id,font_type,font_index,font_title,file_path) values(NULL,?,?,?,?)",
                    {Binding::of(font_type), Binding::of(font_index), Binding::of(font_title), Binding::of(file_path)});
}

bool SqliteManager::createTable_font_game501() {
    return execute(
        "create table t_font_game501(id integer primary key autoincrement,font_index integer,font_title text,file_path "
        "text)");
}

bool SqliteManager::insertTable_font_game501(int font_index, std::string font_title, std::string file_path) {
    return runBound("insert into t_font_game501(id,font_index,font_title,file_path) values(NULL,?,?,?)",
                    {Binding::of(font_index), Binding::of(font_title), Binding::of(file_path)});
}

bool SqliteManager::execute(const char* sql) {
    if (db_ == nullptr) {
        result_ = SQLITE_MISUSE;
        return false;
    }
    result_ = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    return result_ == SQLITE_OK;
}

bool SqliteManager::runBound(const char* sql, const std::vector<Binding>& bindings) {
    if (db_ == nullptr) {
        result_ = SQLITE_MISUSE;
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < bindings.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const Binding& b = bindings[i];
        if (b.isText) {
            rc =
                sqlite3_bind_text(statement, index, b.text->data(), static_cast<int>(b.text->size()), SQLITE_TRANSIENT);
        } else {
            rc = sqlite3_bind_int(statement, index, b.number);
        }
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
            rc = SQLITE_OK;
        }
    }
    const int finalized = sqlite3_finalize(statement);  // harmless on a null statement
    if (rc == SQLITE_OK) {
        rc = finalized;
    }
    result_ = rc;
    return result_ == SQLITE_OK;
}

int SqliteManager::tableQuery(const char* sql) {
    freeTable();
    if (db_ == nullptr) {
        result_ = SQLITE_MISUSE;
        return -1;
    }
    result_ = sqlite3_get_table(db_, sql, &table_, &tableRows_, &tableColumns_, nullptr);
    if (result_ != SQLITE_OK) {
        freeTable();
        return -1;
    }
    return tableRows_;
}

int SqliteManager::firstTableValue() const {
    // The result table starts with one row of column names; the first value follows it.
    if (table_ == nullptr || tableRows_ < 1 || tableColumns_ < 1 || table_[tableColumns_] == nullptr) {
        return 0;
    }
    return str2int(table_[tableColumns_]);
}

void SqliteManager::freeTable() {
    if (table_ != nullptr) {
        sqlite3_free_table(table_);
    }
    table_ = nullptr;
    tableRows_ = 0;
    tableColumns_ = 0;
}
