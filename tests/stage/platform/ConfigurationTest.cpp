/*
 * Checks that Configuration turns a property list into a table of strings, gives defaults for what
 * is absent and is empty after a failed load. The fixture makes a temporary directory the assets
 * path, so the plist files a test writes there can be loaded by bare name. Configuration and
 * FileUtils are singletons, so TearDown clears the one and restores the path of the other. The
 * last test works without the fixture and loads the text table from the real assets directory.
 */
#include "stage/platform/storage/Configuration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "stage/platform/storage/FileUtils.h"

namespace fs = std::filesystem;
using stage::Configuration;
using stage::FileUtils;
using stage::Value;

namespace {

// Three of the six entries are strings, and only those may reach the table; the number, the flag
// and the nested dictionary are there to be left out. please_input checks that XML entities are
// decoded.
const char* const kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>loading</key><string>加载中...</string>
  <key>please_input</key><string>Type &amp; send &lt;here&gt;</string>
  <key>empty_text</key><string></string>
  <key>a_number</key><integer>42</integer>
  <key>a_flag</key><true/>
  <key>nested</key><dict><key>x</key><string>y</string></dict>
</dict>
</plist>
)";

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/stage-config-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        savedAssets_ = FileUtils::getInstance().getAssetsPath();
        FileUtils::getInstance().setAssetsPath(dir_);
    }
    void TearDown() override {
        Configuration::getInstance().clear();
        FileUtils::getInstance().setAssetsPath(savedAssets_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // The stream creates the file even when the text is empty, which the empty.plist case needs.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    std::string dir_;
    std::string savedAssets_;
};

TEST_F(ConfigurationTest, LoadsStringEntriesByNameOrPath) {
    write("strings.plist", kPlist);
    auto& cfg = Configuration::getInstance();
    // The bare name goes through the assets path; the absolute one must work as it stands.
    for (const std::string& name : {std::string("strings.plist"), dir_ + "/strings.plist"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cfg.loadConfigFile(name));
        EXPECT_EQ(cfg.size(), 3u);
        EXPECT_EQ(cfg.getValue("loading").asString(), "加载中...");
        EXPECT_EQ(cfg.getValue("please_input").asString(), "Type & send <here>");
        // A key that is present with an empty text is not a missing key, so "def" must not appear.
        EXPECT_EQ(cfg.getValue("empty_text", Value("def")).asString(), "");
    }
}

TEST_F(ConfigurationTest, MissingOrNonStringKeysGiveTheDefault) {
    write("strings.plist", kPlist);
    auto& cfg = Configuration::getInstance();
    ASSERT_TRUE(cfg.loadConfigFile("strings.plist"));
    // Three of these keys are in the file but hold no string, and they must look exactly like the
    // absent one.
    for (const char* key : {"no_such_key", "a_number", "a_flag", "nested", ""}) {
        SCOPED_TRACE(key);
        // Without a default the result is a null Value whose text is "", so a caller can use it
        // unchecked.
        EXPECT_TRUE(cfg.getValue(key).isNull());
        EXPECT_EQ(cfg.getValue(key).asString(), "");
        EXPECT_EQ(cfg.getValue(key, Value("fallback")).asString(), "fallback");
    }
}

TEST_F(ConfigurationTest, BadFilesLeaveAnEmptyTableAndOneLine) {
    write("strings.plist", kPlist);
    write("garbage.plist", "<plist><dict><key>x</key><string>unterminated");
    write("array.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>");
    write("empty.plist", "");
    auto& cfg = Configuration::getInstance();
    // In turn: no file, broken XML, good XML with an array where the dictionary belongs, and zero
    // bytes.
    for (const char* name : {"missing.plist", "garbage.plist", "array.plist", "empty.plist"}) {
        SCOPED_TRACE(name);
        // The good table is loaded again each round, so a size of 0 below proves that the failed
        // load removed the earlier entries.
        ASSERT_TRUE(cfg.loadConfigFile("strings.plist"));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(cfg.loadConfigFile(name));
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(cfg.size(), 0u);
        EXPECT_EQ(cfg.getValue("loading").asString(), "");
    }
}

TEST(ConfigurationAssets, ShippedTextTableLoads) {
    const std::string path = std::string(TAVREL_ASSETS_DIR) + "/strings.plist";
    ASSERT_TRUE(fs::exists(path)) << "no strings.plist among the assets";
    auto& cfg = Configuration::getInstance();
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(cfg.loadConfigFile(path));
    // A load that succeeds but logs a complaint fails here too.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(cfg.size(), 0u);
    // No TearDown follows a plain TEST, so the singleton is emptied by hand.
    cfg.clear();
}

}  // namespace
