#pragma once
// Runs the tavrel program headless with a script, the way a user would drive the app, and reads
// back what the run left: node trees, stored settings, the event log and the saved-text database.
// Used by the display and saved-text screen tests.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/DatabaseLock.h"
#include "tests/support/TestEngine.h"
#include "tests/host/JsonLite.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/storage/SettingsStore.h"

namespace tavrelrun {

using jsonlite::Json;

#ifdef TAVREL_BIN
inline std::string binaryPath() { return TAVREL_BIN; }
#else
inline std::string binaryPath() { return std::string(TAVREL_BINARY_DIR) + "/tavrel"; }
#endif
// The program is built before the tests that run it; a missing one fails them (never a skip).
inline bool binaryAvailable() { return ::access(binaryPath().c_str(), X_OK) == 0; }

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline Json parseJson(const std::string& text) {
    Json j;
    if (!jsonlite::parse(text, j)) ADD_FAILURE() << "not JSON: " << text.substr(0, 200);
    return j;
}

// ---- Node trees ---------------------------------------------------------------------------------

inline void collect(const Json& node, const std::function<bool(const Json&)>& match, std::vector<const Json*>& out) {
    if (match(node)) out.push_back(&node);
    for (const auto& child : node["children"].items) collect(child, match, out);
}

inline std::vector<const Json*> findAll(const Json& root, const std::function<bool(const Json&)>& match) {
    std::vector<const Json*> out;
    collect(root, match, out);
    return out;
}

// The layer of an app class (e.g. "Game610GameSence"); null when the tree has none.
inline const Json* layerOf(const Json& tree, const std::string& cls) {
    auto found = findAll(tree, [&](const Json& n) { return n["class"].str == cls; });
    return found.empty() ? nullptr : found.front();
}

// Direct children of a node of one kind, in drawing order.
inline std::vector<const Json*> childrenOfKind(const Json& node, const std::string& kind) {
    std::vector<const Json*> out;
    for (const auto& child : node["children"].items)
        if (child["kind"].str == kind) out.push_back(&child);
    return out;
}

struct Box {
    double x = 0, y = 0, w = 0, h = 0;  // window pixels, origin top left
    double cx() const { return x + w / 2; }
    double cy() const { return y + h / 2; }
};

inline Box boxOf(const Json& node) {
    const Json& b = node["box"];
    return {b["x"].num, b["y"].num, b["w"].num, b["h"].num};
}

// The node of a kind below `root` whose box centre is nearest to the window point (x, y); null
// when none lies within `tolerance` pixels.
inline const Json* nodeNear(const Json& root, const std::string& kind, double x, double y, double tolerance = 8) {
    const Json* best = nullptr;
    double bestDistance = tolerance;
    for (const Json* n : findAll(root, [&](const Json& j) { return j["kind"].str == kind; })) {
        Box b = boxOf(*n);
        double d = std::hypot(b.cx() - x, b.cy() - y);
        if (d <= bestDistance) {
            bestDistance = d;
            best = n;
        }
    }
    return best;
}

// ---- Runs ---------------------------------------------------------------------------------------

struct Event {
    double t = 0;
    std::string event;
    Json fields;
};

// One scratch directory per fixture: the data directory of the app (kept across runs, so a second
// run sees what the first stored) and the files that the scripts write.
class Session {
public:
    Session() {
        char templ[] = "/tmp/tavrel-screen-XXXXXX";
        if (::mkdtemp(templ) != nullptr) root_ = templ;
        std::filesystem::create_directories(dataDir());
    }
    ~Session() {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::string dataDir() const { return dataDir_.empty() ? root_ + "/data" : dataDir_; }
    // Runs on another data directory from now on (one that several sessions share, say).
    void useDataDir(const std::string& dir) { dataDir_ = dir; }
    const std::string& root() const { return root_; }
    // An output file of the scripts.
    std::string out(const std::string& name) const { return root_ + "/" + name; }

    // Runs the script at the window size, opening `scene` once loading hands over (an empty name:
    // the app's own way, loading then the menu), with further program options. Returns the exit
    // status; the event log of the run is in events().
    int run(const std::string& script, int width, int height, const std::string& scene = "Game610GameSence",
            const std::string& options = "") {
        return finish(start(script, width, height, scene, options));
    }
    // The same in two steps, for a test that acts while the program runs: start() launches it and
    // returns its process id (-1 when it could not be started), finish() waits for it and reads
    // back what it left.
    pid_t start(const std::string& script, int width, int height, const std::string& scene = "Game610GameSence",
                const std::string& options = "") {
        ++runs_;
        const std::string scriptFile = out("script" + std::to_string(runs_) + ".txt");
        logFile_ = out("events" + std::to_string(runs_) + ".jsonl");
        errFile_ = out("stderr" + std::to_string(runs_) + ".txt");
        std::ofstream(scriptFile) << script;
        const std::string cmd = "'" + binaryPath() + "' --headless --size " + std::to_string(width) + "x" +
                                std::to_string(height) + " --data '" + dataDir() + "' --log '" + logFile_ +
                                "' --script '" + scriptFile + "'" + (scene.empty() ? "" : " --scene " + scene) + " " +
                                options + " 2>'" + errFile_ + "'";
        return spawnShell(cmd);
    }
    int finish(pid_t pid) {
        const int status = waitExit(pid);
        stderr_ = readFile(errFile_);
        events_.clear();
        std::istringstream lines(readFile(logFile_));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.empty()) continue;
            Json j = parseJson(line);
            events_.push_back({j["t"].num, j["event"].str, j});
        }
        return status;
    }

    // Runs a shell command line in a process of its own; its id, or -1.
    static pid_t spawnShell(const std::string& cmd) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return pid;
    }
    // The exit status of a process started by spawnShell; -1 when it did not exit by itself.
    static int waitExit(pid_t pid) {
        int raw = 0;
        if (pid < 0 || ::waitpid(pid, &raw, 0) != pid) return -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    const std::vector<Event>& events() const { return events_; }
    const std::string& errors() const { return stderr_; }

    // Times of the events of one kind whose field equals value (e.g. "scene", "class", "MenuSence").
    std::vector<double> times(const std::string& event, const std::string& field, const std::string& value) const {
        std::vector<double> out;
        for (const auto& e : events_)
            if (e.event == event && e.fields[field].str == value) out.push_back(e.t);
        return out;
    }
    std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (const auto& e : events_)
            if (e.event == "scene") out.push_back(e.fields["class"].str);
        return out;
    }
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (const auto& e : events_)
            if (e.event == "sound") out.push_back(e.fields["file"].str);
        return out;
    }

    Json json(const std::string& name) const { return parseJson(readFile(out(name))); }

    // The saved texts, newest first: (id, text).
    std::vector<std::pair<int, std::string>> savedTexts() const {
        std::vector<std::pair<int, std::string>> rows;
        sqlite3* db = nullptr;
        const std::string file = dataDir() + "/user_record.db3";
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "select id, d_content from t_topic_game610 order by id desc", -1, &st,
                                   nullptr) == SQLITE_OK) {
                while (sqlite3_step(st) == SQLITE_ROW) {
                    const unsigned char* text = sqlite3_column_text(st, 1);
                    rows.emplace_back(sqlite3_column_int(st, 0), text ? reinterpret_cast<const char*>(text) : "");
                }
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return rows;
    }

    // Stores settings into the data directory's store, as an earlier run would have left them:
    // `write` runs in an engine of its own on that directory (e.g. GameSetting::set calls).
    void seedSettings(const std::function<void()>& write) const {
        testsupport::TestEngine engine(testsupport::testEngineConfig(dataDir()));
        write();
    }

    // Fills the database with texts, oldest first (ids 1, 2, ...), as earlier saves would have.
    void seedTexts(const std::vector<std::string>& texts) const {
        sqlite3* db = nullptr;
        const std::string file = dataDir() + "/user_record.db3";
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "create table  t_topic_game610(id integer primary key autoincrement,d_content text)", nullptr,
                     nullptr, nullptr);
        for (const auto& t : texts) {
            sqlite3_stmt* st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, "insert into t_topic_game610(d_content) values(?)", -1, &st, nullptr),
                      SQLITE_OK);
            sqlite3_bind_text(st, 1, t.c_str(), -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }

    // Fills the database with `count` texts "text 1" ... (ids 1, 2, ...) in one statement.
    void seedNumberedTexts(int count) const {
        sqlite3* db = nullptr;
        const std::string file = dataDir() + "/user_record.db3";
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        const std::string sql =
            "create table  t_topic_game610(id integer primary key autoincrement,d_content text);"
            "insert into t_topic_game610(d_content) with recursive n(i) as (select 1 union all select i + 1 from n "
            "where i < " +
            std::to_string(count) + ") select 'text ' || i from n;";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

private:
    std::string root_;
    int runs_ = 0;
    std::string dataDir_;
    std::string logFile_;
    std::string errFile_;
    std::vector<Event> events_;
    std::string stderr_;
};

// Waits (at most 20 s) until a running program has written a file of its script.
inline bool waitForFile(const std::string& path) {
    for (int i = 0; i < 4000; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Files set aside as damaged in a data folder.
inline size_t filesSetAside(const std::string& dir) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        n += entry.path().filename().string().find(".damaged-") != std::string::npos ? 1 : 0;
    return n;
}

using testsupport::DatabaseLock;

// The first line of every script: long enough for the loading screen to hand over and the
// screen under test to open (the runs check the open time in the event log where it matters).
constexpr double kOpenSeconds = 3.0;
inline std::string openWait() { return "wait 3\n"; }

// A point of the 800 x 480 design space as a window pixel for the script (origin top left).
inline std::string at(double fx, double fy, int width, int height) {
    std::ostringstream s;
    s << fx * width << " " << (1.0 - fy) * height;
    return s.str();
}

// Where the scrolling text screen's controls sit (fractions of the 800 x 480 design space).
namespace scrollpanel {
constexpr double kWayY = 0.80, kSizeY = 0.68, kSpeedY = 0.56, kFontColorY = 0.44, kBgColorY = 0.32, kTextY = 0.20,
                 kBottomY = 0.08;
constexpr double kOptionX[4] = {0.22, 0.35, 0.48, 0.61};
inline double colorX(int i) { return (5.0 * i + 14.0) / 100.0; }
constexpr double kEditX = 0.43, kSaveX = 0.77, kListX = 0.90, kBackX = 0.30, kSubmitX = 0.70;
}  // namespace scrollpanel

}  // namespace tavrelrun
