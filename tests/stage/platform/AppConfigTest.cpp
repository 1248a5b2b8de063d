/*
 * Checks how AppConfig reads "key = value" text and answers lookups, with overrides kept apart
 * from the values read. AppConfig and FileUtils are both reached through instance(), so state
 * would carry over from test to test. The fixture therefore clears the settings before and after
 * each test and points the assets path at a fresh temporary folder, where load() looks for
 * app.conf.
 */
#include "tests/support/TestEngine.h"
#include "stage/platform/storage/AppConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "stage/platform/storage/FileUtils.h"

namespace fs = std::filesystem;
using stage::AppConfig;
using stage::FileUtils;

namespace {

class AppConfigTest : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/stage-appconf-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        savedAssets_ = FileUtils::instance().getAssetsPath();
        FileUtils::instance().setAssetsPath(dir_);
        AppConfig::instance().clear();
    }
    void TearDown() override {
        AppConfig::instance().clear();
        FileUtils::instance().setAssetsPath(savedAssets_);
        // With an error_code, remove_all reports a failed removal through it instead of throwing
        // out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string dir_;
    std::string savedAssets_;
};

TEST_F(AppConfigTest, ParsesKeysValuesCommentsAndBlanks) {
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before load() opens it.
    std::ofstream(dir_ + "/app.conf") << "# hosts of the app\n"
                                         "\n"
                                         "backend_host = api.example.test\n"
                                         "  spaced.key\t=\t value with  inner  spaces  \r\n"
                                         "   # indented comment = not a key\n"
                                         "empty =\n"
                                         "url = https://h/x?a=b&c=d#frag\n"
                                         "no equals sign here\n"
                                         "= no key\n"
                                         "timeout = 15s\n"
                                         "count=-42\n"
                                         "dup = first\n"
                                         "dup = second\n"
                                         "last_without_newline = yes";
    auto& s = AppConfig::instance();
    ASSERT_TRUE(s.load("app.conf"));
    EXPECT_EQ(s.get("backend_host"), "api.example.test");
    EXPECT_EQ(s.get("spaced.key"), "value with  inner  spaces");
    EXPECT_TRUE(s.has("empty"));
    EXPECT_EQ(s.get("empty", "def"), "");
    EXPECT_EQ(s.get("url"), "https://h/x?a=b&c=d#frag");  // '=' and '#' inside a value stay
    EXPECT_EQ(s.get("dup"), "second");
    EXPECT_EQ(s.get("last_without_newline"), "yes");
    EXPECT_EQ(s.get("missing", "def"), "def");
    EXPECT_EQ(s.getInt("count", 0), -42);
    // Leading digits are enough: "15s" gives 15. A value that starts with no number, such as the
    // host name below, gives the caller's default.
    EXPECT_EQ(s.getInt("timeout", 0), 15);
    EXPECT_EQ(s.getInt("backend_host", 7), 7);
    EXPECT_EQ(s.getInt("missing", 7), 7);
    // Keys come back sorted and without repeats. The comments, the line without "=" and the one
    // with nothing before it add no key, while "empty" counts as one.
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"backend_host", "count", "dup", "empty", "last_without_newline",
                                                  "spaced.key", "timeout", "url"}));
}

TEST_F(AppConfigTest, OverridesWinOverFileAndSurviveReload) {
    auto& s = AppConfig::instance();
    s.loadFromString("host = from-file\nport = 80\n");
    s.set("host", "from-command-line");
    s.set("extra", "1");
    EXPECT_EQ(s.get("host"), "from-command-line");
    EXPECT_EQ(s.get("port"), "80");

    s.loadFromString("host = reloaded\n");
    EXPECT_EQ(s.get("host"), "from-command-line");
    EXPECT_EQ(s.get("port", "gone"), "gone");  // a reload replaces the file values
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"extra", "host"}));
}

TEST_F(AppConfigTest, MissingFileGivesEmptySettingsAndOneLine) {
    auto& s = AppConfig::instance();
    // Gives the failing load something to wipe: a missing file must not leave earlier values
    // readable.
    s.loadFromString("stale = 1\n");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(s.load("app.conf"));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(s.keys().empty());
    EXPECT_EQ(s.get("stale", "none"), "none");
}

}  // namespace
