// The scripted runner, run in-process with the probe scenes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/host/HostTestScenes.h"
#include "tests/host/HostTestUtil.h"
#include "host/common/HeadlessRunner.h"

using hosttest::Probe;
using hosttest::readFile;
using hosttest::runHeadless;
using hosttest::TempDir;
using jsonlite::Json;

namespace {

// The data directory lies inside the given TempDir, so two runs that pass the same one share a
// store; DataDirectoryKeepsTheStoreBetweenRuns relies on this.
host::HostOptions optionsIn(const TempDir& dir, stage::Size size = stage::Size()) {
    host::HostOptions o;
    o.headless = true;
    o.size = size;
    o.dataDir = dir.file("data");
    o.dataDirGiven = true;
    return o;
}

// A parse failure is recorded with the text, yet the caller goes on with whatever j holds, because
// ASSERT cannot be used in a function that returns a value.
Json parseFile(const std::string& path) {
    Json j;
    std::string text = readFile(path);
    EXPECT_TRUE(jsonlite::parse(text, j)) << path << ":\n" << text;
    return j;
}

// Probe scene is up after the loading stand-in handed over (0.1 s) and one more frame.
const char* kSettle = "wait 0.2\n";

// Must equal the limit of 65536 bytes named in the runner's message, because the script test
// writes a line just one byte longer.
constexpr size_t kMaxLineForTest = 64 * 1024;

}  // namespace

struct TapCase {
    stage::Size size;  // zero: the runner's default 800 x 480
    float height;
};

class HeadlessTap : public ::testing::TestWithParam<TapCase> {};

// Both taps use x 200, so only the direction of y decides which one hits. In a 480 high window the
// first is at 100 and the second at 380 from the top; a runner that failed to flip y would swap
// them.
TEST_P(HeadlessTap, ReachesTheButtonAtTheWindowPixelAndFlipsY) {
    TempDir dir;
    float h = GetParam().height;
    std::string script = std::string(kSettle) +
                         // on the button, counted from the top of the window
                         "tap 200 " + std::to_string(int(hosttest::kButtonFromTop)) + "\n" + "wait 0.1\n" +
                         // the same pixel counted from the bottom misses it
                         "tap 200 " + std::to_string(int(h - hosttest::kButtonFromTop)) + "\n";
    std::string err;
    ASSERT_EQ(runHeadless(script, optionsIn(dir, GetParam().size), &err), 0) << err;
    const Probe& p = Probe::get();
    EXPECT_EQ(p.buttonEnded, 1);
    ASSERT_GE(p.buttonEvents.size(), 2u);
    EXPECT_EQ(p.buttonEvents.front(), 0);  // began
    EXPECT_EQ(p.buttonEvents.back(), 2);   // ended
    // The miss went to the layer's listener, at scene y = 100 (origin bottom left).
    ASSERT_EQ(p.began.size(), 1u);
    EXPECT_FLOAT_EQ(p.began[0].x, 200);
    // h - 100 from the top is h - (h - 100) = 100 from the bottom, whatever the window height.
    EXPECT_FLOAT_EQ(p.began[0].y, hosttest::kButtonFromTop);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HeadlessTap,
                         ::testing::Values(TapCase{stage::Size(), 480}, TapCase{stage::Size(1000, 600), 600},
                                           TapCase{stage::Size(640, 1136), 1136}));

TEST(HeadlessInput, SwipeReachesTheLayerAsOneMovePerFrame) {
    TempDir dir;
    std::string err;
    ASSERT_EQ(runHeadless(std::string(kSettle) + "swipe 100 300 300 320 0.25\n", optionsIn(dir), &err), 0) << err;
    const Probe& p = Probe::get();
    ASSERT_EQ(p.began.size(), 1u);
    EXPECT_FLOAT_EQ(p.began[0].x, 100);
    EXPECT_FLOAT_EQ(p.began[0].y, 480 - 300);
    ASSERT_EQ(p.moved.size(), 10u);  // 0.25 s at 40 frames a second
    for (size_t i = 1; i < p.moved.size(); ++i) EXPECT_GT(p.moved[i].x, p.moved[i - 1].x);
    // The last move already lies on the end point, so the release adds no further jump in x.
    EXPECT_FLOAT_EQ(p.moved.back().x, 300);
    EXPECT_FLOAT_EQ(p.moved.back().y, 480 - 320);
    ASSERT_EQ(p.ended.size(), 1u);
    EXPECT_FLOAT_EQ(p.ended[0].x, 300);
}

TEST(HeadlessInput, TypingFillsTheEditBoxOneCodePointAtATime) {
    TempDir dir;
    std::string err;
    // The tap opens the edit box for typing. The erase takes away just the line break, so the é
    // lands right behind "#1"; removing more than one code point would show in the text.
    std::string script = std::string(kSettle) + "tap 500 100\n" +
                         "type Hi 你好 #1\\n\n"  // '#' is text here, "\n" a line break
                         "erase 1\n"
                         "type é\n"
                         "tree " +
                         dir.file("tree.json") + "\n";
    ASSERT_EQ(runHeadless(script, optionsIn(dir), &err), 0) << err;
    EXPECT_EQ(Probe::get().editText, "Hi 你好 #1é");
    Json tree = parseFile(dir.file("tree.json"));
    const Json* box = hosttest::findTag(tree, 8);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ((*box)["kind"].str, "edit_box");
    EXPECT_EQ((*box)["text"].str, "Hi 你好 #1é");
    EXPECT_EQ((*box)["placeholder"].str, "say \"hi\"");
}

TEST(HeadlessInput, TypingWithNoEditBoxBeingEditedGoesNowhere) {
    TempDir dir;
    std::string err;
    ASSERT_EQ(runHeadless(std::string(kSettle) + "type lost\nerase 3\nreturn\n", optionsIn(dir), &err), 0) << err;
    EXPECT_EQ(Probe::get().editText, "");
}

TEST(HeadlessInput, KeysReachTheKeyListener) {
    TempDir dir;
    std::string err;
    ASSERT_EQ(runHeadless(std::string(kSettle) + "key back\nkey 124\nkey enter\n", optionsIn(dir), &err), 0) << err;
    // Named keys arrive as the codes 6 and 35, and a plain number such as 124 passes through
    // unchanged.
    EXPECT_EQ(Probe::get().keysReleased, (std::vector<int>{6, 124, 35}));
}

// In the background no touch, key or typing reaches the app; back in the foreground they do.
TEST(HeadlessInput, NothingReachesTheAppInTheBackground) {
    TempDir dir;
    std::string err;
    const std::string button = "200 " + std::to_string(int(hosttest::kButtonFromTop));
    // The edit box is opened and given an "a" before the background, then gets a "b" afterwards
    // without a new tap. The result "ab" shows both that input in between was dropped, not queued,
    // and that the box stayed open.
    std::string script = std::string(kSettle) + "tap 500 100\ntype a\nbackground\n" + "key back\ntap " + button +
                         "\ntap 300 300\nswipe 100 300 300 320 0.1\ntype lost\nerase 1\nreturn\nkey 124\n"
                         "foreground\ntype b\nkey enter\n";
    ASSERT_EQ(runHeadless(script, optionsIn(dir), &err), 0) << err;
    const Probe& p = Probe::get();
    EXPECT_EQ(p.editText, "ab");
    EXPECT_EQ(p.editReturns, 0);
    EXPECT_EQ(p.keysReleased, (std::vector<int>{35}));
    EXPECT_EQ(p.buttonEnded, 0);
    EXPECT_TRUE(p.began.empty());
    EXPECT_TRUE(p.moved.empty());
}

// A shot right after typing shows the typed text: every line before it, not the last frame.
TEST(HeadlessOutput, ShotAndTreeShowTheStateAfterEveryLineBeforeThem) {
    TempDir dir;
    std::string err;
    // No frame is asked for between typing or erasing and the shots b and c, so these must show
    // the new state by themselves. Shot d repeats the typing and runs one frame first, for
    // comparison with b.
    std::string script = std::string(kSettle) + "tap 500 100\nwait 0.1\nshot " + dir.file("a.png") +
                         "\ntype WWWW\nshot " + dir.file("b.png") + "\ntree " + dir.file("b.json") +
                         "\nerase 4\nshot " + dir.file("c.png") + "\ntype WWWW\nframes 1\nshot " + dir.file("d.png") +
                         "\n";
    ASSERT_EQ(runHeadless(script, optionsIn(dir), &err), 0) << err;
    const std::string a = readFile(dir.file("a.png")), b = readFile(dir.file("b.png")), c = readFile(dir.file("c.png")),
                      d = readFile(dir.file("d.png"));
    // Two empty reads would compare equal, so a must hold something before the equalities below
    // count for anything.
    ASSERT_FALSE(a.empty());
    EXPECT_NE(b, a);
    // Erasing the four letters must bring back the picture from before the typing, exactly to the
    // byte.
    EXPECT_EQ(c, a);
    EXPECT_EQ(d, b);  // the frame run after the input draws what the shot before it showed
    const Json tree = parseFile(dir.file("b.json"));
    const Json* box = hosttest::findTag(tree, 8);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ((*box)["text"].str, "WWWW");
}

TEST(HeadlessTime, BackgroundStopsActionsAndForegroundResumesThem) {
    TempDir dir;
    hosttest::ProbeApp app;
    std::string err;
    // The background command is sent twice, followed by one virtual second. Had time run on for
    // the actions, the mover would be 200 px further in b.json.
    std::string script = std::string(kSettle) + "tree " + dir.file("a.json") +
                         "\nbackground\nbackground\nwait 1\ntree " + dir.file("b.json") +
                         "\nforeground\nwait 0.25\ntree " + dir.file("c.json") + "\n";
    ASSERT_EQ(runHeadless(script, optionsIn(dir), &err, &app), 0) << err;
    EXPECT_EQ(app.backgrounds, 1);  // a second background call changes nothing
    EXPECT_EQ(app.foregrounds, 1);
    // Returns -1 when the mover is absent, because ASSERT cannot be used in a lambda that returns
    // a value; for a.json the check a > 0 then fails as well.
    auto moverX = [&](const char* name) {
        Json tree = parseFile(dir.file(name));
        const Json* mover = hosttest::findNode(tree, "name", "mover");
        EXPECT_NE(mover, nullptr);
        return mover ? mover->operator[]("box")["x"].num : -1.0;
    };
    double a = moverX("a.json"), b = moverX("b.json"), c = moverX("c.json");
    EXPECT_GT(a, 0);
    EXPECT_DOUBLE_EQ(b, a);  // a second of background moved nothing
    // 200 px a second: 10 frames of 0.025 s.
    EXPECT_NEAR(c - b, 50.0, 1e-3);
}

TEST(HeadlessOutput, TreeIsTheDocumentedJson) {
    TempDir dir;
    std::string err;
    ASSERT_EQ(runHeadless(std::string(kSettle) + "tree " + dir.file("t.json") + "\n", optionsIn(dir), &err), 0) << err;
    Json tree = parseFile(dir.file("t.json"));
    EXPECT_EQ(tree["kind"].str, "scene");
    // A class is written for the app's own layer but not for the plain scene and button, as the
    // checks further down show.
    EXPECT_FALSE(tree.has("class"));
    for (const char* key : {"tag", "name", "visible", "color", "opacity", "rotation", "z", "box", "children"})
        EXPECT_TRUE(tree.has(key)) << key;
    EXPECT_EQ(tree["box"]["w"].num, 800);
    EXPECT_EQ(tree["box"]["h"].num, 480);
    ASSERT_EQ(tree["children"].items.size(), 1u);
    const Json& layer = tree["children"][0];
    EXPECT_EQ(layer["kind"].str, "layer");
    EXPECT_EQ(layer["class"].str, "HostProbeSence");

    const Json* button = hosttest::findTag(tree, 7);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ((*button)["kind"].str, "button");
    EXPECT_TRUE((*button)["enabled"].b);
    EXPECT_EQ((*button)["text"].str, "go");
    EXPECT_EQ((*button)["picture"].str, "btn_exit.png");
    // Centre (200, 100 from the top), 120 x 60.
    EXPECT_EQ((*button)["box"]["x"].num, 140);
    // Boxes are given by their top left corner, with y counted downwards: 200 - 120 / 2 = 140 and
    // 100 - 60 / 2 = 70.
    EXPECT_EQ((*button)["box"]["y"].num, 70);
    EXPECT_EQ((*button)["box"]["w"].num, 120);
    EXPECT_EQ((*button)["box"]["h"].num, 60);
    EXPECT_FALSE(button->has("class"));

    const Json* caption = hosttest::findNode(tree, "name", "caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ((*caption)["kind"].str, "label");
    EXPECT_EQ((*caption)["text"].str, "caption\ttab");
    ASSERT_EQ((*caption)["color"].items.size(), 3u);
    EXPECT_EQ((*caption)["color"][0].num, 10);
    EXPECT_EQ((*caption)["color"][1].num, 20);
    EXPECT_EQ((*caption)["color"][2].num, 30);
    EXPECT_EQ((*caption)["opacity"].num, 128);
    EXPECT_EQ((*caption)["rotation"].num, 90);
    EXPECT_EQ((*caption)["z"].num, 3);
    // Children in drawing order: the caption (z 3) comes last.
    EXPECT_EQ(layer["children"].items.back()["name"].str, "caption");

    const Json* mover = hosttest::findNode(tree, "name", "mover");
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ((*mover)["kind"].str, "node");
    EXPECT_FALSE(mover->has("enabled"));
    EXPECT_FALSE(mover->has("text"));
    // 10 x 10 at y = 100 from the bottom: its top edge is 480 - 110 from the top.
    EXPECT_EQ((*mover)["box"]["y"].num, 370);
}

TEST(HeadlessOutput, SettingsAreEveryStoredKeyTyped) {
    TempDir dir;
    std::string err;
    // The first settings command runs before any wait, so the probe scene has stored nothing yet;
    // the second runs after it has.
    ASSERT_EQ(runHeadless(std::string("settings ") + dir.file("fresh.json") + "\n" + kSettle + "settings " +
                              dir.file("s.json") + "\n",
                          optionsIn(dir), &err),
              0)
        << err;
    Json fresh = parseFile(dir.file("fresh.json"));
    EXPECT_EQ(fresh.type, Json::Type::OBJECT);
    EXPECT_TRUE(fresh.members.empty());  // an empty data directory is a fresh install

    Json s = parseFile(dir.file("s.json"));
    // The type is checked before the value, so that a number stored as the text "42" does not
    // pass.
    ASSERT_EQ(s["probeInt"].type, Json::Type::NUMBER);
    EXPECT_EQ(s["probeInt"].num, 42);
    ASSERT_EQ(s["probeBool"].type, Json::Type::BOOL);
    EXPECT_TRUE(s["probeBool"].b);
    ASSERT_EQ(s["probeText"].type, Json::Type::STRING);
    EXPECT_EQ(s["probeText"].str, "a \"quoted\"\\ line\nand 中文");
}

TEST(HeadlessRun, DataDirectoryKeepsTheStoreBetweenRuns) {
    TempDir dir;
    std::string err;
    ASSERT_EQ(runHeadless(kSettle, optionsIn(dir), &err), 0) << err;
    // This run reads the store in its first line, before the probe scene can write again, so the
    // 42 must come from the run before.
    ASSERT_EQ(runHeadless("settings " + dir.file("again.json") + "\n", optionsIn(dir), &err), 0) << err;
    EXPECT_EQ(parseFile(dir.file("again.json"))["probeInt"].num, 42);
}

TEST(HeadlessRun, WithoutDataDirectoryUsesAFreshTemporaryOne) {
    TempDir dir;
    // optionsIn is not used, as it would set a data directory. Both runs get the same options, yet
    // the second finds nothing of what the first stored.
    host::HostOptions o;
    o.headless = true;
    std::string err;
    ASSERT_EQ(runHeadless(std::string(kSettle), o, &err), 0) << err;
    ASSERT_EQ(runHeadless("settings " + dir.file("s.json") + "\n", o, &err), 0) << err;
    EXPECT_TRUE(parseFile(dir.file("s.json")).members.empty());
}

TEST(HeadlessRun, SceneOptionReplacesWhatTheLoadingSceneHandsOverTo) {
    TempDir dir;
    host::HostOptions o = optionsIn(dir);
    o.sceneName = "HostOtherSence";
    o.logFile = dir.file("log.jsonl");
    std::string err;
    ASSERT_EQ(runHeadless("wait 0.3\ntree " + dir.file("t.json") + "\n", o, &err), 0) << err;
    // The log holds one JSON object per line, and the scene events, in order, give the route.
    // HostProbeSence still appears between the two others, so the option takes effect after the
    // loading scene's own hand-over and does not skip it.
    std::vector<std::string> classes;
    for (const std::string& line : hosttest::lines(readFile(o.logFile))) {
        Json j;
        ASSERT_TRUE(jsonlite::parse(line, j)) << line;
        if (j["event"].str == "scene") classes.push_back(j["class"].str);
    }
    EXPECT_EQ(classes, (std::vector<std::string>{"HostLoadSence", "HostProbeSence", "HostOtherSence"}));
    EXPECT_EQ(parseFile(dir.file("t.json"))["children"][0]["class"].str, "HostOtherSence");
}

TEST(HeadlessRun, UnknownSceneNameIsAnError) {
    TempDir dir;
    host::HostOptions o = optionsIn(dir);
    o.sceneName = "NoSuchSence";
    std::string err;
    EXPECT_EQ(runHeadless("wait 0.1\n", o, &err), 2);
    EXPECT_NE(err.find("NoSuchSence"), std::string::npos) << err;
}

TEST(HeadlessRun, BadLineStopsTheRunWithItsNumber) {
    TempDir dir;
    std::string err;
    std::string script = "wait 0.1\n\n   # a comment\nbogus 1\ntree " + dir.file("t.json") + "\n";
    EXPECT_EQ(runHeadless(script, optionsIn(dir), &err), 2);
    EXPECT_EQ(err, "line 4: unknown command 'bogus'\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.json")));  // nothing after the bad line ran
}

// Every output that cannot be written (nowhere to put it, or a full disk) ends the run with
// status 1 and a message naming the file, and leaves no file cut short behind.
TEST(HeadlessRun, AnOutputThatCannotBeWrittenIsAnError) {
    TempDir dir;
    const std::string nowhere = dir.file("no/such/dir/out");
    // The first path fails when the file is opened, since its directory does not exist. /dev/full
    // opens normally and fails on writing with a full disk error, so a writer has to check more
    // than the open.
    for (const std::string& file : {nowhere, std::string("/dev/full")}) {
        for (const char* command : {"shot", "tree", "settings", "--shot-on-exit", "--log"}) {
            SCOPED_TRACE(std::string(command) + " " + file);
            host::HostOptions o = optionsIn(dir);
            std::string script = std::string(kSettle);
            const bool onExit = std::string(command) == "--shot-on-exit";
            const bool log = std::string(command) == "--log";
            std::string said = "line 2: cannot write '" + file + "'";
            if (onExit) {
                o.shotOnExit = file;
                said = "tavrel: cannot write '" + file + "'";
            } else if (log) {
                o.logFile = file;
                said = "tavrel: cannot write the event log " + file;
            } else {
                script += std::string(command) + " " + file + "\nwait 0.1\n";
            }
            std::string err;
            EXPECT_EQ(runHeadless(script, o, &err), 1);
            // rfind with position 0 finds the text only at the very start, so this is a prefix
            // test that leaves open what follows.
            EXPECT_EQ(err.rfind(said, 0), 0u) << err;
            EXPECT_EQ(hosttest::lines(err).size(), 1u) << err;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    struct stat st;
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));  // a failed write removes only a plain file it cut short
}

TEST(HeadlessRun, UnusableDataDirectoryIsABadOption) {
    TempDir dir;
    std::ofstream(dir.file("file")) << "x";
    std::filesystem::create_directory(dir.file("locked"));
    const bool root = geteuid() == 0;
    // Root passes over mode bits, not over the immutable flag.
    auto lock = [&](bool on) {
        // Mode 0555 leaves the directory readable but takes no new file, which is enough to stop
        // an ordinary user.
        if (!root) return ::chmod(dir.file("locked").c_str(), on ? 0555 : 0755) == 0;
        int fd = ::open(dir.file("locked").c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        bool ok = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // The old flags are read first and just the one bit is changed, so that others set on the
        // directory stay. With ok false the write is skipped, as flags then holds no real value.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) ::close(fd);
        return ok;
    };
    // Without a working lock the third case would pass a writable directory and fail for the wrong
    // reason, for instance on a file system without the immutable flag.
    ASSERT_TRUE(lock(true)) << "cannot make a directory that takes no file here";
    struct Case {
        std::string dataDir;
        const char* says;
    };
    const Case cases[] = {
        {dir.file("file"), "is not a directory"},
        {dir.file("file/below"), "cannot be made"},
        {dir.file("locked"), "cannot be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataDir);
        host::HostOptions o = optionsIn(dir);
        o.dataDir = c.dataDir;
        std::string err;
        EXPECT_EQ(runHeadless(std::string(kSettle) + "settings " + dir.file("s.json") + "\n", o, &err), 2);
        EXPECT_EQ(err.rfind("tavrel: --data '" + c.dataDir + "' " + c.says, 0), 0u) << err;
        EXPECT_EQ(hosttest::lines(err).size(), 1u) << err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("s.json")));  // the app did not start
    }
    // The loop uses EXPECT, so this line is reached even after a failed case. It matters for root,
    // as an immutable directory cannot be deleted until the flag is gone.
    lock(false);
}

TEST(HeadlessRun, SizeThatCannotBeDrawnIntoIsABadOption) {
    TempDir dir;
    std::string err;
    EXPECT_EQ(runHeadless("wait 0.1\n", optionsIn(dir, stage::Size(100000, 100000)), &err), 2);
    EXPECT_NE(err.find("--size 100000x100000"), std::string::npos) << err;
}

// A script that is a directory, that cannot be opened, or that is one endless line stops at once
// with status 2 and says why.
TEST(HeadlessRun, ScriptThatCannotBeReadOrHasAnEndlessLineIsAnError) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("scripts"));
    std::ofstream(dir.file("long.txt")) << "wait 0.1\n"
                                        << std::string(kMaxLineForTest + 1, 'a') << "\ntree " << dir.file("t.json")
                                        << "\n";
    struct Case {
        std::string script;
        std::string says;
    };
    const Case cases[] = {
        {dir.file("scripts"), "tavrel: cannot read the script '" + dir.file("scripts") + "': it is a directory\n"},
        {dir.file("missing.txt"),
         "tavrel: cannot read the script '" + dir.file("missing.txt") + "': No such file or directory\n"},
        {"/dev/zero", "line 1: longer than 65536 bytes\n"},
        {dir.file("long.txt"), "line 2: longer than 65536 bytes\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        Probe::reset();
        hosttest::ProbeApp app;
        host::HostOptions o = optionsIn(dir);
        o.scriptFile = c.script;
        std::ostringstream err;
        host::HeadlessRunner runner(o);
        EXPECT_EQ(runner.run(
                      [&app]() -> stage::Application* {
                          hosttest::registerScenes();
                          return &app;
                      },
                      err),
                  2);
        EXPECT_EQ(err.str(), c.says);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("t.json")));
}

// What a bad line echoes is quoted, with control bytes escaped, and cut short.
TEST(HeadlessRun, BadLinesEchoQuotedAndShortened) {
    TempDir dir;
    struct Case {
        std::string line;
        std::string says;
    };
    // Control characters are echoed as hex escapes, including the two-byte c2 9b, whereas the
    // printable e4 bd a0 stays as it is. The key literal is split because a hex escape in C++
    // takes in every following hex digit, here the 31. 1e400 is too large for a double and counts
    // as no point at all; 90000000000 is read as a number but lies outside the window.
    const Case cases[] = {
        {"fly\x1b[2J\x07", "line 1: unknown command 'fly\\x1b[2J\\x07'\n"},
        {"frames 'x\\", "line 1: '\\'x\\\\' is not a number of frames\n"},
        {"key \xc2\x9b"
         "31m",
         "line 1: unknown key '\\xc2\\x9b31m'\n"},
        {"wait \xe4\xbd\xa0", "line 1: '\xe4\xbd\xa0' is not a number of seconds (0 to 100000)\n"},
        {std::string(1000, 'z'), "line 1: unknown command '" + std::string(60, 'z') + "'... (1000 bytes)\n"},
        {"tap 1e400 2", "line 1: '1e400 2' is not a point\n"},
        {"tap 90000000000 2", "line 1: point '90000000000 2' lies outside the 800x480 window\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string err;
        EXPECT_EQ(runHeadless(c.line + "\n", optionsIn(dir), &err), 2);
        EXPECT_EQ(err, c.says);
    }
}

TEST(HeadlessRun, ShotWritesThePictureOfTheFrame) {
    TempDir dir;
    std::string err;
    host::HostOptions o = optionsIn(dir, stage::Size(320, 200));
    o.shotOnExit = dir.file("last.png");
    ASSERT_EQ(runHeadless(std::string(kSettle) + "shot " + dir.file("f.png") + "\n", o, &err), 0) << err;
    // Nothing moved after the shot, so the last frame is the same picture.
    EXPECT_EQ(readFile(dir.file("last.png")), readFile(dir.file("f.png")));
    std::string png = readFile(dir.file("f.png"));
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The IHDR chunk: width and height, big-endian, at bytes 16..23.
    auto be32 = [&](size_t at) {
        // Each char goes through uint8_t because char may be signed: the height 200 is the byte
        // c8, which would otherwise widen to ffffffc8 and spoil the upper bytes.
        return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
               (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 320u);
    EXPECT_EQ(be32(20), 200u);
}

TEST(HeadlessRun, FramesAndWaitAdvanceVirtualTime) {
    TempDir dir;
    host::HostOptions o = optionsIn(dir);
    Probe::reset();
    hosttest::ProbeApp app;
    std::istringstream script("frames 3\nwait 1\nwait 0\n");
    std::ostringstream err;
    host::HeadlessRunner runner(o);
    ASSERT_EQ(runner.run(
                  [&app]() -> stage::Application* {
                      hosttest::registerScenes();
                      return &app;
                  },
                  script, err),
              0)
        << err.str();
    EXPECT_EQ(runner.framesRun(), 43u);
    EXPECT_NEAR(runner.now(), 43 * 0.025, 1e-9);
}
