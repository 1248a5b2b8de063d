/*
 * Exercises the FileUtils singleton against a throwaway directory under /tmp: making the writable
 * path, resolving names against the assets path and reading whole files. The singleton outlives
 * each test, so the fixture saves the assets path before a test and puts it back afterwards. The
 * tests set the paths they need themselves and build their files under the fixture's directory.
 */
#include "tests/support/TestEngine.h"
#include "stage/platform/storage/FileUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using stage::FileUtils;

namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void SetUp() override {
        char tmpl[] = "/tmp/stage-fileutils-XXXXXX";
        // mkdtemp rewrites the X's in place, so the template has to be a writable array and not a
        // pointer to a literal.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        savedAssets_ = FileUtils::instance().getAssetsPath();
    }
    void TearDown() override {
        FileUtils::instance().setAssetsPath(savedAssets_);
        FileUtils::instance().setWritablePath("/tmp");  // exists: nothing is left behind
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void write(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the caller reads it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string root_;
    std::string savedAssets_;
};

TEST_F(FileUtilsTest, WritablePathIsCreatedAndEndsWithSlash) {
    auto& fu = FileUtils::instance();
    std::string nested = root_ + "/a/b/c";
    fu.setWritablePath(nested);
    EXPECT_EQ(fu.getWritablePath(), nested + "/");
    EXPECT_TRUE(fs::is_directory(nested));

    // Removed behind our back: asking again makes it again.
    fs::remove_all(root_ + "/a");
    EXPECT_EQ(fu.getWritablePath(), nested + "/");
    EXPECT_TRUE(fs::is_directory(nested));

    fu.setWritablePath(root_ + "/d/");
    EXPECT_EQ(fu.getWritablePath(), root_ + "/d/");
}

TEST_F(FileUtilsTest, BareNamesResolveInAssetsAbsolutePathsStay) {
    auto& fu = FileUtils::instance();
    fu.setAssetsPath(root_ + "/assets");
    EXPECT_EQ(fu.getAssetsPath(), root_ + "/assets/");
    EXPECT_EQ(fu.fullPathForFilename("strings.plist"), root_ + "/assets/strings.plist");
    EXPECT_EQ(fu.fullPathForFilename("www/index.html"), root_ + "/assets/www/index.html");
    EXPECT_EQ(fu.fullPathForFilename("/etc/hostname"), "/etc/hostname");
    // An empty name stays empty and does not turn into the assets directory itself.
    EXPECT_EQ(fu.fullPathForFilename(""), "");
}

TEST_F(FileUtilsTest, ReadsBytesUnchangedAndMissingFilesGiveEmpty) {
    auto& fu = FileUtils::instance();
    fu.setAssetsPath(root_ + "/assets");
    // The explicit length of 8 keeps the NUL and what follows it; built from the bare literal, the
    // string would end after "a".
    const std::string bytes("a\0b\r\n\xff\x01z", 8);
    write(root_ + "/assets/blob.bin", bytes);

    EXPECT_TRUE(fu.isFileExist("blob.bin"));
    EXPECT_TRUE(fu.isFileExist(root_ + "/assets/blob.bin"));
    EXPECT_EQ(fu.getStringFromFile("blob.bin"), bytes);
    auto data = fu.getDataFromFile("blob.bin");
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);

    EXPECT_FALSE(fu.isFileExist("missing.bin"));
    EXPECT_FALSE(fu.isFileExist(""));
    EXPECT_EQ(fu.getStringFromFile("missing.bin"), "");
    EXPECT_TRUE(fu.getDataFromFile("missing.bin").empty());
    // A directory is not a file.
    fs::create_directories(root_ + "/assets/www");
    EXPECT_FALSE(fu.isFileExist("www"));
    EXPECT_EQ(fu.getStringFromFile("www"), "");
}

}  // namespace
