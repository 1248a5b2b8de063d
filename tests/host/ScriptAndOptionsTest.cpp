// Script lines, command-line options and the JSON writer, without running the app.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/host/JsonLite.h"
#include "host/common/EventLog.h"
#include "host/common/HeadlessRunner.h"
#include "host/common/HostOptions.h"
#include "host/common/Json.h"
#include "host/common/Utf8.h"

using host::ScriptCommand;
using Op = ScriptCommand::Op;

namespace {
// Feeds fixed strings and values to the host's parsers and writers and compares what comes back.
// The two parsers are used alike: they return a bool, fill an object passed in, and on failure
// leave a text that says why, so good and bad input are tables run through one loop. JSON output
// is mostly checked by reading it back with a separate small parser, and where the exact form
// matters, as text. The tests need no order among themselves; the window size here is shared and
// constant, and the one test that changes the environment puts it back.
const stage::Size kWindow(800, 480);
}

TEST(ScriptLine, GoodLinesParse) {
    struct Case {
        const char* line;
        Op op;
    };
    // Limits are tried from the inside here and from the outside in BadLinesSayWhy: 800 480 is
    // still in the window and 801 is not, 100000 seconds pass and 100001 do not. The "\r" stands
    // for a script saved with Windows line ends.
    const Case cases[] = {
        {"", Op::NONE},
        {"   ", Op::NONE},
        {"# only a comment", Op::NONE},
        {"wait 1.5", Op::WAIT},
        {"wait 0  # comment after", Op::WAIT},
        {"wait 100000", Op::WAIT},
        {"frames 12", Op::FRAMES},
        {"tap 0 0", Op::TAP},
        {"tap 800 480", Op::TAP},
        {"down 1.5 2", Op::DOWN},
        {"move 3 4", Op::MOVE},
        {"up 5 6", Op::UP},
        {"swipe 10 10 700 400 0.5", Op::SWIPE},
        {"type x", Op::TYPE},
        {"erase 0", Op::ERASE},
        {"return", Op::RETURN},
        {"key back", Op::KEY},
        {"key 124", Op::KEY},
        {"background", Op::BACKGROUND},
        {"foreground\r", Op::FOREGROUND},
        {"shot out/a b.png", Op::SHOT},
        {"tree t.json", Op::TREE},
        {"settings s.json", Op::SETTINGS},
    };
    // Command and reason are made anew for each line, so nothing left by an earlier case can
    // satisfy a check.
    for (const Case& c : cases) {
        ScriptCommand cmd;
        std::string reason;
        EXPECT_TRUE(host::parseScriptLine(c.line, kWindow, cmd, reason)) << c.line << ": " << reason;
        EXPECT_EQ(cmd.op, c.op) << c.line;
    }
}

TEST(ScriptLine, ArgumentsComeThrough) {
    ScriptCommand cmd;
    std::string reason;
    ASSERT_TRUE(host::parseScriptLine("swipe 10 20 30 40 0.75", kWindow, cmd, reason));
    EXPECT_EQ(cmd.from, stage::Vec2(10, 20));
    EXPECT_EQ(cmd.to, stage::Vec2(30, 40));
    EXPECT_DOUBLE_EQ(cmd.seconds, 0.75);

    // After the C++ escapes the parser sees a backslash and n, then two backslashes, and turns
    // them into a line break and one backslash. One space after "type" is the separator; the
    // second space, the '#' and the trailing space belong to the text.
    ASSERT_TRUE(host::parseScriptLine("type  two\\nlines \\\\ # not a comment ", kWindow, cmd, reason));
    EXPECT_EQ(cmd.text, " two\nlines \\ # not a comment ");

    // A file name, unlike typed text, loses the spaces around it but keeps those inside.
    ASSERT_TRUE(host::parseScriptLine("shot  my shots/frame 1.png  ", kWindow, cmd, reason));
    EXPECT_EQ(cmd.text, "my shots/frame 1.png");

    // Two names for one key: both give code 6. The code travels in count, the same field that
    // holds the number of characters for erase.
    ASSERT_TRUE(host::parseScriptLine("key back", kWindow, cmd, reason));
    EXPECT_EQ(cmd.count, 6);
    ASSERT_TRUE(host::parseScriptLine("key escape", kWindow, cmd, reason));
    EXPECT_EQ(cmd.count, 6);
    ASSERT_TRUE(host::parseScriptLine("erase 3", kWindow, cmd, reason));
    EXPECT_EQ(cmd.count, 3);
}

TEST(ScriptLine, BadLinesSayWhy) {
    struct Case {
        const char* line;
        const char* reason;  // a part of the reason
    };
    // Commands are case-sensitive. A comment is removed before the arguments are counted, so "tree
    // # no file" is a tree without a file, and "type " has its separator but no text.
    const Case cases[] = {
        {"jump 1", "unknown command 'jump'"},
        {"Wait 1", "unknown command 'Wait'"},
        {"wait", "usage: wait SECONDS"},
        {"wait soon", "not a number of seconds"},
        {"wait -1", "not a number of seconds"},
        {"wait 1 2", "usage: wait SECONDS"},
        // Virtual time this long would keep the runner busy for ever instead of failing the line.
        {"wait 1e300", "not a number of seconds"},
        {"wait 100001", "not a number of seconds"},
        {"swipe 1 2 3 4 1e300", "not a number of seconds"},
        {"frames 1.5", "not a number of frames"},
        {"tap 10", "usage: tap X Y"},
        {"tap 10 y", "not a point"},
        {"tap 801 10", "outside the 800x480 window"},
        {"tap -1 10", "outside"},
        {"up 10 481", "outside"},
        {"swipe 1 2 3 4", "usage: swipe"},
        {"swipe 1 2 3 4 -1", "not a number of seconds"},
        {"erase", "usage: erase N"},
        {"erase two", "not a number of characters"},
        {"return now", "usage: return"},
        {"key", "usage: key"},
        {"key menu", "unknown key 'menu'"},
        {"background 1", "usage: background"},
        {"shot", "usage: shot FILE"},
        {"tree   # no file", "usage: tree FILE"},
        {"type", "type needs the text"},
        {"type ", "type needs the text"},
    };
    // The expected reason need only be a part of the message, so wording around it can change
    // without breaking the table.
    for (const Case& c : cases) {
        ScriptCommand cmd;
        std::string reason;
        EXPECT_FALSE(host::parseScriptLine(c.line, kWindow, cmd, reason)) << c.line;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.line << " gave: " << reason;
    }
}

TEST(HostOptions, ParsesEveryOption) {
    // Mixes both spellings, "--data /tmp/d" and "--assets=/a", and has a lone "-" as the value of
    // --script, which must not be taken for another option.
    const char* argv[] = {"tavrel",         "--headless",    "--size",          "1024x600",     "--data",
                          "/tmp/d",         "--assets=/a",   "--config",        "c.conf",       "--backend-host",
                          "127.0.0.1:8443", "--static-host", "s.example",       "--beian-host", "b.example",
                          "--ca-bundle",    "/ca.pem",       "--unlock-sum",    "27",           "--activity-class",
                          "com/x/Activity", "--log",         "l.jsonl",         "--script",     "-",
                          "--scene",        "MenuSence",     "--offline-pages", "--refresh",    "120"};
    host::HostOptions o;
    std::string error;
    ASSERT_TRUE(host::parseHostOptions(int(std::size(argv)), argv, o, error)) << error;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.effectiveSize(), stage::Size(1024, 600));
    EXPECT_FALSE(o.fullscreen);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_TRUE(o.dataDirGiven);
    EXPECT_EQ(o.assetsDir, "/a");
    EXPECT_EQ(o.configFile, "c.conf");
    EXPECT_EQ(o.logFile, "l.jsonl");
    EXPECT_EQ(o.scriptFile, "-");
    EXPECT_EQ(o.sceneName, "MenuSence");
    EXPECT_EQ(o.refresh, 120);
    using KV = std::pair<std::string, std::string>;
    // Options that override settings are collected as pairs in the order given, with dashes turned
    // into underscores: --backend-host becomes backend_host. --offline-pages takes no value and is
    // stored as "true".
    EXPECT_EQ(o.settings, (std::vector<KV>{{"backend_host", "127.0.0.1:8443"},
                                           {"static_host", "s.example"},
                                           {"beian_host", "b.example"},
                                           {"ca_bundle", "/ca.pem"},
                                           {"unlock_sum", "27"},
                                           {"activity_class", "com/x/Activity"},
                                           {"offline_pages", "true"}}));
}

// The default is worked out at the time of the call: the same object answers 1280 x 768 first and
// 800 x 480 once headless is set.
TEST(HostOptions, DefaultSizesPerMode) {
    host::HostOptions o;
    EXPECT_EQ(o.effectiveSize(), stage::Size(1280, 768));
    o.headless = true;
    EXPECT_EQ(o.effectiveSize(), stage::Size(800, 480));
}

TEST(HostOptions, BadCommandLinesSayWhy) {
    struct Case {
        std::vector<const char*> args;
        const char* reason;
    };
    // The cases with a bad rate include --headless, so that the rate is what gets refused; without
    // it the reason is the missing mode, as the last case shows. 0 and 1001 lie just outside the
    // allowed 1 to 1000.
    const Case cases[] = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"--size"}, "--size needs a value"},
        {{"--size", "800"}, "--size wants WxH"},
        {{"--size", "0x480"}, "--size wants WxH"},
        {{"--size", "800x-4"}, "--size wants WxH"},
        {{"--headless=yes"}, "takes no value"},
        {{"--offline-pages=false"}, "takes no value"},
        {{"--fullscreen=1"}, "takes no value"},
        {{"--script", "s.txt"}, "--script needs --headless"},
        {{"--backend-host"}, "needs a value"},
        {{"--headless", "--refresh", "0"}, "--refresh wants a rate in Hz from 1 to 1000"},
        {{"--headless", "--refresh", "1001"}, "--refresh wants a rate in Hz"},
        {{"--headless", "--refresh=59.94"}, "--refresh wants a rate in Hz"},
        {{"--refresh", "60"}, "--refresh needs --headless"},
    };
    for (const Case& c : cases) {
        // The parser expects the arguments as main receives them, so a program name goes in front.
        std::vector<const char*> argv{"tavrel"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        host::HostOptions o;
        std::string error;
        EXPECT_FALSE(host::parseHostOptions(int(argv.size()), argv.data(), o, error)) << c.args[0];
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.args[0] << " gave: " << error;
    }
}

TEST(HostOptions, DesktopDataDirectoryFollowsXdg) {
    const char* oldXdg = getenv("XDG_DATA_HOME");
    // Copied before the first setenv, which may invalidate the text getenv returned. From then on
    // the old pointer serves only to tell whether the variable was set.
    std::string keep = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/srv/share", 1);
    EXPECT_EQ(host::defaultDesktopDataDir(), "/srv/share/tavrel/");
    // The XDG rules call for absolute paths, so a relative one counts as unset and the folder
    // under HOME is used. Without a HOME there is nothing to compare with and the check is
    // skipped.
    setenv("XDG_DATA_HOME", "relative/dirs/are/ignored", 1);
    const char* home = getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(host::defaultDesktopDataDir(), std::string(home) + "/.local/share/tavrel/");
    }
    unsetenv("XDG_DATA_HOME");
    if (home && *home) {
        EXPECT_EQ(host::defaultDesktopDataDir(), std::string(home) + "/.local/share/tavrel/");
    }
    // If the variable was not set at the start, the unsetenv above has already brought that state
    // back.
    if (oldXdg) setenv("XDG_DATA_HOME", keep.c_str(), 1);
}

// Every option of the help text is set apart from what it means: the meaning starts in column
// 22, at least two spaces after the option and its argument, or on the next line there.
TEST(HostOptions, HelpTextKeepsEachOptionApartFromItsMeaning) {
    const std::string text = host::usageText("tavrel");
    // Two spaces, the option, perhaps an argument in capitals or of the form WxH, then perhaps a
    // meaning after at least two spaces. An option squeezed against its meaning by a single space
    // does not match.
    const std::regex optionLine(R"(  --[a-z-]+( [A-Zx]+)?(  +\S.*)?)");
    const std::regex continuation(std::string(22, ' ') + R"(\S.*)");
    std::istringstream in(text);
    std::string line;
    int options = 0;
    bool seenOptions = false;
    while (std::getline(in, line)) {
        if (line == "options:") {
            seenOptions = true;
            continue;
        }
        if (!seenOptions) continue;
        if (line.rfind("  --", 0) == 0) {
            ++options;
            EXPECT_TRUE(std::regex_match(line, optionLine)) << "'" << line << "'";
            // The search starts at 2 to skip the indent and finds the gap after the option. "
            // --size WxH" is 12 characters, so ten spaces put the meaning in column 22. With no
            // gap the result is npos, and the meaning is left to the next line.
            const size_t meaning = line.find_first_not_of(' ', line.find("  ", 2));
            if (meaning != std::string::npos) {
                EXPECT_EQ(meaning, 22u) << "'" << line << "'";
            }
        } else {
            // After "options:" a line is either an option or a continuation, so even a blank line
            // fails here.
            EXPECT_TRUE(std::regex_match(line, continuation)) << "'" << line << "'";
        }
    }
    // Without a lower bound the test would pass on a text in which "options:" was not found and no
    // line was checked.
    EXPECT_GE(options, 10) << text;
    // "  --activity-class VALUE" is 24 characters and already past column 22, so its meaning has
    // to start on the next line.
    EXPECT_NE(text.find("--activity-class VALUE\n"), std::string::npos) << text;
}

TEST(JsonWriter, StringsReadBackExactly) {
    std::string tricky = "quote \" backslash \\ slash / nl \n cr \r tab \t bell \x07 del \x7f 中文 😀";
    host::JsonWriter w;
    // The awkward string is used as a key as well as a value, because both must be escaped.
    w.beginObject().key(tricky).value(tricky).key("n").value(-2.5).key("i").value(7).key("b").value(false);
    w.key("none").null().key("list").beginArray().value(1.0f).beginObject().endObject().endArray().endObject();
    jsonlite::Json j;
    ASSERT_TRUE(jsonlite::parse(w.str(), j)) << w.str();
    EXPECT_EQ(j[tricky].str, tricky);
    EXPECT_EQ(j["n"].num, -2.5);
    EXPECT_EQ(j["i"].num, 7);
    EXPECT_EQ(j["b"].type, jsonlite::Json::Type::BOOL);
    EXPECT_EQ(j["none"].type, jsonlite::Json::Type::NUL);
    EXPECT_EQ(j["list"].items.size(), 2u);
    // No raw control character survives.
    for (char c : w.str()) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << w.str();
}

TEST(JsonWriter, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    // A label or a stored value may hold any bytes; the output must still be UTF-8 JSON.
    const std::string fffd = "\xEF\xBF\xBD";
    // Each byte of a broken sequence becomes its own U+FFFD, so two leftover bytes give two. What
    // follows is kept: the quote after the cut-off bytes must still come out as a quote. The first
    // literal is split because "\xFFb" would be read as one longer hex escape.
    const struct {
        std::string in, out;
    } cases[] = {
        {"a\xFF"
         "b",
         "a" + fffd + "b"},                               // never valid
        {"\x80x", fffd + "x"},                            // stray continuation byte
        {"\xE4\xB8", fffd + fffd},                        // cut off at the end
        {"\xE4\xB8\"", fffd + fffd + "\""},               // cut off before a quote
        {"\xC0\xAF", fffd + fffd},                        // overlong '/'
        {"\xE0\x80\xAF", fffd + fffd + fffd},             // overlong, three bytes
        {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate half
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // past U+10FFFF
        {"\xF0\x9F\x98\x80\xF0\x9F", "\xF0\x9F\x98\x80" + fffd + fffd},
        {"\xF4\x8F\xBF\xBF \xEF\xBF\xBF", "\xF4\x8F\xBF\xBF \xEF\xBF\xBF"},  // the last code points stay
    };
    for (const auto& c : cases) {
        host::JsonWriter w;
        w.beginObject().key(c.in).value(c.in).endObject();
        jsonlite::Json j;
        ASSERT_TRUE(jsonlite::parse(w.str(), j)) << w.str();
        ASSERT_EQ(j.members.size(), 1u) << w.str();
        // Looked up by position, since the key itself has been changed by the replacement.
        EXPECT_EQ(j.members[0].first, c.out) << w.str();
        EXPECT_EQ(j.members[0].second.str, c.out) << w.str();
    }
}

TEST(JsonWriter, NumbersAreShortest) {
    EXPECT_EQ(host::JsonWriter::number(1.3), "1.3");
    // Widened to a double, 0.1f is about 0.10000000149, yet the text has to be the short form of
    // the float.
    EXPECT_EQ(host::JsonWriter::number(0.1f), "0.1");
    EXPECT_EQ(host::JsonWriter::number(140.0f), "140");
    // Minus zero loses its sign, and NaN, for which JSON has no number, becomes null.
    EXPECT_EQ(host::JsonWriter::number(-0.0), "0");
    EXPECT_EQ(host::JsonWriter::number(std::nan("")), "null");
}

TEST(EventLog, LineHasTimeEventAndTypedFields) {
    // 52 frames of 0.025 s do not add up to exactly 1.3 in binary.
    double t = 0;
    for (int i = 0; i < 52; ++i) t += 0.025;
    // Time and event come first, then the fields in the order given. The summed time must appear
    // as 1.3 without its binary remainder, 1.0 is written as 1, and an empty Value becomes null.
    std::string line = host::EventLog::line(t, "sound",
                                            {{"file", stage::Value("ef_btn.mp3")},
                                             {"loop", stage::Value(false)},
                                             {"pitch", stage::Value(1.0)},
                                             {"arg", stage::Value()}});
    EXPECT_EQ(line, R"({"t": 1.3, "event": "sound", "file": "ef_btn.mp3", "loop": false, "pitch": 1, "arg": null})");
}

TEST(Utf8, SplitsIntoCodePoints) {
    // Characters of one, three, four and two bytes: ten bytes in, four entries out.
    EXPECT_EQ(host::splitCodePoints("a中😀é"), (std::vector<std::string>{"a", "中", "😀", "é"}));
    // A broken sequence comes out byte by byte instead of swallowing what follows.
    EXPECT_EQ(host::splitCodePoints("\xe4\xb8x"), (std::vector<std::string>{"\xe4", "\xb8", "x"}));
    // Empty text gives no entries at all, not one empty string.
    EXPECT_TRUE(host::splitCodePoints("").empty());
}
