#include "tests/support/TestEngine.h"
#include "stage/platform/storage/SettingsStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "stage/platform/storage/FileUtils.h"
#include "tests/support/StoreFile.h"

namespace fs = std::filesystem;
using stage::FileUtils;
using stage::SettingsStore;
using stage::Value;

namespace {

using storefile::storedInt;

// Collects what is written to the error stream through a pipe rather than a file, so that it also
// works while files cannot grow.
class StderrPipe {
public:
    StderrPipe() {
        fflush(stderr);
        if (pipe(fds_) != 0) return;
        fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        saved_ = dup(2);
        dup2(fds_[1], 2);
    }
    ~StderrPipe() { finish(); }
    std::string finish() {
        if (saved_ >= 0) {
            fflush(stderr);
            dup2(saved_, 2);
            ::close(saved_);
            ::close(fds_[1]);
            saved_ = -1;
            char buf[4096];
            ssize_t n;
            while ((n = read(fds_[0], buf, sizeof buf)) > 0) text_.append(buf, static_cast<size_t>(n));
            ::close(fds_[0]);
        }
        return text_;
    }

private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
    std::string text_;
};

size_t lines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

// While alive, no file of this process can grow (or be written past 0 bytes), as on a full disk:
// writes fail with EFBIG instead of raising SIGXFSZ.
class NoFileGrowth {
public:
    NoFileGrowth() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~NoFileGrowth() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SettingsStoreTest : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void SetUp() override {
        char tmpl[] = "/tmp/stage-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = std::string(tmpl) + "/";
        FileUtils::instance().setWritablePath(dir_);
        SettingsStore::instance().close();
    }
    void TearDown() override {
        SettingsStore::instance().close();
        FileUtils::instance().setWritablePath("/tmp");  // exists: nothing is left behind
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::vector<std::string> damagedFiles() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir_)) {
            std::string name = e.path().filename().string();
            if (name.rfind("settings.sqlite.damaged-", 0) == 0) out.push_back(name);
        }
        return out;
    }
    std::string dir_;
};

TEST_F(SettingsStoreTest, DefaultsWhenAbsentAndValuesSurviveReopen) {
    auto& ud = SettingsStore::instance();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 1);
    EXPECT_TRUE(ud.getBoolForKey("age14more", true));
    EXPECT_EQ(ud.getStringForKey("user_id", ""), "");
    EXPECT_EQ(ud.path(), dir_ + "settings.sqlite");

    const std::string tricky = std::string("a'b\"c;\n\xe4\xbd\xa0\xe5\xa5\xbd") + std::string(1, '\0') + "tail";
    ud.setIntegerForKey("savedItemNo", 3);
    ud.setIntegerForKey("negative", -2147483647 - 1);
    ud.setBoolForKey("isBaseMode", true);
    ud.setBoolForKey("age14more", false);
    ud.setStringForKey("user_id", "1234561700000000");
    ud.setStringForKey("tricky", tricky);
    ud.setStringForKey("empty", "");
    ud.setIntegerForKey("savedItemNo", 2);  // replaces

    ud.close();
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
    EXPECT_EQ(keys, (std::vector<std::string>{"age14more", "empty", "isBaseMode", "negative", "savedItemNo", "tricky",
                                              "user_id"}));
    auto find = [&](const std::string& k) {
        return std::find_if(all.begin(), all.end(), [&](auto& p) { return p.first == k; })->second;
    };
    EXPECT_EQ(find("savedItemNo").getType(), Value::Type::INTEGER);
    EXPECT_EQ(find("isBaseMode").getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(find("user_id").getType(), Value::Type::STRING);
    EXPECT_EQ(find("tricky").asString(), tricky);
}

TEST_F(SettingsStoreTest, ClosedStoreOpensAgainOnUseAndFollowsWritablePath) {
    auto& ud = SettingsStore::instance();
    ud.setStringForKey("k", "first");
    ud.close();
    EXPECT_EQ(ud.path(), "");
    EXPECT_EQ(ud.getStringForKey("k", ""), "first");

    FileUtils::instance().setWritablePath(dir_ + "other");
    ud.close();
    EXPECT_EQ(ud.getStringForKey("k", "none"), "none");
    EXPECT_EQ(ud.path(), dir_ + "other/settings.sqlite");
}

TEST_F(SettingsStoreTest, DamagedFileIsSetAsideWithOneLineAndDefaultsComeBack) {
    auto& ud = SettingsStore::instance();
    ud.setIntegerForKey("savedItemNo", 3);
    ud.close();
    // Garbage over the whole file, and a stale log beside it.
    std::string garbage(8192, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 131 + 7) & 0xff);
    for (const char* name : {"settings.sqlite", "settings.sqlite-wal"})
        std::ofstream(dir_ + name, std::ios::binary | std::ios::trunc) << garbage;

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 1);
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("settings.sqlite"), std::string::npos);

    auto aside = damagedFiles();
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream kept(dir_ + aside[0], std::ios::binary);
    std::string keptBytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(keptBytes, garbage);  // set aside untouched, not deleted

    // The fresh store works and keeps values.
    ud.setIntegerForKey("savedItemNo", 2);
    ud.close();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 2);
    EXPECT_EQ(damagedFiles().size(), 1u);
}

// Under every fault that keeps the file from being written, the store is kept and read: nothing
// is set aside, the stored values are served, one line says so, and each set fails and leaves the
// value as it was. Once the fault is gone, the same values are there and sets work again.
TEST_F(SettingsStoreTest, StoreThatCannotBeWrittenIsKeptAndServesItsValues) {
    struct Fault {
        const char* name;
        std::function<bool(const std::string& dir)> apply;  // false: cannot be made here
        std::function<void(const std::string& dir)> lift;
    };
    auto setImmutable = [](const std::string& dir, bool on) {
        int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    };
    std::unique_ptr<NoFileGrowth> full;
    const Fault faults[] = {
        {"full disk",
         [&](const std::string&) {
             full = std::make_unique<NoFileGrowth>();
             return true;
         },
         [&](const std::string&) { full.reset(); }},
        // Nothing can be created beside the file. Root passes over mode bits, not over the
        // immutable flag.
        {"read-only directory",
         [&](const std::string& dir) {
             return geteuid() == 0 ? setImmutable(dir, true) : ::chmod(dir.c_str(), 0555) == 0;
         },
         [&](const std::string& dir) {
             if (geteuid() == 0)
                 setImmutable(dir, false);
             else
                 ::chmod(dir.c_str(), 0755);
         }},
    };
    auto& ud = SettingsStore::instance();
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        ud.close();
        ASSERT_TRUE(ud.setStringForKey("user_id", "1234561700000000"));
        ASSERT_TRUE(ud.setBoolForKey("isUserAgreeYszc", true));
        ASSERT_TRUE(ud.setIntegerForKey("savedItemNo", 3));
        ud.close();
        const std::string before = readAll(dir_ + "settings.sqlite");

        ASSERT_TRUE(fault.apply(dir_)) << "cannot make this fault here: " << strerror(errno);
        StderrPipe err;
        EXPECT_EQ(ud.getStringForKey("user_id", ""), "1234561700000000");
        EXPECT_TRUE(ud.getBoolForKey("isUserAgreeYszc", false));
        EXPECT_FALSE(ud.setIntegerForKey("savedItemNo", 1));
        EXPECT_FALSE(ud.setStringForKey("user_comment", "new"));
        EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 0), 3);
        EXPECT_EQ(ud.getStringForKey("user_comment", "none"), "none");
        EXPECT_EQ(ud.allValues().size(), 3u);
        EXPECT_TRUE(ud.isReadOnly());
        ud.close();
        // A second start under the same fault sets nothing aside either.
        EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 0), 3);
        ud.close();
        fault.lift(dir_);
        const std::string said = err.finish();
        EXPECT_EQ(lines(said), 2u) << said;  // one for each start
        EXPECT_NE(said.find("cannot be written"), std::string::npos) << said;
        EXPECT_TRUE(damagedFiles().empty());
        EXPECT_EQ(readAll(dir_ + "settings.sqlite"), before);

        ud.close();
        EXPECT_FALSE(ud.isReadOnly());
        EXPECT_EQ(ud.getStringForKey("user_id", ""), "1234561700000000");
        EXPECT_TRUE(ud.setIntegerForKey("savedItemNo", 2));
        ud.close();
        EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 0), 2);
        ud.close();
    }
}

// A file system that really runs full (a small tmpfs; the suite runs as root, as its set-up does).
TEST_F(SettingsStoreTest, FullFileSystemAtStartKeepsTheStore) {
    const std::string mnt = dir_ + "small";
    fs::create_directory(mnt);
    ASSERT_EQ(::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=256k"), 0)
        << "cannot mount a small file system (the suite needs root): " << strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mnt};
    FileUtils::instance().setWritablePath(mnt);
    auto& ud = SettingsStore::instance();
    ud.close();
    ASSERT_TRUE(ud.setStringForKey("user_id", "42"));
    ud.close();
    {
        std::ofstream filler(mnt + "/filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    StderrPipe err;
    EXPECT_EQ(ud.getStringForKey("user_id", ""), "42");
    EXPECT_FALSE(ud.setStringForKey("user_id", "43"));
    EXPECT_EQ(ud.getStringForKey("user_id", ""), "42");
    ud.close();
    const std::string said = err.finish();
    EXPECT_LE(lines(said), 2u) << said;
    EXPECT_GE(lines(said), 1u) << said;
    for (auto& e : fs::directory_iterator(mnt))
        EXPECT_EQ(e.path().filename().string().find(".damaged-"), std::string::npos) << e.path();
    fs::remove(mnt + "/filler");
    ud.close();
    EXPECT_EQ(ud.getStringForKey("user_id", ""), "42");
    EXPECT_TRUE(ud.setStringForKey("user_id", "43"));
    ud.close();
}

// A write that fails while the store is open (the disk fills up mid-run) says so and returns
// false, and the key keeps the value it had.
TEST_F(SettingsStoreTest, FailedWriteIsReportedAndKeepsTheEarlierValue) {
    auto& ud = SettingsStore::instance();
    ASSERT_TRUE(ud.setIntegerForKey("savedItemNo", 1));
    ASSERT_TRUE(ud.setStringForKey("user_comment", "kept"));
    std::string said;
    {
        NoFileGrowth full;
        StderrPipe err;
        EXPECT_FALSE(ud.setIntegerForKey("savedItemNo", 2));
        EXPECT_FALSE(ud.setStringForKey("user_comment", std::string(20000, 'z')));
        EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 0), 1);
        EXPECT_EQ(ud.getStringForKey("user_comment", ""), "kept");
        said = err.finish();
    }
    EXPECT_EQ(lines(said), 2u) << said;
    EXPECT_NE(said.find("savedItemNo"), std::string::npos) << said;
    EXPECT_NE(said.find("user_comment"), std::string::npos) << said;
    EXPECT_TRUE(ud.setIntegerForKey("savedItemNo", 3));
    ud.close();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 0), 3);
    EXPECT_EQ(ud.getStringForKey("user_comment", ""), "kept");
    EXPECT_TRUE(damagedFiles().empty());
}

// A sound SQLite file whose table has other columns would take no value: it is damage.
TEST_F(SettingsStoreTest, TableOfAnotherLayoutIsSetAside) {
    auto& ud = SettingsStore::instance();
    ud.close();
    fs::remove(dir_ + "settings.sqlite");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "settings.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE kv (name TEXT, data TEXT); INSERT INTO kv VALUES ('savedItemNo', '3')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 1);
    EXPECT_TRUE(ud.setIntegerForKey("savedItemNo", 2));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 1u) << err;
    EXPECT_EQ(damagedFiles().size(), 1u);
    ud.close();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 2);
}

// A child process that takes the store file's lock (as another program would) and keeps it until
// the test lets go (or for holdMs). Taken when the constructor returns.
class StoreLock {
public:
    StoreLock(const std::string& file, int holdMs = 60000) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            int rc = sqlite3_exec(db,
                                  "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                                  "UPDATE kv SET value = value WHERE key = 'savedItemNo'",
                                  nullptr, nullptr, nullptr);
            (void)!write(ready[1], rc == SQLITE_OK ? "y" : "n", 1);
            // Until the test lets go (its end of the pipe closes) or the time is up.
            pollfd wait{release_[0], POLLIN, 0};
            ::poll(&wait, 1, holdMs);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            _exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char c = 0;
        held_ = read(ready[0], &c, 1) == 1 && c == 'y';
        ::close(ready[0]);
    }
    ~StoreLock() { release(); }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return held_; }
    // Lets go and waits until the child has.
    void release() {
        if (release_[1] >= 0) ::close(release_[1]);
        release_[1] = -1;
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};

// Another process holding the file locked is waited for; a lock held past the wait leaves the
// file where it is: the store starts with defaults, with one line, and what is set meanwhile is
// read back at once and written once the lock is gone.
TEST_F(SettingsStoreTest, LockedStoreIsWaitedForAndNeverMoved) {
    auto& ud = SettingsStore::instance();
    ASSERT_TRUE(ud.setIntegerForKey("savedItemNo", 3));
    ASSERT_TRUE(ud.setIntegerForKey("userSelectdSpeedIndex", 4));
    ud.close();
    const std::string file = dir_ + "settings.sqlite";

    {
        StoreLock lock(file, 300);
        ASSERT_TRUE(lock.held());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 3);  // waited for the lock
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    ud.close();

    StoreLock lock(file);
    ASSERT_TRUE(lock.held());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 1);
    EXPECT_FALSE(ud.setIntegerForKey("savedItemNo", 2));  // not on disk yet
    EXPECT_TRUE(ud.setBoolForKey("isBaseMode", true) == false);
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 2);
    EXPECT_TRUE(ud.getBoolForKey("isBaseMode", false));
    EXPECT_EQ(ud.heldCount(), 2u);
    ud.poll(SettingsStore::kPollSeconds);  // the lock is still there
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 1u) << err;
    EXPECT_NE(err.find("locked"), std::string::npos) << err;
    EXPECT_EQ(storedInt(file, "savedItemNo"), -1) << "the holder keeps others from reading";

    lock.release();
    // The next poll after the lock went writes what was set; the file's other values come back.
    ::testing::internal::CaptureStderr();
    ud.poll(SettingsStore::kPollSeconds / 2);
    EXPECT_EQ(ud.heldCount(), 2u) << "not before its time";
    ud.poll(SettingsStore::kPollSeconds / 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(ud.heldCount(), 0u);
    EXPECT_EQ(storedInt(file, "savedItemNo"), 2);
    EXPECT_EQ(storedInt(file, "isBaseMode"), 1);
    EXPECT_EQ(ud.getIntegerForKey("userSelectdSpeedIndex", 2), 4);
    EXPECT_TRUE(damagedFiles().empty());
    ud.close();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 2);
    EXPECT_TRUE(ud.getBoolForKey("isBaseMode", false));
}

// What is held for a lock gets a last try that waits: flush() (the app going to the background)
// and close() write it once the lock goes within the wait; a lock that outlasts the wait at close
// loses the values, with one line.
TEST_F(SettingsStoreTest, HeldValuesGetALastTryThatWaits) {
    auto& ud = SettingsStore::instance();
    const std::string file = dir_ + "settings.sqlite";
    struct Case {
        const char* name;
        int holdMs;  // how long the lock stays after the value is set
        std::function<void(SettingsStore&)> lastTry;
        int stored;  // what the file holds afterwards
    };
    const Case cases[] = {
        {"flush", 1200, [](SettingsStore& u) { EXPECT_TRUE(u.flush()); }, 7},
        {"close", 1200, [](SettingsStore& u) { u.close(); }, 7},
        {"close past the wait", SettingsStore::kBusyTimeoutMs + 6000, [](SettingsStore& u) { u.close(); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ud.close();
        ASSERT_TRUE(ud.setIntegerForKey("savedItemNo", 3));
        ud.close();
        // Long enough for the open to give up, then holdMs more.
        StoreLock lock(file, SettingsStore::kBusyTimeoutMs + c.holdMs);
        ASSERT_TRUE(lock.held());
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(ud.setIntegerForKey("savedItemNo", 7));
        c.lastTry(ud);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(err), c.stored == 7 ? 1u : 2u) << err;
        lock.release();
        EXPECT_EQ(storedInt(file, "savedItemNo"), c.stored);
    }
}

// Something other than a regular file under the store's name, or one of its side files: refused
// at once (SQLite's open of a FIFO would wait for ever) with one line naming it, left as it is,
// and the values set live for this run.
TEST_F(SettingsStoreTest, NonRegularFileIsRefusedAndValuesLastTheRun) {
    auto& ud = SettingsStore::instance();
    const std::string file = dir_ + "settings.sqlite";
    struct Case {
        const char* name;
        std::string path;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a FIFO", file, [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"a link to a FIFO", file,
         [&] {
             ASSERT_EQ(::mkfifo((dir_ + "elsewhere").c_str(), 0600), 0);
             fs::create_symlink(dir_ + "elsewhere", file);
         }},
        {"a FIFO as its log", file + "-wal", [&] { ASSERT_EQ(::mkfifo((file + "-wal").c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ud.close();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path(), ec);
        c.make();
        const fs::file_type before = fs::symlink_status(c.path).type();
        ::testing::internal::CaptureStderr();
        ud.close();
        EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 1);
        EXPECT_FALSE(ud.setIntegerForKey("savedItemNo", 4));
        EXPECT_FALSE(ud.setStringForKey("user_id", "42"));
        EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 4);
        EXPECT_EQ(ud.getStringForKey("user_id", ""), "42");
        ASSERT_EQ(ud.allValues().size(), 2u);
        ud.close();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(lines(err), 1u) << err;
        EXPECT_NE(err.find(c.path + " "), std::string::npos) << err;
        EXPECT_EQ(fs::symlink_status(c.path).type(), before);
        EXPECT_TRUE(damagedFiles().empty());
        // The next run starts with defaults again.
        ::testing::internal::CaptureStderr();
        ud.close();
        EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 1);
        ::testing::internal::GetCapturedStderr();
    }
}

TEST_F(SettingsStoreTest, DirectoryUnderTheNameIsSetAside) {
    auto& ud = SettingsStore::instance();
    ud.close();
    fs::remove(dir_ + "settings.sqlite");
    fs::create_directory(dir_ + "settings.sqlite");
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(ud.setIntegerForKey("savedItemNo", 2));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 1u) << err;
    ASSERT_EQ(damagedFiles().size(), 1u);
    EXPECT_TRUE(fs::is_directory(dir_ + damagedFiles()[0]));
    ud.close();
    EXPECT_EQ(ud.getIntegerForKey("savedItemNo", 1), 2);
}

TEST_F(SettingsStoreTest, UnwritableDirectoryGivesDefaultsAndOneLine) {
    auto& ud = SettingsStore::instance();
    // A regular file where the store's directory should be: nothing can be created below it.
    std::ofstream(dir_ + "blocker") << "x";
    FileUtils::instance().setWritablePath(dir_ + "blocker/sub");
    ::testing::internal::CaptureStderr();
    ud.close();
    ud.setIntegerForKey("a", 5);
    EXPECT_EQ(ud.getIntegerForKey("a", 7), 7);
    EXPECT_TRUE(ud.allValues().empty());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// A process killed in the middle of a stream of writes leaves a store that opens, and every key
// holds one of the values that were written to it (no torn or mixed values).
TEST_F(SettingsStoreTest, KilledWriterLeavesConsistentStore) {
    auto& ud = SettingsStore::instance();
    const int kKeys = 8;
    auto valueFor = [](int key, int round) {
        // Long enough to span pages; the round number is repeated so a torn value shows.
        std::string r = std::to_string(round);
        std::string s = "k" + std::to_string(key) + ":";
        while (s.size() < 3000) s += r + ",";
        return s;
    };
    for (int k = 0; k < kKeys; ++k) {
        ud.setStringForKey(("s" + std::to_string(k)).c_str(), valueFor(k, 0));
        ud.setIntegerForKey(("i" + std::to_string(k)).c_str(), 0);
    }
    ud.close();

    for (int trial = 0; trial < 3; ++trial) {
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipefd[0]);
            // A store of its own on the same file, as another process of the app has.
            SettingsStore child(dir_);
            for (int round = 1; round < 200000; ++round) {
                int k = round % kKeys;
                child.setStringForKey(("s" + std::to_string(k)).c_str(), valueFor(k, round));
                child.setIntegerForKey(("i" + std::to_string(k)).c_str(), round);
                if (round == 20) (void)!write(pipefd[1], "x", 1);
            }
            _exit(0);
        }
        ::close(pipefd[1]);
        char c;
        ASSERT_EQ(read(pipefd[0], &c, 1), 1);
        ::close(pipefd[0]);
        usleep(static_cast<useconds_t>(3000 + trial * 7000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        ::testing::internal::CaptureStderr();
        ud.close();
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, "");
        EXPECT_TRUE(damagedFiles().empty());
        int maxRound = 0;
        for (int k = 0; k < kKeys; ++k) {
            std::string s = ud.getStringForKey(("s" + std::to_string(k)).c_str(), "missing");
            int round = ud.getIntegerForKey(("i" + std::to_string(k)).c_str(), -1);
            ASSERT_GE(round, 0);
            ASSERT_TRUE(round == 0 || round % kKeys == k) << "key " << k << " round " << round;
            // The string of a round is written before its int, so it is that round's or the next.
            std::string prefix = "k" + std::to_string(k) + ":";
            ASSERT_EQ(s.rfind(prefix, 0), 0u);
            int strRound = std::atoi(s.c_str() + prefix.size());
            EXPECT_EQ(s, valueFor(k, strRound));
            const int nextRound = round == 0 ? (k == 0 ? kKeys : k) : round + kKeys;
            EXPECT_TRUE(strRound == round || strRound == nextRound)
                << "key " << k << " string round " << strRound << " int round " << round;
            maxRound = std::max(maxRound, round);
        }
        EXPECT_GE(maxRound, 20);
        ud.close();
    }
}

}  // namespace
