#pragma once
// The one gateway to the SQLite file "user_record.db3" in the writable directory, which keeps the
// texts saved from the display scenes (table t_topic_game610). Users open, run one operation and
// close again within one event; the manager holds no policy of its own.
//
// Every operation stores the SQLite result code in the last result code (searchData excepted) and
// reports success as SQLITE_OK. An operation on a manager that is not open fails without touching
// the library (result code SQLITE_MISUSE). Text values are always bound as statement parameters.
#include <map>
#include <string>
#include <vector>

struct sqlite3;

// One result row: column name -> value text, keys in byte order. A NULL value reads as "".
using Row = std::map<std::string, std::string>;
// The rows of one query, in the order SQLite delivered them.
using RowList = std::vector<Row>;

class SqliteManager {
public:
    SqliteManager();
    // Closes a connection that was left open (users are expected to close after each use).
    ~SqliteManager();
    SqliteManager(const SqliteManager&) = delete;
    SqliteManager& operator=(const SqliteManager&) = delete;

    // Opens (creating when missing) writable directory + "user_record.db3". Damage under the
    // name is renamed to "user_record.db3.damaged-<time>" beside it, with one line on the error
    // stream, and a fresh file with the table of saved texts takes its place, holding the saved
    // texts that could still be read from the damaged one (in their order, numbered afresh).
    // Damage is a file that SQLite finds damaged (not a database, cut short, corrupt), a table of
    // saved texts that the statements here could not use unchanged (other columns or checks, a
    // view, a trigger, a unique index or one over expressions; a plain index is fine), or
    // something other than a file under the name (a directory, a FIFO, a device, a dangling link;
    // the type is looked at before SQLite opens it, so that nothing blocks). A file that cannot be
    // opened for another reason (a read-only place, another process's lock) fails here, moves
    // nothing, and the half-opened handle is released.
    bool openOrCreateSqliteDatebase();
    // How long the open and each statement wait for another process's lock on the file: a short
    // while, so that the screen is not held up; callers try again on later frames (DatabaseRetry).
    static constexpr int kBusyTimeoutMs = 10;
    // Whether a result code says that another connection's lock was in the way.
    static bool isBusy(int code);
    // Creates t_topic_game610; fails harmlessly when the table already exists.
    bool createTable_topic_game610();
    bool insertTable_topic_game610(std::string text);
    // Succeeds also when no row has the id (nothing changes then).
    bool updateTable_topic_game610(int id, std::string text);
    bool deleteTable_topic_game610(int id);
    // Runs one complete statement and returns its rows; empty when the statement fails or the
    // manager is not open. Leaves the last result code as it was; its own result code is the last
    // search code.
    RowList searchData(std::string sql);
    int getLastSearchCode() const { return searchResult_; }
    // Closes the connection and returns the close's result code; closing when not open is a
    // harmless SQLITE_OK.
    int closeDataBase();

    // Paging through the saved texts, newest first, for a list of any length.
    // Opens the file that is there for reading pages, without reading it whole first (the full
    // open's check costs as much as the file is long): a damaged file fails in the statement that
    // meets the damage instead. False when there is no such file or it cannot be opened; nothing
    // is created or set aside.
    bool openForPaging();
    // The number of saved texts with an id below `belowId` (0: all), counting no further than
    // `limit` of them, newest first; `lastId` becomes the id of the last one counted. -1 when
    // they cannot be counted. A long table is counted a part at a time this way.
    int countTable_topic_game610Below(int belowId, int limit, int& lastId);
    // Appends up to `limit` saved texts with an id below `belowId` (0: from the newest), newest
    // first, after skipping `skip` of them, to `rows` (each row as searchData gives it: "id" and
    // "d_content"). False when the query failed; the rows read before the failure stay.
    bool pageTable_topic_game610(int belowId, int skip, int limit, RowList& rows);

    // The id of the newest saved text: 0 when the table is empty, -1 when the query fails.
    int getTable_topic_game610LastId();

    // Tables of other modules, kept so that the class covers the whole file format.
    bool createTable_record();
    bool insertRecord(std::string record_name);
    // last_insert_rowid() of this connection as seen through t_record: -1 when the query fails,
    // 0 when t_record has no row.
    int getRecordLastId();
    bool createTable_font();
    bool insertFont(int record_id, int font_index, std::string file_path);
    bool createTable_font_game301();
    bool insertTable_font_game301(int font_index, std::string font_title, std::string file_path);
    bool createTable_font_game404();
    bool insertTable_font_game404(int font_type, int font_index, std::string font_title, std::string file_path);
    bool createTable_font_game501();
    bool insertTable_font_game501(int font_index, std::string font_title, std::string file_path);

    bool isOpen() const { return db_ != nullptr; }
    // The SQLite result code of the last open, create, insert, update, delete or table query.
    int getLastResultCode() const { return result_; }
    // Whether the last result code says the file is damaged (not a database, corrupt).
    bool lastResultIsDamage() const;

    // Row callback for sqlite3_exec; `context` is the RowList being filled. Always returns 0.
    static int searchDataCallback1(void* context, int columnCount, char** values, char** names);

private:
    struct Binding;
    // Closes the connection an earlier open left, if any; the database file's path.
    std::string releaseForOpen();
    bool openAt(const std::string& path);
    // Puts the texts of a damaged file into the fresh one just opened; how many went in (all or
    // none).
    size_t carry(const std::vector<std::string>& texts);
    bool execute(const char* sql);
    bool runBound(const char* sql, const std::vector<Binding>& bindings);
    // Runs a table query into the result table; returns the number of result rows or -1.
    int tableQuery(const char* sql);
    // The first value of the result table as an integer; 0 when there is none.
    int firstTableValue() const;
    void freeTable();

    sqlite3* db_ = nullptr;
    int result_ = 0;
    int searchResult_ = 0;
    const char* damage_ = nullptr;  // what openAt found wrong with the tables, in words
    char** table_ = nullptr;
    int tableRows_ = 0;
    int tableColumns_ = 0;
};
