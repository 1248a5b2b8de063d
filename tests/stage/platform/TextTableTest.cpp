/*
 * Checks which property-list files fill the shared string table and which leave it empty. The
 * fixture's tests write XML and binary lists into a temporary directory that stands in as the
 * assets directory, load them, and compare the table's size, its values and the lines logged to
 * stderr. Broken files, files nested too deeply and files whose root is no dictionary must fail to
 * load. The table is one instance that outlives a test, so it is cleared after each one. The last
 * test loads the table found among the real assets.
 */
#include "tests/support/TestEngine.h"
#include "stage/platform/storage/TextTable.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stage/base/Utf8.h"
#include "stage/platform/storage/FileUtils.h"

namespace fs = std::filesystem;
using stage::FileUtils;
using stage::TextTable;
using stage::Value;

namespace {

// Three string entries, one of them empty, beside three of other types. The entities in
// please_input must come back decoded, and the number, the flag and the nested dictionary must not
// be counted as texts.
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

// A binary property list ("bplist00") whose object i is an array holding object i + 1 (the
// last one empty), or, with `cycle`, an array holding itself.
std::string nestedBinaryPlist(uint32_t levels, bool cycle = false) {
    // Big-endian, as the binary format wants: be(258, 4) gives the bytes 00 00 01 02.
    auto be = [](uint64_t v, int n) {
        std::string out;
        for (int i = n - 1; i >= 0; --i) out += char((v >> (8 * i)) & 0xFF);
        return out;
    };
    std::string file = "bplist00";
    std::vector<uint32_t> offsets;
    // 0xA1 marks an array of one element and is followed by a 4-byte object number; 0xA0 is an
    // empty array. With two levels, object 0 takes bytes 8 to 12 and points to object 1, which is
    // the single byte 13.
    for (uint32_t i = 0; i < levels; ++i) {
        offsets.push_back(uint32_t(file.size()));
        if (cycle)
            file += "\xA1" + be(i, 4);
        else if (i + 1 < levels)
            file += "\xA1" + be(i + 1, 4);
        else
            file += "\xA0";
    }
    // Taken before the offsets are appended, because the trailer must tell where their table
    // starts: 14 for two levels.
    const uint64_t table = file.size();
    for (uint32_t o : offsets) file += be(o, 4);
    // The 32-byte trailer: six zero bytes, the widths of an offset and of an object number (4
    // each), then the object count, the root object (0) and the table's start, 8 bytes each. The
    // zeros come from a sized string because a literal would end at its first zero.
    file += std::string(6, '\0') + "\x04\x04" + be(levels, 8) + be(0, 8) + be(table, 8);
    return file;
}

// Points the assets path at an empty temporary directory for the length of one test, then puts the
// former path back.
class TextTableTest : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void SetUp() override {
        // A writable array, since mkdtemp replaces the X's in place with the name it picked.
        char tmpl[] = "/tmp/stage-config-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        savedAssets_ = FileUtils::instance().getAssetsPath();
        FileUtils::instance().setAssetsPath(dir_);
    }
    void TearDown() override {
        // The entries would otherwise still be there for the next test in the same process.
        TextTable::instance().clear();
        FileUtils::instance().setAssetsPath(savedAssets_);
        std::error_code ec;
        // The error code keeps a failed removal from throwing out of TearDown.
        fs::remove_all(dir_, ec);
    }
    // Binary mode and a sized string keep zero bytes, which the binary lists are full of. The
    // temporary stream closes at the end of the statement, so the file is complete before it is
    // loaded.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    std::string dir_;
    std::string savedAssets_;
};

TEST_F(TextTableTest, LoadsStringEntriesByNameOrPath) {
    write("strings.plist", kPlist);
    auto& cfg = TextTable::instance();
    // The bare name is looked up in the assets directory that SetUp chose; the full path must lead
    // to the same file.
    for (const std::string& name : {std::string("strings.plist"), dir_ + "/strings.plist"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(cfg.loadConfigFile(name));
        EXPECT_EQ(cfg.size(), 3u);
        EXPECT_EQ(cfg.getValue("loading").asString(), "加载中...");
        EXPECT_EQ(cfg.getValue("please_input").asString(), "Type & send <here>");
        // An entry that is present but empty wins over the default.
        EXPECT_EQ(cfg.getValue("empty_text", Value("def")).asString(), "");
    }
}

TEST_F(TextTableTest, MissingOrNonStringKeysGiveTheDefault) {
    write("strings.plist", kPlist);
    auto& cfg = TextTable::instance();
    ASSERT_TRUE(cfg.loadConfigFile("strings.plist"));
    // The first and the last key are not in the file. The others are there with another type and
    // must behave as if they were absent.
    for (const char* key : {"no_such_key", "a_number", "a_flag", "nested", ""}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(cfg.getValue(key).isNull());
        EXPECT_EQ(cfg.getValue(key).asString(), "");
        EXPECT_EQ(cfg.getValue(key, Value("fallback")).asString(), "fallback");
    }
}

TEST_F(TextTableTest, BadFilesLeaveAnEmptyTableAndOneLine) {
    write("strings.plist", kPlist);
    write("garbage.plist", "<plist><dict><key>x</key><string>unterminated");
    write("array.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>");
    write("empty.plist", "");
    // Nesting that would overflow the stack of the property-list library's recursive parse and
    // free: it is refused before the library sees it.
    std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>";
    // The end tags are written as well, so the depth alone is the reason to refuse this file.
    for (int i = 0; i < 200000; ++i) deep += "<array>";
    for (int i = 0; i < 200000; ++i) deep += "</array>";
    write("deep.plist", deep + "</dict></plist>");
    write("deep-binary.plist", nestedBinaryPlist(200000));
    // One array that contains itself: 49 bytes of file, yet following its references would never
    // end.
    write("cycle.plist", nestedBinaryPlist(1, true));
    auto& cfg = TextTable::instance();
    for (const char* name : {"missing.plist", "garbage.plist", "array.plist", "empty.plist", "deep.plist",
                             "deep-binary.plist", "cycle.plist"}) {
        SCOPED_TRACE(name);
        // A good table is loaded before each bad file, so the zero size below shows that the
        // failed load threw the old entries away.
        ASSERT_TRUE(cfg.loadConfigFile("strings.plist"));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(cfg.loadConfigFile(name));
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(cfg.size(), 0u);
        EXPECT_EQ(cfg.getValue("loading").asString(), "");
    }
}

// Nesting up to the limit loads, in either form; one level more does not. A binary table of
// strings reads as the XML one does.
TEST_F(TextTableTest, NestingUpToTheLimitLoadsInBothForms) {
    auto& cfg = TextTable::instance();
    // The plist and the dict are levels 1 and 2, so levels - 2 arrays follow. The tag names inside
    // the comment and the CDATA text, and the array that closes itself, must not raise the depth:
    // counting one of them as left open would push the file at the limit over it.
    auto xmlOfDepth = [](size_t levels) {  // plist, dict, then arrays
        std::string x =
            "<?xml version=\"1.0\"?><!-- <dict> --><plist version=\"1.0\"><dict>"
            "<key>s</key><string><![CDATA[<array>]]></string><key>e</key><array/><key>k</key>";
        for (size_t i = 2; i < levels; ++i) x += "<array>";
        for (size_t i = 2; i < levels; ++i) x += "</array>";
        return x + "</dict></plist>";
    };
    write("limit.plist", xmlOfDepth(TextTable::kMaxNesting));
    write("over.plist", xmlOfDepth(TextTable::kMaxNesting + 1));
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(cfg.loadConfigFile("limit.plist"));
    EXPECT_EQ(cfg.getValue("s").asString(), "<array>");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(cfg.loadConfigFile("over.plist"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("nests deeper than"), std::string::npos);

    // A table in binary form, made by the property-list library itself, nesting arrays to one
    // level short of the limit.
    plist_t root = plist_new_dict();
    plist_dict_set_item(root, "loading", plist_new_string("加载中..."));
    plist_dict_set_item(root, "please_input", plist_new_string("Type"));
    plist_t inner = plist_new_array();
    // With a limit of N this wraps the first array N - 3 times, giving N - 2 arrays; the root
    // dictionary makes it N - 1 levels. Each append hands the inner array to the outer one, so
    // freeing the root later frees them all.
    for (size_t i = 3; i < TextTable::kMaxNesting; ++i) {
        plist_t outer = plist_new_array();
        plist_array_append_item(outer, inner);
        inner = outer;
    }
    plist_dict_set_item(root, "nested", inner);
    char* bin = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bin, &length);
    plist_free(root);
    ASSERT_NE(bin, nullptr);
    write("binary.plist", std::string(bin, length));
    // The encoded bytes are a buffer of their own, not part of the tree freed above, and are
    // released only after they were copied into the file.
    std::free(bin);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(cfg.loadConfigFile("binary.plist"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(cfg.size(), 2u);
    EXPECT_EQ(cfg.getValue("loading").asString(), "加载中...");
    // The two files differ by one level and fail with different messages. The one at the limit
    // gets past the depth check and is stopped by the check of its root, which places the boundary
    // exactly.
    write("binary-limit.plist", nestedBinaryPlist(uint32_t(TextTable::kMaxNesting)));
    write("binary-over.plist", nestedBinaryPlist(uint32_t(TextTable::kMaxNesting + 1)));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(cfg.loadConfigFile("binary-limit.plist"));  // nests well, but its root is no dictionary
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("is not a property-list dictionary"), std::string::npos);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(cfg.loadConfigFile("binary-over.plist"));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("nests deeper than"), std::string::npos);
}

// A text longer than the table keeps is cut between two characters; the others are whole, and
// the cut is told in one line naming the file and the key.
TEST_F(TextTableTest, AVeryLongTextIsCutWithOneLine) {
    std::string huge;
    while (huge.size() <= 8 * TextTable::kMaxTextBytes) huge += "汉";
    // Each character takes 3 bytes, and the leading x shifts one text by a byte against the other.
    // With a limit of 65536, characters in huge end at 1 + 3n, so 65536 bytes fit exactly; in
    // huge2 they end at 3n, so the cut falls at 65535.
    write("long.plist", "<plist version=\"1.0\"><dict><key>short</key><string>ok</string><key>huge</key><string>x" +
                            huge + "</string><key>huge2</key><string>" + huge + "</string></dict></plist>");
    auto& cfg = TextTable::instance();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(cfg.loadConfigFile("long.plist"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Two texts are cut, yet they share one line that carries the count.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("long.plist: 2 texts longer than 65536 bytes were cut"), std::string::npos) << err;
    EXPECT_EQ(cfg.getValue("short").asString(), "ok");
    for (const char* key : {"huge", "huge2"}) {
        SCOPED_TRACE(key);
        const std::string text = cfg.getValue(key).asString();
        EXPECT_LE(text.size(), TextTable::kMaxTextBytes);
        // Backing up to a character boundary costs at most 2 bytes here, so a shorter result would
        // mean that more was dropped than needed.
        EXPECT_GT(text.size(), TextTable::kMaxTextBytes - 3);
        EXPECT_EQ(stage::utf8Repair(text), text);  // no half character at the end
    }
}

TEST(TextTableAssets, ShippedTextTableLoads) {
    testsupport::TestEngine engine_;
    const std::string path = std::string(TAVREL_ASSETS_DIR) + "/strings.plist";
    ASSERT_TRUE(fs::exists(path)) << "no strings.plist among the assets";
    auto& cfg = TextTable::instance();
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(cfg.loadConfigFile(path));
    // Silence also means that no text in the table was long enough to be cut, as a cut is logged.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_GT(cfg.size(), 0u);
    // This test has no fixture whose TearDown would empty the shared table.
    cfg.clear();
}

}  // namespace
