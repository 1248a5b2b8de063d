// The one log: a level and a tag on every line, the default backend's lines on stderr, a sink that
// receives every line instead, lines too long for the phone's log cut with a mark, and the
// engine's own warnings with their level and tag.
#include "tests/support/TestEngine.h"
#include "stage/base/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stage/base/Utf8.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/AppConfig.h"
#include "stage/platform/storage/TextTable.h"

using stage::LogLevel;

namespace {

struct Line {
    LogLevel level;
    std::string tag, text;
};

// Collects the lines given to the sink while it lives; the default backend is back afterwards.
class Collect {
public:
    // The sink keeps a pointer to this object, so the object must stay alive for as long as the
    // sink is set. There is one sink at a time: a second Collect made while this one lives would
    // take its lines, and whichever is destroyed first would remove the sink for both.
    Collect() {
        stage::setLogSink([this](LogLevel level, const char* tag, const std::string& text) {
            // A sink is called on the thread that logs, so the list needs its own lock against a
            // reader in lines().
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back({level, tag, text});
        });
    }
    // An empty function puts the default backend back. Without it the next log call would write
    // into a destroyed list.
    ~Collect() { stage::setLogSink({}); }
    // Hands out a copy made under the lock, so a test can keep the lines after the Collect has
    // gone out of scope.
    std::vector<Line> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<Line> lines_;
};

struct LevelCase {
    LogLevel level;
    void (*log)(const char* tag, const char* format, ...);
    const char* line;  // on stderr
};

// The expected text is what the format "%d of %s" with 7 and "9" gives, led by the level's letter
// and the tag. The sink test compares its first four lines with this table by index, so it must
// log them in this order.
const LevelCase kLevels[] = {
    {LogLevel::Debug, stage::logDebug, "D/tag: 7 of 9\n"},
    {LogLevel::Info, stage::logInfo, "I/tag: 7 of 9\n"},
    {LogLevel::Warning, stage::logWarning, "W/tag: 7 of 9\n"},
    {LogLevel::Error, stage::logError, "E/tag: 7 of 9\n"},
};

TEST(Log, EachLevelIsOneLineOnStderrWithItsLetterAndTag) {
    for (const LevelCase& c : kLevels) {
        // Each capture must be closed by GetCapturedStderr before the next one starts, since gtest
        // holds one stderr capture at a time.
        testing::internal::CaptureStderr();
        c.log("tag", "%d of %s", 7, "9");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
    // A null tag and an empty one both come out as "-", so the part before the colon is never
    // blank.
    testing::internal::CaptureStderr();
    stage::logWarning(nullptr, "no tag");
    stage::logWarning("", "empty tag");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "W/-: no tag\nW/-: empty tag\n");
}

TEST(Log, ASinkReceivesEveryLineInsteadOfStderr) {
    testing::internal::CaptureStderr();
    std::vector<Line> got;
    {
        // The inner scope ends the sink before the "after" line is logged, which has to reach
        // stderr again.
        Collect sink;
        for (const LevelCase& c : kLevels) c.log("tag", "%d of %s", 7, "9");
        stage::logWarning("settings", "%s", "the store");
        got = sink.lines();
    }
    stage::logInfo("after", "back on stderr");
    // The capture has been open since before the sink was set, so finding this one line alone also
    // proves that none of the five sunk lines leaked to stderr.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "I/after: back on stderr\n");
    // Four levels plus the "settings" line. This is an ASSERT because the checks below index into
    // the list.
    ASSERT_EQ(got.size(), 5u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].level, kLevels[i].level) << i;
        EXPECT_EQ(got[i].tag, "tag");
        EXPECT_EQ(got[i].text, "7 of 9");  // no line break: the sink's own backend adds what it needs
    }
    EXPECT_EQ(got[4].level, LogLevel::Warning);
    EXPECT_EQ(got[4].tag, "settings");
    EXPECT_EQ(got[4].text, "the store");
}

TEST(Log, ASinkMayDeclineALineToTheDefaultBackendAndMayLogItself) {
    testing::internal::CaptureStderr();
    int calls = 0;
    // A sink has three choices here: pass the line on with logToDefault, swallow it, or log a line
    // of its own. A line logged from inside the sink goes to the default backend, as coming back
    // into the sink would recurse for a tag it reacts to.
    stage::setLogSink([&calls](LogLevel level, const char* tag, const std::string& text) {
        ++calls;
        if (std::string(tag) == "declined") stage::logToDefault(level, tag, text);
        if (std::string(tag) == "loud") stage::logError("sink", "said while taking \"%s\"", text.c_str());
    });
    stage::logInfo("declined", "one");
    stage::logInfo("taken", "two");
    stage::logWarning("loud", "three");
    // The sink refers to the local counter, so it has to be removed before the test returns.
    stage::setLogSink({});
    // "taken" is missing because the sink kept it, and "loud" shows up only through the sink's own
    // error line.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "I/declined: one\nE/sink: said while taking \"three\"\n");
    EXPECT_EQ(calls, 3);  // the sink's own line did not come back into it
}

TEST(Log, ALongLineIsCutBetweenCharactersWithAMark) {
    struct Case {
        std::string text;
        bool cut;
    };
    // These characters take three bytes each in UTF-8, so a cut at a plain byte count could land
    // inside one.
    std::string chinese;
    while (chinese.size() < 3 * stage::kLogLineMax) chinese += "你好";
    // The limit is inclusive: a text of exactly kLogLineMax bytes stays as it is, and one byte
    // more is cut.
    const Case cases[] = {
        {std::string(stage::kLogLineMax, 'a'), false},
        {std::string(stage::kLogLineMax + 1, 'a'), true},
        {std::string(100000, 'b'), true},
        {chinese, true},
    };
    for (const Case& c : cases) {
        std::vector<Line> got;
        {
            Collect sink;
            stage::logWarning("long", "%s", c.text.c_str());
            got = sink.lines();
        }
        ASSERT_EQ(got.size(), 1u);
        const std::string& text = got[0].text;
        if (!c.cut) {
            EXPECT_EQ(text, c.text);
            continue;
        }
        // The mark ends with the size of the uncut text in bytes, so the 100000-byte case ends in
        // "100000 bytes]".
        const std::string mark = stage::kLogCutMark + std::to_string(c.text.size()) + " bytes]";
        // The mark counts towards the limit, so the kept text gives up room for it.
        EXPECT_LE(text.size(), stage::kLogLineMax);
        // A UTF-8 character has at most four bytes, so stepping back to a character boundary loses
        // at most three. A result shorter than that would have thrown away text that fits.
        EXPECT_GT(text.size(), stage::kLogLineMax - 4) << "as much of the text as fits";
        ASSERT_GE(text.size(), mark.size());
        EXPECT_EQ(text.substr(text.size() - mark.size()), mark);
        const std::string kept = text.substr(0, text.size() - mark.size());
        EXPECT_EQ(c.text.compare(0, kept.size(), kept), 0) << "the line's beginning";
        // Repair leaves well-formed text unchanged, so a difference here would mean the cut split
        // a character.
        EXPECT_EQ(stage::utf8Repair(kept), kept) << "no half character";
    }
    // The default backend writes the cut line whole, mark and all.
    testing::internal::CaptureStderr();
    stage::logError("long", "%s", std::string(10000, 'c').c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, which makes this a test of
    // the prefix.
    EXPECT_EQ(err.rfind("E/long: ccc", 0), 0u);
    EXPECT_NE(err.find(std::string(stage::kLogCutMark) + "10000 bytes]\n"), std::string::npos) << err.size();
}

// Four threads log while the sink is changed again and again: each line reaches one of the sinks
// once, whole, and each thread's lines come in their order.
TEST(Log, LinesOfManyThreadsArriveWholeWhileTheSinkChanges) {
    constexpr int kThreads = 4, kEach = 300;
    std::mutex mutex;
    std::vector<Line> got;
    // Both sinks append to the same list under the same mutex, so the order of arrival survives a
    // change of sink. The name added at the end shows which sink took the line.
    auto sinkNamed = [&](const char* name) {
        return [&mutex, &got, name](LogLevel level, const char* tag, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            got.push_back({level, tag, text + " via " + name});
        };
    };
    testing::internal::CaptureStderr();
    stage::setLogSink(sinkNamed("a"));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) stage::logInfo("worker", "thread %d line %d", t, i);
        });
    // Sink "a" is already set, so the swaps start with "b" and alternate while the workers are
    // still logging.
    for (int swap = 0; swap < 200; ++swap) stage::setLogSink(sinkNamed(swap % 2 ? "a" : "b"));
    // The workers must finish before the sink is removed, or their last lines would go to stderr.
    // After the join the list can also be read without the mutex.
    for (auto& th : threads) th.join();
    stage::setLogSink({});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // 4 x 300 = 1200 lines. Together with the per-thread counters below, this rules out both a
    // lost line and a doubled one.
    ASSERT_EQ(got.size(), size_t(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const Line& l : got) {
        int t = -1, i = -1;
        char via = 0;
        // All three fields are read only if the text arrived whole, up to the sink's name at its
        // end.
        ASSERT_EQ(std::sscanf(l.text.c_str(), "thread %d line %d via %c", &t, &i, &via), 3) << l.text;
        EXPECT_TRUE(via == 'a' || via == 'b') << l.text;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[size_t(t)]++) << "each thread's lines in its order";
    }
}

// What the engine reports that it could not use, as warnings under the part's tag.
TEST(Log, TheEngineWarnsUnderItsTags) {
    testsupport::TestEngine engine_;
    // Nothing creates this path, and the first two cases depend on it not existing.
    const std::string missing = (std::filesystem::temp_directory_path() / "tavrel-log-test-missing").string();
    struct Case {
        const char* tag;
        void (*act)(const std::string& path);
        const char* says;
    };
    // The lambdas capture nothing, so they convert to plain function pointers. The last one
    // ignores the path and passes a directory, which exists but is not a regular file.
    const Case cases[] = {
        {"configuration", [](const std::string& p) { stage::TextTable::instance().loadConfigFile(p); },
         " not found; the text table is empty"},
        {"config", [](const std::string& p) { stage::AppConfig::instance().load(p); },
         " not found; using built-in values"},
        {"http",
         [](const std::string&) {
             stage::HttpClient::instance().setCABundle(std::filesystem::temp_directory_path().string());
         },
         " is not a regular file; HTTPS requests will fail"},
    };
    for (const Case& c : cases) {
        std::vector<Line> got;
        {
            Collect sink;
            c.act(missing);
            got = sink.lines();
        }
        // One warning per failed load: a second line about the same failure would break this.
        ASSERT_EQ(got.size(), 1u) << c.tag;
        EXPECT_EQ(got[0].level, LogLevel::Warning) << c.tag;
        EXPECT_EQ(got[0].tag, c.tag);
        EXPECT_NE(got[0].text.find(c.says), std::string::npos) << got[0].text;
    }
    // These instances are shared by the whole process, so the test clears them rather than leave
    // its state to later tests.
    stage::TextTable::instance().clear();
    stage::AppConfig::instance().clear();
    stage::HttpClient::instance().setCABundle("");
}

}  // namespace
