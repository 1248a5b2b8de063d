/*
 * Checks that the settings store keeps typed values across reopening, falls back to defaults when
 * it cannot be used, and survives damage and a killed writer. The store is one shared instance
 * whose file, settings.sqlite, lies under the writable path. The fixture therefore sets that path
 * to a fresh directory first and reopens the store after it, and a test that moves the path
 * reopens the store again. Faults must be told in a single line on stderr, which the tests capture
 * and count.
 */
#include "stage/platform/UserDefault.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "stage/platform/FileUtils.h"

namespace fs = std::filesystem;
using stage::FileUtils;
using stage::UserDefault;
using stage::Value;

namespace {

// Gives each test an empty store in a directory of its own. The kept path ends in a slash, so file
// names are appended to it directly.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/stage-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = std::string(tmpl) + "/";
        FileUtils::getInstance().setWritablePath(dir_);
        // A store left open by earlier code would still use its old file; reopening makes it take
        // up the path just set.
        UserDefault::getInstance().reopen();
    }
    void TearDown() override {
        // Closed before the directory goes, so that no open database is left on deleted files.
        UserDefault::getInstance().close();
        FileUtils::getInstance().setWritablePath("/tmp");  // exists: nothing is left behind
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::vector<std::string> damagedFiles() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: settings.sqlite and its -wal log do not count. The order of the result is
            // whatever the directory gives.
            if (name.rfind("settings.sqlite.damaged-", 0) == 0) out.push_back(name);
        }
        return out;
    }
    std::string dir_;
};

TEST_F(UserDefaultTest, DefaultsWhenAbsentAndValuesSurviveReopen) {
    auto& ud = UserDefault::getInstance();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 1);
    EXPECT_TRUE(ud.getBoolForKey("age14more", true));
    EXPECT_EQ(ud.getStringForKey("user_id", ""), "");
    EXPECT_EQ(ud.path(), dir_ + "settings.sqlite");

    // Quotes, a semicolon, a line break, multi-byte characters and a zero byte: text that breaks
    // if it is pasted into a statement or measured as a C string. The zero is added as a sized
    // string because a literal would stop there.
    const std::string tricky = std::string("a'b\"c;\n\xe4\xbd\xa0\xe5\xa5\xbd") + std::string(1, '\0') + "tail";
    ud.setIntegerForKey("savedItemNo", 3);
    // The smallest 32-bit int, written as a difference because 2147483648 does not fit an int
    // before the minus is applied.
    ud.setIntegerForKey("negative", -2147483647 - 1);
    ud.setBoolForKey("isBaseMode", true);
    ud.setBoolForKey("age14more", false);
    ud.setStringForKey("user_id", "1234561700000000");
    ud.setStringForKey("tricky", tricky);
    ud.setStringForKey("empty", "");
    ud.setIntegerForKey("savedItemNo", 2);  // replaces

    // From here on the values have to come from the file just closed and opened again.
    ud.reopen();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 2);
    EXPECT_EQ(ud.getIntegerForKey("negative", 0), -2147483647 - 1);
    EXPECT_TRUE(ud.getBoolForKey("isBaseMode", false));
    EXPECT_FALSE(ud.getBoolForKey("age14more", true));
    EXPECT_EQ(ud.getStringForKey("user_id", ""), "1234561700000000");
    EXPECT_EQ(ud.getStringForKey("tricky", ""), tricky);
    EXPECT_EQ(ud.getStringForKey("empty", "default"), "");  // stored empty is not absent

    auto all = ud.allValues();
    std::vector<std::string> keys;
    for (auto& [k, v] : all) keys.push_back(k);
    // The keys come back sorted by their bytes, each once, although savedItemNo was written twice.
    EXPECT_EQ(keys, (std::vector<std::string>{"age14more", "empty", "isBaseMode", "negative", "savedItemNo",
                                              "tricky", "user_id"}));
    auto find = [&](const std::string& k) {
        return std::find_if(all.begin(), all.end(), [&](auto& p) { return p.first == k; })->second;
    };
    // The type is stored with the value: a flag does not come back as an integer, and a text of
    // digits such as user_id stays a string.
    EXPECT_EQ(find("savedItemNo").getType(), Value::Type::INTEGER);
    EXPECT_EQ(find("isBaseMode").getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(find("user_id").getType(), Value::Type::STRING);
    EXPECT_EQ(find("tricky").asString(), tricky);
}

TEST_F(UserDefaultTest, ClosedStoreOpensAgainOnUseAndFollowsWritablePath) {
    auto& ud = UserDefault::getInstance();
    ud.setStringForKey("k", "first");
    // Closing empties the path, and the next read opens the store again without an explicit call.
    ud.close();
    EXPECT_EQ(ud.path(), "");
    EXPECT_EQ(ud.getStringForKey("k", ""), "first");

    // The new path has no trailing slash and names a directory that was not there before; the
    // store still ends up inside it. It is a different file, so the key written above is absent.
    FileUtils::getInstance().setWritablePath(dir_ + "other");
    ud.reopen();
    EXPECT_EQ(ud.path(), dir_ + "other/settings.sqlite");
    EXPECT_EQ(ud.getStringForKey("k", "none"), "none");
}

TEST_F(UserDefaultTest, DamagedFileIsSetAsideWithOneLineAndDefaultsComeBack) {
    auto& ud = UserDefault::getInstance();
    ud.setIntegerForKey("savedItemNo", 3);
    ud.close();
    // Garbage over the whole file, and a stale log beside it.
    std::string garbage(8192, '\0');
    // A fixed pattern (7, 138, 13, ...) that is no database header and can be compared byte for
    // byte later.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 131 + 7) & 0xff);
    for (const char* name : {"settings.sqlite", "settings.sqlite-wal"})
        std::ofstream(dir_ + name, std::ios::binary | std::ios::trunc) << garbage;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 1);
    // The second read must find the fresh store already in place and add no second line.
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("settings.sqlite"), std::string::npos);

    auto aside = damagedFiles();
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(dir_ + aside[0], std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string keptBytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(keptBytes, garbage);  // set aside untouched, not deleted

    // The fresh store works and keeps values.
    ud.setIntegerForKey("savedItemNo", 2);
    ud.reopen();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 2);
    // Reopening the replacement must not set anything aside again.
    EXPECT_EQ(damagedFiles().size(), 1u);
}

TEST_F(UserDefaultTest, UnwritableDirectoryGivesDefaultsAndOneLine) {
    auto& ud = UserDefault::getInstance();
    // A regular file where the store's directory should be: nothing can be created below it.
    std::ofstream(dir_ + "blocker") << "x";
    FileUtils::getInstance().setWritablePath(dir_ + "blocker/sub");
    ::testing::internal::CaptureStderr();
    ud.reopen();
    ud.setIntegerForKey("a", 5);
    // The 5 was dropped, not held in memory, so the default comes back. None of these calls may
    // repeat the line logged for the failed opening.
    EXPECT_EQ(ud.getIntegerForKey("a", 7), 7);
    EXPECT_TRUE(ud.allValues().empty());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// A process killed in the middle of a stream of writes leaves a store that opens, and every key
// holds one of the values that were written to it (no torn or mixed values).
TEST_F(UserDefaultTest, KilledWriterLeavesConsistentStore) {
    auto& ud = UserDefault::getInstance();
    const int kKeys = 8;
    // For key 2 and round 15 this is k2: followed by 15, repeated 999 times, 3000 bytes in all.
    auto valueFor = [](int key, int round) {
        // Long enough to span pages; the round number is repeated so a torn value shows.
        std::string r = std::to_string(round);
        std::string s = "k" + std::to_string(key) + ":";
        while (s.size() < 3000) s += r + ",";
        return s;
    };
    // Round 0 gives every key a valid value before the first writer starts.
    for (int k = 0; k < kKeys; ++k) {
        ud.setStringForKey(("s" + std::to_string(k)).c_str(), valueFor(k, 0));
        ud.setIntegerForKey(("i" + std::to_string(k)).c_str(), 0);
    }
    // An open SQLite connection must not be carried across fork, so the parent closes its own here
    // and again at the end of each trial.
    ud.close();

    for (int trial = 0; trial < 3; ++trial) {
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipefd[0]);
            auto& child = UserDefault::getInstance();
            // The child opens a connection of its own.
            child.reopen();
            for (int round = 1; round < 200000; ++round) {
                // The rounds go through the keys in turn: round 1 writes key 1, round 8 key 0,
                // round 9 key 1 again.
                int k = round % kKeys;
                child.setStringForKey(("s" + std::to_string(k)).c_str(), valueFor(k, round));
                child.setIntegerForKey(("i" + std::to_string(k)).c_str(), round);
                // Tells the parent that 20 rounds are stored. By then each key was written at
                // least twice in this trial, so no value of an earlier trial is left to confuse
                // the checks below.
                if (round == 20) (void)!write(pipefd[1], "x", 1);
            }
            // Ends the child without running the exit handlers and test code it inherited from the
            // parent.
            _exit(0);
        }
        ::close(pipefd[1]);
        char c;
        // Blocks until the child has done its 20 rounds. The parent has closed its own write end,
        // so a child that died early gives end of file here instead of a hang.
        ASSERT_EQ(read(pipefd[0], &c, 1), 1);
        ::close(pipefd[0]);
        // 3, 10 and 17 milliseconds, so that the kill lands at different points of the stream.
        usleep(static_cast<useconds_t>(3000 + trial * 7000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that had finished all its rounds would have exited normally, and the trial would
        // have interrupted nothing.
        ASSERT_TRUE(WIFSIGNALED(status));

        ::testing::internal::CaptureStderr();
        ud.reopen();
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "");
        EXPECT_TRUE(damagedFiles().empty());
        int maxRound = 0;
        for (int k = 0; k < kKeys; ++k) {
            std::string s = ud.getStringForKey(("s" + std::to_string(k)).c_str(), "missing");
            int round = ud.getIntegerForKey(("i" + std::to_string(k)).c_str(), -1);
            ASSERT_GE(round, 0);
            // Key k is written only in rounds that leave k when divided by 8, so another remainder
            // would be a value from a different key.
            ASSERT_TRUE(round == 0 || round % kKeys == k) << "key " << k << " round " << round;
            // The string of a round is written before its int, so it is that round's or the next.
            std::string prefix = "k" + std::to_string(k) + ":";
            ASSERT_EQ(s.rfind(prefix, 0), 0u);
            // Parsing stops at the first comma, so this is the round of the first repeat; the
            // comparison below then demands it in all the others.
            int strRound = std::atoi(s.c_str() + prefix.size());
            EXPECT_EQ(s, valueFor(k, strRound));
            // The round in which this key is written next: 8 more than its last one or, from round
            // 0, the key's own number, with 8 for key 0. A kill between the two writes leaves the
            // string at that round and the int one behind.
            const int nextRound = round == 0 ? (k == 0 ? kKeys : k) : round + kKeys;
            EXPECT_TRUE(strRound == round || strRound == nextRound)
                << "key " << k << " string round " << strRound << " int round " << round;
            maxRound = std::max(maxRound, round);
        }
        // The int of round 20 was stored before the byte was sent, so the kill must not have lost
        // it.
        EXPECT_GE(maxRound, 20);
        ud.close();
    }
}

}  // namespace
