// The settings store as the program meets it in its data folder: a store file held locked by
// another program when the app starts, and one that is not a regular file. Driven through the
// headless program; what the store keeps is read back from the file afterwards.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/app/display/TavrelRun.h"
#include "app/shell/GameSetting.h"
#include "tests/support/StoreFile.h"

namespace {

using storefile::storedInt;
using tavrelrun::Json;
using tavrelrun::Session;
using namespace tavrelrun::scrollpanel;

constexpr int kW = 800, kH = 480;

std::string tap(double fx, double fy) { return "tap " + tavrelrun::at(fx, fy, kW, kH) + "\n"; }

// Whether a process started by the session is still running (it is not reaped here).
bool running(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Finishes a run that must end by itself within `seconds`; one that does not (it hangs) is ended
// and gives -1.
int finishWithin(Session& session, pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 100; ++i) {
        if (!running(pid)) return session.finish(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The shell and the program it started.
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    for (pid_t child = 0; children >> child;) ::kill(child, SIGKILL);
    ::kill(pid, SIGKILL);
    session.finish(pid);
    return -1;
}

// Another program's hold on the store file, as long as this object lives or until release().
class StoreHold {
public:
    explicit StoreHold(const std::string& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        held_ = sqlite3_exec(db_,
                             "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE kv SET value = value WHERE key = "
                             "'userSelectdWayIndex'",
                             nullptr, nullptr, nullptr) == SQLITE_OK;
        EXPECT_TRUE(held_) << sqlite3_errmsg(db_);
    }
    ~StoreHold() { release(); }
    StoreHold(const StoreHold&) = delete;
    StoreHold& operator=(const StoreHold&) = delete;
    bool held() const { return held_; }
    void release() {
        if (db_ != nullptr) {
            sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
        }
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// The lines the settings store wrote to the error stream.
size_t settingsLines(const std::string& err) {
    size_t n = 0;
    for (size_t at = err.find("settings: "); at != std::string::npos; at = err.find("settings: ", at + 1)) ++n;
    return n;
}

int speedOf(const Json& settings) { return static_cast<int>(settings[GameSetting::userSelectdSpeedIndex.name].num); }

}  // namespace

// The store file held locked by another program past the wait at start: one line, the run goes on
// with defaults, and a choice made meanwhile is used at once and written to the file once the
// lock goes, by the frames that follow or at the latest going to the background.
TEST(SettingsStoreRun, ChangesWhileTheStoreIsLockedAtStartAreWrittenOnceTheLockGoes) {
    ASSERT_TRUE(tavrelrun::binaryAvailable()) << "no tavrel program at " << tavrelrun::binaryPath();
    struct Case {
        const char* name;
        const char* afterRelease;  // what the script does once the lock may have gone
    };
    // Frames: many, so that the lock has gone during them. Background: the next line, with no
    // frame in between (and back, so that the last wait runs frames as long as the first).
    const Case cases[] = {{"frames", "wait 20\n"}, {"background", "background\nforeground\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        session.seedSettings([] {
            GameSetting::set(GameSetting::userSelectdWayIndex, 2);
            GameSetting::set(GameSetting::userSelectdSpeedIndex, 4);
        });
        const std::string file = session.dataDir() + "/settings.sqlite";
        StoreHold hold(file);
        ASSERT_TRUE(hold.held());
        const pid_t pid =
            session.start(tavrelrun::openWait() + tap(kOptionX[2], kSpeedY) + "settings " + session.out("during.json") +
                              "\n" + c.afterRelease + "tree " + session.out("after.json") + "\nwait 20\ntree " +
                              session.out("end.json") + "\n",
                          kW, kH);
        ASSERT_GT(pid, 0);
        const bool during = tavrelrun::waitForFile(session.out("during.json"));
        hold.release();
        ASSERT_TRUE(during);
        // The file as it is while the program runs its last wait (its end writes the store too).
        ASSERT_TRUE(tavrelrun::waitForFile(session.out("after.json")));
        const int speedOnDisk = storedInt(file, GameSetting::userSelectdSpeedIndex.name);
        EXPECT_FALSE(std::filesystem::exists(session.out("end.json")));
        ASSERT_EQ(finishWithin(session, pid, 60), 0) << session.errors();
        EXPECT_EQ(speedOf(session.json("during.json")), 3) << "the choice is used at once";
        EXPECT_EQ(speedOnDisk, 3) << "written once the lock went";
        EXPECT_EQ(storedInt(file, GameSetting::userSelectdWayIndex.name), 2) << "the rest of the file is as it was";
        EXPECT_EQ(settingsLines(session.errors()), 1u) << session.errors();
        EXPECT_NE(session.errors().find("locked"), std::string::npos) << session.errors();
        EXPECT_EQ(tavrelrun::filesSetAside(session.dataDir()), 0u);
    }
}

// A store file that is a FIFO: the program does not wait on it, says so in one line naming it,
// and runs with the choices of this run; the FIFO is left as it is.
TEST(SettingsStoreRun, StoreFileThatIsAFifoIsRefusedAndTheRunGoesOn) {
    ASSERT_TRUE(tavrelrun::binaryAvailable()) << "no tavrel program at " << tavrelrun::binaryPath();
    Session session;
    const std::string file = session.dataDir() + "/settings.sqlite";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    const pid_t pid = session.start(
        tavrelrun::openWait() + tap(kOptionX[2], kSpeedY) + "settings " + session.out("settings.json") + "\n", kW, kH);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(finishWithin(session, pid, 60), 0) << "the program waited on the FIFO; " << session.errors();
    EXPECT_EQ(speedOf(session.json("settings.json")), 3);
    EXPECT_EQ(settingsLines(session.errors()), 1u) << session.errors();
    EXPECT_NE(session.errors().find(file), std::string::npos) << session.errors();
    struct stat st;
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
