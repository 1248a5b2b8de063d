/*
 * Runs SqliteManager against real SQLite files and checks rows, return values, stored result codes
 * and what ends up on disk. The fixture points the engine's writable directory at a fresh
 * temporary directory before a test opens anything, because the manager finds its file through
 * that directory. Most tests then open, create the table, write, and read back through searchData,
 * often closing and reopening to see what persists. Others prepare the file by hand, hold a lock
 * on it or make the directory unusable before the open. The manager must be closed before its
 * directory is removed.
 */
#include "tests/support/DatabaseLock.h"
#include "tests/support/TestEngine.h"
#include "app/texts/SqliteManager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "stage/platform/storage/FileUtils.h"

namespace {

namespace fs = std::filesystem;

// Ids count up, so descending id means newest first; expected lists in these tests start with the
// highest id.
const char* const kAll = "select * from t_topic_game610 order by id desc";

// The id is the primary key, so the result holds one row or none.
std::string byId(int id) { return "select * from t_topic_game610 where id =" + std::to_string(id); }

// Rows map column names to text, so the numeric id is compared as a string: id 1 is "1".
Row savedText(int id, const std::string& text) { return Row{{"d_content", text}, {"id", std::to_string(id)}}; }

// Runs statements on a database file of its own making, as another program would leave it.
void sqlWith(const fs::path& file, const char* sql) {
    // Goes through the SQLite API directly, so the file can hold tables, views and triggers that
    // the manager would not create.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Stays null on success; on failure SQLite allocates the message, which must go back through
    // sqlite3_free. Freeing null does nothing.
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // EXPECT rather than ASSERT, so that a failing statement still reaches the free and the close
    // below.
    EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// Every test gets its own empty writable directory, so "user_record.db3" starts absent.
class SqliteManagerTest : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    // The directory has to exist and the engine has to be restarted on it before a test opens the
    // database.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavrel-db-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, which is why it gets the string's
        // own buffer; dir_ is taken from the string afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        engine_.restart(testsupport::testEngineConfig(dir_));
    }
    // Also runs after a failed ASSERT in a test, so a connection left open is closed before its
    // file is deleted. With the error_code overload a failing removal is not thrown out of the
    // teardown.
    void TearDown() override {
        db_.closeDataBase();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Must name the same file that the manager opens; the fresh-device test checks that the two
    // agree.
    fs::path dbFile() const { return fs::path(dir_) / "user_record.db3"; }

    // Opens and creates the table, as a display scene does at start-up.
    void openWithTable() {
        ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
        // The create succeeds just when the table is absent, so this helper suits a fresh
        // directory. Tests that reopen the file call the open alone.
        ASSERT_TRUE(db_.createTable_topic_game610());
    }

    // Declared after engine_, so it is destroyed before the engine.
    SqliteManager db_;
    std::string dir_;

private:
};

TEST_F(SqliteManagerTest, FreshDeviceCreatesFileAndEmptyTable) {
    ASSERT_FALSE(fs::exists(dbFile()));
    ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
    EXPECT_TRUE(db_.isOpen());
    // The file must be on disk as soon as the open returns, before any table is made.
    EXPECT_TRUE(fs::is_regular_file(dbFile()));
    EXPECT_TRUE(db_.createTable_topic_game610());
    EXPECT_EQ(db_.getLastResultCode(), SQLITE_OK);
    EXPECT_TRUE(db_.searchData(kAll).empty());
    // SQLite keeps the create text with its leading words normalised; the columns are as written.
    const RowList schema = db_.searchData("select sql from sqlite_master where name='t_topic_game610'");
    ASSERT_EQ(schema.size(), 1u);
    // Pins the schema text, including autoincrement, on which the rule that deleted ids are not
    // reused depends.
    EXPECT_EQ(schema[0].at("sql"), "CREATE TABLE t_topic_game610(id integer primary key autoincrement,d_content text)");
    EXPECT_EQ(db_.closeDataBase(), SQLITE_OK);
    EXPECT_FALSE(db_.isOpen());
}

// Creating an existing table is reported as SQLITE_ERROR but changes nothing, so a caller may try
// it after each open and ignore the failure.
TEST_F(SqliteManagerTest, SecondCreateFailsAndKeepsTheData) {
    openWithTable();
    ASSERT_TRUE(db_.insertTable_topic_game610("A"));
    db_.closeDataBase();

    ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
    EXPECT_FALSE(db_.createTable_topic_game610());
    EXPECT_EQ(db_.getLastResultCode(), SQLITE_ERROR);
    EXPECT_EQ(db_.searchData(kAll), (RowList{savedText(1, "A")}));
}

TEST_F(SqliteManagerTest, IdsCountUpAndQueryGivesNewestFirst) {
    openWithTable();
    ASSERT_TRUE(db_.insertTable_topic_game610("A"));
    ASSERT_TRUE(db_.insertTable_topic_game610("B"));
    const RowList rows = db_.searchData(kAll);
    ASSERT_EQ(rows, (RowList{savedText(2, "B"), savedText(1, "A")}));
    // A Row iterates in key order, not in column order: d_content comes before id although the
    // table declares id first.
    std::vector<std::string> keys;
    for (const auto& kv : rows[0]) keys.push_back(kv.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"d_content", "id"}));
    EXPECT_EQ(db_.searchData(byId(1)), (RowList{savedText(1, "A")}));
    // An id without a row gives an empty list, the same result as a failed search.
    EXPECT_TRUE(db_.searchData(byId(3)).empty());
}

// With autoincrement SQLite remembers the highest id ever given out in the file itself. After 3 is
// deleted the next insert gets 4, where a plain integer primary key would give 3 again.
TEST_F(SqliteManagerTest, DeletedHighestIdIsNotReused) {
    openWithTable();
    for (const char* t : {"A", "B", "C"}) ASSERT_TRUE(db_.insertTable_topic_game610(t));
    ASSERT_TRUE(db_.deleteTable_topic_game610(3));
    db_.closeDataBase();
    // Also across a reopen, as the list and the editor each open their own connection.
    ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
    ASSERT_TRUE(db_.insertTable_topic_game610("D"));
    EXPECT_EQ(db_.searchData(kAll), (RowList{savedText(4, "D"), savedText(2, "B"), savedText(1, "A")}));
    EXPECT_EQ(db_.getTable_topic_game610LastId(), 4);
}

// SQL counts a statement that matches no row as a success, so true from update or delete does not
// prove that a row was changed. A caller that needs to know must look the id up.
TEST_F(SqliteManagerTest, UpdateAndDeleteOfExistingAndMissingIds) {
    openWithTable();
    ASSERT_TRUE(db_.insertTable_topic_game610("A"));
    ASSERT_TRUE(db_.insertTable_topic_game610("B"));
    const RowList before = db_.searchData(kAll);

    EXPECT_TRUE(db_.updateTable_topic_game610(99, "X"));
    EXPECT_TRUE(db_.deleteTable_topic_game610(99));
    EXPECT_TRUE(db_.deleteTable_topic_game610(-5));
    EXPECT_EQ(db_.getLastResultCode(), SQLITE_OK);
    // Missing ids must leave the existing rows alone, so the whole table is compared with the copy
    // taken above.
    EXPECT_EQ(db_.searchData(kAll), before);

    EXPECT_TRUE(db_.updateTable_topic_game610(1, "A2"));
    EXPECT_EQ(db_.searchData(kAll), (RowList{savedText(2, "B"), savedText(1, "A2")}));
    EXPECT_TRUE(db_.deleteTable_topic_game610(2));
    EXPECT_EQ(db_.searchData(kAll), (RowList{savedText(1, "A2")}));
}

// Quotes, percent signs, backslashes, SQL fragments and multi-byte characters must come back byte
// for byte, which holds when the text is bound and not pasted into the statement or a format
// string.
TEST_F(SqliteManagerTest, AnyTextRoundTripsThroughInsertAndUpdate) {
    std::string fifty;
    for (int i = 0; i < 50; ++i) fifty += "汉";
    ASSERT_EQ(fifty.size(), 150u);  // 50 characters of three UTF-8 bytes each
    const std::string texts[] = {
        "it's",
        "''",
        "100%",
        "%s %d %%",
        "\"quoted\" \\ back",
        "欢迎使用",
        fifty,
        "'); drop table t_topic_game610; --",
        "line\nbreak\ttab",
        "emoji 🙂",
        "",
    };
    openWithTable();
    int id = 0;
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(db_.insertTable_topic_game610(text));
        // The table starts empty, so counting along gives the id of the row just inserted.
        ++id;
        EXPECT_EQ(db_.searchData(byId(id)), (RowList{savedText(id, text)}));
    }
    // Updates bind their text the same way: write each text over its neighbour's row.
    for (int i = 0; i < id; ++i) {
        // The modulo wraps at the end: with 11 texts, row 1 takes the second text and row 11 takes
        // the first, so each row receives a text different from its own.
        const std::string& text = texts[(i + 1) % id];
        SCOPED_TRACE(text);
        ASSERT_TRUE(db_.updateTable_topic_game610(i + 1, text));
        EXPECT_EQ(db_.searchData(byId(i + 1)), (RowList{savedText(i + 1, text)}));
    }
    // Would fail if the drop table text had run as SQL, or if an update had added rows.
    EXPECT_EQ(db_.searchData(kAll).size(), static_cast<size_t>(id));
}

// searchData reports failure by an empty list alone and leaves the stored result code as the last
// other operation set it. Reading that code after a search tells nothing about the search.
TEST_F(SqliteManagerTest, FailingSearchGivesNoRowsAndKeepsTheResultCode) {
    openWithTable();
    ASSERT_TRUE(db_.insertTable_topic_game610("A"));
    ASSERT_EQ(db_.getLastResultCode(), SQLITE_OK);
    const char* failing[] = {
        "select * from no_such_table",
        "this is not sql",
        "",
        // The first statement yields a row before the second fails: nothing partial comes back.
        "select * from t_topic_game610; select * from no_such_table",
    };
    for (const char* sql : failing) {
        EXPECT_TRUE(db_.searchData(sql).empty()) << sql;
        EXPECT_EQ(db_.getLastResultCode(), SQLITE_OK) << sql;
    }
    // Creating the table a second time plants a known error code. The searches after it, one
    // failing and one successful, must both leave it in place; starting from SQLITE_OK, a search
    // that wrongly stored success would go unnoticed.
    EXPECT_FALSE(db_.createTable_topic_game610());
    ASSERT_EQ(db_.getLastResultCode(), SQLITE_ERROR);
    EXPECT_TRUE(db_.searchData(failing[0]).empty());
    EXPECT_EQ(db_.getLastResultCode(), SQLITE_ERROR);
    // A successful search does not store a code either.
    EXPECT_EQ(db_.searchData(kAll).size(), 1u);
    EXPECT_EQ(db_.getLastResultCode(), SQLITE_ERROR);
}

// Column names are case-sensitive keys, so b and B both survive. Of the two columns named a the
// first wins, giving 3 and dropping 4, and NULL cannot be told from an empty text.
TEST_F(SqliteManagerTest, RowsKeepFirstOfRepeatedNamesSortKeysByBytesAndReadNullAsEmpty) {
    ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
    const RowList rows = db_.searchData("select 1 as b, 2 as B, 3 as a, 4 as a, NULL as n, 'é' as 'é'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (Row{{"B", "2"}, {"a", "3"}, {"b", "1"}, {"n", ""}, {"é", "é"}}));
    std::vector<std::string> keys;
    for (const auto& kv : rows[0]) keys.push_back(kv.first);
    // Byte order puts 'B' (0x42) before 'a' (0x61), so upper case sorts ahead of lower case.
    EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "b", "n", "é"}));  // 'é' starts with byte 0xC3
    // Rows keep the order in which SQLite delivers them.
    EXPECT_EQ(db_.searchData("select 1 as x union all select 2 union all select 3"),
              (RowList{{{"x", "1"}}, {{"x", "2"}}, {{"x", "3"}}}));
}

// Calls the callback directly with the arguments sqlite3_exec would pass. It must return 0, since
// any other value makes SQLite abort the query.
TEST(SqliteManagerCallback, AppendsOneRowPerCallAndAsksForMore) {
    RowList rows;
    // Writable arrays, because the callback's parameters are char** and string literals are const.
    char a[] = "a", b[] = "b", one[] = "1", two[] = "2";
    char* names[] = {a, b, a};
    char* values[] = {one, nullptr, two};
    // The names a, b, a with the values 1, null, 2 must give a = 1 and b empty: the second a is
    // ignored and the null pointer is not read.
    EXPECT_EQ(SqliteManager::searchDataCallback1(&rows, 3, values, names), 0);
    // With zero columns the null arrays must not be touched; an empty row is still appended.
    EXPECT_EQ(SqliteManager::searchDataCallback1(&rows, 0, nullptr, nullptr), 0);
    EXPECT_EQ(rows, (RowList{Row{{"a", "1"}, {"b", ""}}, Row{}}));
}

// Every operation, with what it gives when the manager has no usable connection.
struct Operation {
    const char* name;
    // Returns true when the operation signals failure in its own way: false, an empty list, or -1
    // for the last ids.
    std::function<bool(SqliteManager&)> failsCleanly;
};

// Built on first use and shared by the tests that end up without a connection. An operation added
// here is checked in all of those situations.
const std::vector<Operation>& allOperations() {
    static const std::vector<Operation> ops = {
        {"create", [](SqliteManager& m) { return !m.createTable_topic_game610(); }},
        {"insert", [](SqliteManager& m) { return !m.insertTable_topic_game610("A"); }},
        {"update", [](SqliteManager& m) { return !m.updateTable_topic_game610(1, "A"); }},
        {"delete", [](SqliteManager& m) { return !m.deleteTable_topic_game610(1); }},
        {"search", [](SqliteManager& m) { return m.searchData("select 1 as x").empty(); }},
        {"lastId", [](SqliteManager& m) { return m.getTable_topic_game610LastId() == -1; }},
        {"createRecord", [](SqliteManager& m) { return !m.createTable_record(); }},
        {"insertRecord", [](SqliteManager& m) { return !m.insertRecord("r"); }},
        {"recordLastId", [](SqliteManager& m) { return m.getRecordLastId() == -1; }},
        {"createFont", [](SqliteManager& m) { return !m.createTable_font(); }},
        {"insertFont", [](SqliteManager& m) { return !m.insertFont(1, 2, "p"); }},
        {"create301", [](SqliteManager& m) { return !m.createTable_font_game301(); }},
        {"insert301", [](SqliteManager& m) { return !m.insertTable_font_game301(1, "t", "p"); }},
        {"create404", [](SqliteManager& m) { return !m.createTable_font_game404(); }},
        {"insert404", [](SqliteManager& m) { return !m.insertTable_font_game404(1, 2, "t", "p"); }},
        {"create501", [](SqliteManager& m) { return !m.createTable_font_game501(); }},
        {"insert501", [](SqliteManager& m) { return !m.insertTable_font_game501(1, "t", "p"); }},
    };
    return ops;
}

// Expects a manager without a connection, however it got there: never opened, closed, or left so
// by a failed open.
void expectEveryOperationFails(SqliteManager& m) {
    for (const Operation& op : allOperations()) {
        EXPECT_TRUE(op.failsCleanly(m)) << op.name;
        // Search is left out because it does not store a result code; the others must leave one
        // that is not SQLITE_OK.
        if (std::string(op.name) != "search") {
            EXPECT_NE(m.getLastResultCode(), SQLITE_OK) << op.name;
        }
    }
    EXPECT_FALSE(m.isOpen());
    // Closing what is not open is harmless, any number of times.
    EXPECT_EQ(m.closeDataBase(), SQLITE_OK);
    EXPECT_EQ(m.closeDataBase(), SQLITE_OK);
}

TEST_F(SqliteManagerTest, NeverOpenedManagerFailsEveryOperation) { expectEveryOperationFails(db_); }

TEST_F(SqliteManagerTest, ClosedManagerFailsEveryOperation) {
    openWithTable();
    ASSERT_TRUE(db_.insertTable_topic_game610("A"));
    EXPECT_EQ(db_.closeDataBase(), SQLITE_OK);
    EXPECT_EQ(db_.closeDataBase(), SQLITE_OK);  // double close
    expectEveryOperationFails(db_);
    // The file itself is fine and opens again.
    ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
    EXPECT_EQ(db_.searchData(kAll), (RowList{savedText(1, "A")}));
}

// A damaged file under the name is kept beside it under a new name, with one line on the error
// stream, and a fresh database with the table takes its place, so that saving works again; the
// texts that could still be read from the damaged file are in it, oldest first as before.
TEST_F(SqliteManagerTest, DamagedFileIsKeptAsideAndAFreshDatabaseTakesItsPlace) {
    struct Case {
        const char* name;
        // Puts something under the database name: a file, a directory, a FIFO or a link. It runs
        // after the directory has been emptied.
        std::function<void(const fs::path&)> make;
        std::vector<std::string> carried;  // oldest first
    };
    // Replaces the whole content in binary mode, so the bytes land unchanged.
    auto bytes = [](const fs::path& file, const std::string& content) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
    };
    const char* const ours = "create table  t_topic_game610(id integer primary key autoincrement,d_content text);";
    // In a new table these get the ids 1, 2 and 3, the same ids expected after the texts are
    // carried over.
    const char* const abc = "insert into t_topic_game610(d_content) values('A'),('B'),('C');";
    const Case cases[] = {
        {"random bytes",
         [&](const fs::path& file) {
             std::string garbage(4096, '\0');
             // A repeatable pattern starting 7, 138, 18, so it cannot be mistaken for a database,
             // whose first bytes spell "SQLite format 3".
             for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 131 + 7) % 251);
             bytes(file, garbage);
         },
         {}},
        {"a text file",
         [&](const fs::path& file) {
             bytes(file, "this file is not a database but something else that happens to share its name\n");
         },
         {}},
        {"a database cut short",
         [&](const fs::path& file) {
             // A second manager writes the file at the same path, because both find it through the
             // engine's writable directory.
             SqliteManager full;
             ASSERT_TRUE(full.openOrCreateSqliteDatebase());
             ASSERT_TRUE(full.createTable_topic_game610());
             // 400 texts of 200 bytes make about 80,000 bytes, which spreads the table over many
             // pages.
             for (int i = 0; i < 400; ++i) ASSERT_TRUE(full.insertTable_topic_game610(std::string(200, 'a' + i % 26)));
             full.closeDataBase();
             ASSERT_GT(fs::file_size(file), 3u * 4096u);
             // Leaves 8292 bytes: two pages of 4096 and 100 bytes of a third. The header survives
             // while most of the pages it counts are gone.
             fs::resize_file(file, 2 * 4096 + 100);
         },
         {}},
        // The table of saved texts is whole; the damage is in a page of another table.
        {"a damaged page elsewhere",
         [&](const fs::path& file) {
             sqlWith(file,
                     (std::string(ours) + abc +
                      "create table other(x text); with recursive n(i) as (select 1 union all select i + 1 from n "
                      "where i < 200) insert into other select printf('%0500d', i) from n;")
                         .c_str());
             const auto size = fs::file_size(file);
             // Makes sure the file has grown well beyond its first pages, so that the last one
             // lies far from the saved texts.
             ASSERT_GT(size, 8u * 4096u);
             std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
             // The other table is filled last, so the file's final page is taken from it; the
             // header and the saved texts stay intact and readable.
             out.seekp(static_cast<std::streamoff>(size - 4096));
             out << std::string(4096, '\x5a');
         },
         {"A", "B", "C"}},
        {"a directory", [&](const fs::path& file) { fs::create_directory(file); }, {}},
        // A database whose table of saved texts would refuse or lose saves.
        {"a table of other columns",
         [&](const fs::path& file) {
             // There is no d_content column to read, so nothing is carried over, and the manager's
             // inserts would fail here.
             sqlWith(file,
                     "create table t_topic_game610(id integer primary key, content text not null);"
                     "insert into t_topic_game610(content) values('x')");
         },
         {}},
        {"a view under the table's name",
         [&](const fs::path& file) {
             // The texts can be read through the view, but SQLite refuses inserts into it. B is
             // stored before A to show that texts are carried in id order and not alphabetically.
             sqlWith(file,
                     "create table words(id integer primary key, d_content text);"
                     "insert into words(d_content) values('B'), ('A');"
                     "create view t_topic_game610 as select id, d_content from words");
         },
         {"B", "A"}},
        {"a trigger that refuses inserts",
         [&](const fs::path& file) {
             // Reading works and each insert is aborted, so the fault shows up in saving and not
             // in searching.
             sqlWith(file, (std::string(ours) + abc +
                            "create trigger refuse before insert on t_topic_game610 begin select raise(abort, 'no'); "
                            "end")
                               .c_str());
         },
         {"A", "B", "C"}},
        {"a check that refuses every text",
         [&](const fs::path& file) {
             // check(0) is false for any row, so the table cannot hold a text to carry.
             sqlWith(file,
                     "create table t_topic_game610(id integer primary key autoincrement,d_content text check(0))");
         },
         {}},
        {"a unique index, which refuses a text saved twice",
         [&](const fs::path& file) {
             // The three texts differ, so the index can be built; saving one of them again would
             // be refused.
             sqlWith(file,
                     (std::string(ours) + abc + "create unique index once on t_topic_game610(d_content)").c_str());
         },
         {"A", "B", "C"}},
        {"an index over an expression, which can fail on a text",
         [&](const fs::path& file) {
             // Both texts are valid JSON, so the inserts and the index succeed. A plain word such
             // as hello is not, and saving it would fail inside json().
             sqlWith(file, (std::string(ours) + "insert into t_topic_game610(d_content) values('1'), ('[2]');"
                                                "create index parsed on t_topic_game610(json(d_content))")
                               .c_str());
         },
         {"1", "[2]"}},
        {"a partial index",
         [&](const fs::path& file) {
             // Of A, B and C just C satisfies the condition, yet all three texts must be carried
             // over.
             sqlWith(
                 file,
                 (std::string(ours) + abc + "create index some on t_topic_game610(id) where d_content > 'B'").c_str());
         },
         {"A", "B", "C"}},
        // Not a file at all: SQLite's open would wait for ever on the FIFO, and read zeros for ever.
        {"a FIFO", [&](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, {}},
        {"a link to /dev/zero", [&](const fs::path& file) { fs::create_symlink("/dev/zero", file); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // Also removes the file set aside by the previous case, so that the count of one below
        // belongs to this case.
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path(), ec);
        c.make(dbFile());
        // symlink_status looks at the link itself; status would follow it to /dev/zero and report
        // a device.
        const fs::file_type typeBefore = fs::symlink_status(dbFile()).type();
        std::string before;
        // Only regular files are read: a FIFO without a writer would block, and /dev/zero has no
        // end.
        if (typeBefore == fs::file_type::regular) {
            std::ifstream in(dbFile(), std::ios::binary);
            before.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }

        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
        const std::string err = ::testing::internal::GetCapturedStderr();
        // One newline means exactly one message, however many steps the recovery took.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find("user_record.db3"), std::string::npos) << err;
        // A recovered open counts as a success; the error that led to it must not linger in the
        // result code.
        EXPECT_EQ(db_.getLastResultCode(), SQLITE_OK);
        // The caller's create fails harmlessly: the fresh file has the table already.
        EXPECT_FALSE(db_.createTable_topic_game610());
        RowList carried;
        // Turns oldest-first texts into the newest-first rows of the query, numbering from 1: B, A
        // becomes id 2 with A, then id 1 with B.
        for (size_t i = c.carried.size(); i > 0; --i)
            carried.push_back(savedText(static_cast<int>(i), c.carried[i - 1]));
        EXPECT_EQ(db_.searchData(kAll), carried);
        ASSERT_TRUE(db_.insertTable_topic_game610("saved again"));
        db_.closeDataBase();
        ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
        // Numbering goes on after the carried texts: id 4 after three of them, id 1 after none.
        carried.insert(carried.begin(), savedText(static_cast<int>(c.carried.size()) + 1, "saved again"));
        EXPECT_EQ(db_.searchData(kAll), carried);
        db_.closeDataBase();

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().rfind("user_record.db3.damaged-", 0) == 0)
                aside.push_back(entry.path());
        // The reopen above must have found the new file healthy; setting it aside again would
        // leave two.
        ASSERT_EQ(aside.size(), 1u);
        // The message has to name the new file, so that a user can find the kept data.
        EXPECT_NE(err.find(aside[0].filename().string()), std::string::npos) << err;
        // The item is moved as it was: a directory stays a directory and a link stays a link.
        EXPECT_EQ(fs::symlink_status(aside[0]).type(), typeBefore);
        if (typeBefore == fs::file_type::regular) {
            std::ifstream in(aside[0], std::ios::binary);
            // The kept file must match the original byte for byte, so recovery may read it but not
            // repair or change it.
            const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(kept, before);
        }
    }
}

// Differences that leave every statement here working as it would without them are no damage:
// the file is used as it is, with its texts, and nothing is said or moved.
TEST_F(SqliteManagerTest, HarmlessDifferencesKeepTheFileInUse) {
    // None of these can refuse a saved text: plain indexes accept duplicates, and the unique
    // column and the trigger belong to another table.
    const char* const cases[] = {
        "create index by_text on t_topic_game610(d_content)",
        "create index newest on t_topic_game610(id desc, d_content collate nocase)",
        "create table t_record(id integer primary key autoincrement,record_name text); create index r on "
        "t_record(record_name)",
        "CREATE TABLE other(a, b UNIQUE); CREATE TRIGGER t AFTER INSERT ON other BEGIN SELECT 1; END",
    };
    for (const char* extra : cases) {
        SCOPED_TRACE(extra);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path(), ec);
        sqlWith(dbFile(), (std::string("CREATE TABLE  t_topic_game610(id integer primary key autoincrement,d_content "
                                       "text); insert into t_topic_game610(d_content) values('A'), ('B');") +
                           extra)
                              .c_str());
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(db_.searchData(kAll), (RowList{savedText(2, "B"), savedText(1, "A")}));
        // B is already saved, so this insert shows that duplicates are still accepted.
        ASSERT_TRUE(db_.insertTable_topic_game610("B"));
        ASSERT_TRUE(db_.updateTable_topic_game610(1, "A2"));
        ASSERT_TRUE(db_.deleteTable_topic_game610(2));
        // Of A, B, B with ids 1, 2 and 3, the first was renamed and the second deleted, leaving 3
        // and 1.
        EXPECT_EQ(db_.searchData(kAll), (RowList{savedText(3, "B"), savedText(1, "A2")}));
        db_.closeDataBase();
        size_t files = 0;
        // Counts anything besides the database itself, so a leftover under any name fails the
        // test.
        for (const auto& entry : fs::directory_iterator(dir_)) files += entry.path() != dbFile() ? 1 : 0;
        EXPECT_EQ(files, 0u) << "nothing set aside";
    }
}

// Another process holding the file with an exclusive lock past every wait: the open fails as a
// lock (so that callers try again later), quickly, moves nothing, says nothing; once the lock
// goes, the file opens with every text.
TEST_F(SqliteManagerTest, ExclusiveLockAtOpenFailsAsBusyAndKeepsTheTexts) {
    openWithTable();
    for (const char* t : {"A", "B", "C"}) ASSERT_TRUE(db_.insertTable_topic_game610(t));
    db_.closeDataBase();
    testsupport::DatabaseLock holder(dbFile(), "exclusive");
    ASSERT_TRUE(holder.held());
    ::testing::internal::CaptureStderr();
    // Repeated attempts must not wear the manager down into treating the file as damaged: each one
    // fails the same way and leaves no connection.
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(db_.openOrCreateSqliteDatebase());
        // Callers tell a lock from other failures through isBusy on the stored code, so the test
        // asks the same question.
        EXPECT_TRUE(SqliteManager::isBusy(db_.getLastResultCode())) << db_.getLastResultCode();
        EXPECT_FALSE(db_.isOpen());
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    holder.release();
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.path() != dbFile() ? 1 : 0;
    EXPECT_EQ(files, 0u) << "nothing set aside";
    // The same manager must recover without being rebuilt once the lock has gone.
    ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
    EXPECT_EQ(db_.searchData(kAll), (RowList{savedText(3, "C"), savedText(2, "B"), savedText(1, "A")}));
}

// A file that cannot be opened for a reason that is no damage (nowhere to create it) fails the
// open, moves nothing and says nothing.
TEST_F(SqliteManagerTest, UnusablePlaceFailsTheOpenQuietly) {
    {
        // A regular file where a directory is needed: no path below it can be created, even by a
        // privileged user, whom permission bits would not stop.
        std::ofstream out(fs::path(dir_) / "blocker");
        out << "x";
    }
    engine_.restart(testsupport::testEngineConfig(dir_ + "/blocker/sub"));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(db_.openOrCreateSqliteDatebase());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    expectEveryOperationFails(db_);
}

TEST_F(SqliteManagerTest, ReopenWhileOpenReleasesTheEarlierConnection) {
    openWithTable();
    ASSERT_TRUE(db_.insertTable_topic_game610("A"));
    // Opening again replaces the connection, and the committed row must be visible through the new
    // one.
    ASSERT_TRUE(db_.openOrCreateSqliteDatebase());  // no close in between
    EXPECT_EQ(db_.searchData(kAll), (RowList{savedText(1, "A")}));
    // The writable directory moves to where nothing can be created: the next open fails and
    // leaves no connection at all, neither the old one nor the half-opened new one.
    {
        std::ofstream out(fs::path(dir_) / "blocker");
        out << "x";
    }
    engine_.restart(testsupport::testEngineConfig(dir_ + "/blocker/sub"));
    // The earlier connection is given up even though the new open fails, so a caller cannot go on
    // writing to the old file by mistake.
    EXPECT_FALSE(db_.openOrCreateSqliteDatebase());
    expectEveryOperationFails(db_);
}

// The destructor must close the connection by itself; the row read back through another manager
// shows that the insert was already committed.
TEST_F(SqliteManagerTest, DestroyingAnOpenManagerReleasesItsConnection) {
    {
        SqliteManager scoped;
        ASSERT_TRUE(scoped.openOrCreateSqliteDatebase());
        ASSERT_TRUE(scoped.createTable_topic_game610());
        ASSERT_TRUE(scoped.insertTable_topic_game610("kept"));
        EXPECT_EQ(scoped.getTable_topic_game610LastId(), 1);  // leaves a result table to free too
    }  // no close: the leak checker of the sanitizer build watches this
    ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
    EXPECT_EQ(db_.searchData(kAll), (RowList{savedText(1, "kept")}));
}

// Three results to keep apart: -1 when the query fails, 0 when the table is empty, otherwise the
// highest id. Ids start at 1, so neither special value can be a real one.
TEST_F(SqliteManagerTest, LastIdOfTheSavedTexts) {
    ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
    EXPECT_EQ(db_.getTable_topic_game610LastId(), -1);  // no table yet
    ASSERT_TRUE(db_.createTable_topic_game610());
    EXPECT_EQ(db_.getTable_topic_game610LastId(), 0);
    ASSERT_TRUE(db_.insertTable_topic_game610("A"));
    ASSERT_TRUE(db_.insertTable_topic_game610("B"));
    EXPECT_EQ(db_.getTable_topic_game610LastId(), 2);
}

// Each of these tables has its own create and insert, with the same rules as the saved texts: a
// second create fails, and quotes or percent signs are stored as typed.
TEST_F(SqliteManagerTest, OtherModuleTablesCreateOnceAndBindTheirColumns) {
    ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
    struct Table {
        const char* name;
        std::function<bool()> create;
        std::function<bool()> insert;
        // The complete row expected after one insert, so a value bound to the wrong column shows
        // up.
        Row row;
    };
    const Table tables[] = {
        {"t_record", [&] { return db_.createTable_record(); }, [&] { return db_.insertRecord("it's rec"); },
         Row{{"id", "1"}, {"record_name", "it's rec"}}},
        {"t_font", [&] { return db_.createTable_font(); }, [&] { return db_.insertFont(7, 8, "/a'b"); },
         Row{{"id", "1"}, {"record_id", "7"}, {"font_index", "8"}, {"file_path", "/a'b"}}},
        {"t_font_game301", [&] { return db_.createTable_font_game301(); },
         [&] { return db_.insertTable_font_game301(3, "标题", "p3"); },
         Row{{"id", "1"}, {"font_index", "3"}, {"font_title", "标题"}, {"file_path", "p3"}}},
        {"t_font_game404", [&] { return db_.createTable_font_game404(); },
         [&] { return db_.insertTable_font_game404(2, 4, "t4", "p4"); },
         Row{{"id", "1"}, {"font_type", "2"}, {"font_index", "4"}, {"font_title", "t4"}, {"file_path", "p4"}}},
        {"t_font_game501", [&] { return db_.createTable_font_game501(); },
         [&] { return db_.insertTable_font_game501(5, "t5", "100%"); },
         Row{{"id", "1"}, {"font_index", "5"}, {"font_title", "t5"}, {"file_path", "100%"}}},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        EXPECT_TRUE(t.create());
        EXPECT_FALSE(t.create());
        EXPECT_TRUE(t.insert());
        // Each table numbers its own rows, so the single insert gets id 1 in each of them.
        EXPECT_EQ(db_.searchData(std::string("select * from ") + t.name), (RowList{t.row}));
    }
}

TEST_F(SqliteManagerTest, RecordLastIdFollowsTheConnectionsLastInsert) {
    ASSERT_TRUE(db_.openOrCreateSqliteDatebase());
    EXPECT_EQ(db_.getRecordLastId(), -1);  // no table
    ASSERT_TRUE(db_.createTable_record());
    EXPECT_EQ(db_.getRecordLastId(), 0);  // no row, so the query yields no value
    ASSERT_TRUE(db_.insertRecord("a"));
    ASSERT_TRUE(db_.insertRecord("b"));
    // Two inserts on this connection into a new table give the ids 1 and 2, and the later one is
    // reported.
    EXPECT_EQ(db_.getRecordLastId(), 2);
}

}  // namespace
