// The assets read the same from a directory, from a zip and from the assets folder of an app
// package; damaged or hostile archives are told in one log line and never lead outside the zip.
#include "tests/support/TestEngine.h"
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/platform/audio/AudioPlayer.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/render/Font.h"
#include "stage/render/Texture2D.h"
#include "tests/support/TestZip.h"

namespace fs = std::filesystem;
using stage::FileUtils;

namespace {

// Splits captured stderr into its non-empty lines. A last line without a newline still counts,
// because the end of the text then stands in for one: "a\n\nb" gives "a" and "b".
std::vector<std::string> logLines(const std::string& err) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < err.size()) {
        size_t nl = err.find('\n', start);
        if (nl == std::string::npos) nl = err.size();
        if (nl > start) out.push_back(err.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

std::string bytesOf(const std::vector<unsigned char>& v) { return std::string(v.begin(), v.end()); }

class AssetSourceTest : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void SetUp() override {
        char tmpl[] = "/tmp/stage-assets-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = tmpl;
        // Taken before a test changes the path, so that TearDown can put it back for the tests
        // that follow.
        saved_ = FileUtils::instance().getAssetsPath();
    }
    void TearDown() override {
        FileUtils::instance().setAssetsPath(saved_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Creates the parent folders first, since an ofstream does not, and writes in binary so that
    // the bytes land unchanged.
    void write(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string root_, saved_;
};

TEST_F(AssetSourceTest, ADirectoryAZipAndAPackagesAssetFolderReadTheSame) {
    const std::string dir = root_ + "/assets";
    // The set covers nested folders, two files that share a base name, an empty file, and binary
    // data with NUL bytes. The explicit length 8 keeps those NULs, which would otherwise end the
    // string, so a.png is 5008 bytes long.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"strings.plist", "<plist><dict><key>k</key><string>v</string></dict></plist>"},
        {"a.png", std::string("\x89PNG\0\0\x01\x02", 8) + std::string(5000, 'z')},
        {"www/page.html", "<title>P</title>"},
        {"www/sub/deep.html", "<p>deep</p>"},
        {"3x/a.png", "large"},
        {"empty.txt", ""},
    };
    for (const auto& [name, bytes] : files) write(dir + "/" + name, bytes);
    const std::string zip = root_ + "/assets.zip", apk = root_ + "/app.apk";
    ASSERT_TRUE(testzip::write(zip, dir, "", {}));
    // An installed package: its assets in "assets/", beside the code and the manifest.
    ASSERT_TRUE(
        testzip::write(apk, dir, "assets/",
                       {{"classes.dex", "dex"}, {"AndroidManifest.xml", "<manifest/>"}, {"lib/x86/libx.so", "so"}}));

    auto& fu = FileUtils::instance();
    // One way of mounting the same files. use() switches FileUtils to it, and root is the prefix
    // that full paths must then carry.
    struct Source {
        const char* what;
        std::function<void()> use;
        std::string root;
    };
    // A directory root gains a trailing slash, and an archive root is the archive's path followed
    // by "!/". The package adds its inner folder, so a.png there has a full path ending in
    // "app.apk!/assets/a.png".
    const std::vector<Source> sources = {
        {"directory", [&] { fu.setAssetsPath(dir); }, dir + "/"},
        {"zip", [&] { fu.setAssetsPath(zip); }, zip + "!/"},
        {"package", [&] { fu.setAssetsArchive(apk, "assets/"); }, apk + "!/assets/"},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.what);
        s.use();
        EXPECT_EQ(fu.getAssetsPath(), s.root);
        for (const auto& [name, bytes] : files) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(fu.isFileExist(name));
            EXPECT_EQ(fu.fileSize(name), (long long)bytes.size());
            EXPECT_EQ(bytesOf(fu.getDataFromFile(name)), bytes);
            // A full path must be accepted wherever a short name is, so the result is fed back
            // into both getDataFromFile and openStream.
            const std::string full = fu.fullPathForFilename(name);
            EXPECT_EQ(full, s.root + name);
            EXPECT_EQ(bytesOf(fu.getDataFromFile(full)), bytes);
            SDL_RWops* rw = fu.openStream(full);
            ASSERT_NE(rw, nullptr);
            // The buffer is sized from what the stream itself reports, so a wrong size shows up as
            // a difference from the expected bytes. For empty.txt both the size and the read count
            // are 0.
            std::string streamed(size_t(SDL_RWsize(rw)), '\0');
            EXPECT_EQ(SDL_RWread(rw, streamed.data(), 1, streamed.size()), streamed.size());
            SDL_RWclose(rw);
            EXPECT_EQ(streamed, bytes);
        }
        // With "www" as second argument the name is still given from the assets root, but it has
        // to lie below that folder. So a.png gives -1 although it exists at the root.
        EXPECT_GE(fu.fileSize("www/sub/deep.html", "www"), 0);
        EXPECT_EQ(fu.fileSize("a.png", "www"), -1);
        // Folders are not files, with or without the slash. The package's code file and the
        // "assets/" prefix must stay invisible from inside its asset folder. In the directory case
        // "../assets/a.png" would lead back to a real file if the parent part were followed.
        for (const char* absent : {"missing.png", "www", "www/", "classes.dex", "assets/a.png", "../assets/a.png"}) {
            EXPECT_FALSE(fu.isFileExist(absent)) << absent;
            EXPECT_TRUE(fu.getDataFromFile(absent).empty()) << absent;
            EXPECT_EQ(fu.openStream(absent), nullptr) << absent;
        }
    }
}

TEST_F(AssetSourceTest, DamagedAndHostileArchivesAreToldOnceAndNothingOutsideIsRead) {
    // A file beside the archives that a hostile entry name would reach if it were followed.
    write(root_ + "/x", "SECRET");
    // Together with the file one level up, this catches "../x" whether it is resolved from the
    // archive's folder or from the archive's own path taken as a folder.
    write(root_ + "/pkg/x", "SECRET");
    // One archive to try: its entries, an optional change made to the finished file, the names
    // that must yield nothing, and whether the intact ok.txt beside them can still be read.
    struct Case {
        const char* what;
        std::vector<testzip::Entry> entries;
        std::function<void(const std::string&)> spoil;
        std::vector<std::string> names;  // read twice each
        std::string line;                // what the one log line says
        bool okStillReads;
    };
    // Damage to the archive as a whole makes every read fail, while a bad entry costs only itself.
    // The parent case also asks for plain "x", so an entry named "../x" must not be tidied into a
    // readable "x" either.
    const std::vector<Case> cases = {
        {"cut short",
         {{"long.txt", std::string(3000, 'o')}},
         [](const std::string& z) { testzip::cutTo(z, 1500); },
         {"ok.txt"},
         "is not a readable zip archive",
         false},
        {"not a zip",
         {},
         [](const std::string& z) { std::ofstream(z, std::ios::trunc) << "plain text"; },
         {"ok.txt"},
         "is not a readable zip archive",
         false},
        {"parent part",
         {{"../x", "inside"}, {"a/../../x", "inside"}},
         nullptr,
         {"../x", "a/../../x", "x"},
         "2 entries with names that could lead outside the archive were left out (first: ../x)",
         true},
        {"absolute",
         {{"/x", "inside"}},
         nullptr,
         {"/x", "x"},
         "1 entries with names that could lead outside the archive were left out (first: /x)",
         true},
        // Stored, so that the byte changed is the entry's own data: only its checksum tells.
        {"a data byte changed",
         {{"data.txt", "the entry's data, read to its end"}},
         [](const std::string& z) {
             std::string bytes = testzip::readAll(z);
             const size_t at = bytes.find("read to its end");
             ASSERT_NE(at, std::string::npos);
             // One byte is swapped for another, so lengths and offsets in the archive still hold
             // and it opens normally; the fault shows only when the entry is read.
             bytes[at] = 'R';
             std::ofstream(z, std::ios::binary | std::ios::trunc) << bytes;
         },
         {"data.txt"},
         "data.txt cannot be read: the archive is damaged",
         true},
        {"2 GB declared",
         {{"big.bin", std::string(64, 'b')}},
         [](const std::string& z) { ASSERT_TRUE(testzip::declareSize(z, "big.bin", 0x80000000u)); },
         {"big.bin"},
         "big.bin declares 2147483648 bytes, more than the 67108864 a read takes; not read",
         true},
    };
    auto& fu = FileUtils::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string zip = root_ + "/pkg/app.zip";
        std::vector<testzip::Entry> entries = c.entries;
        // A good entry goes into each archive, to tell a rejected archive from a single rejected
        // entry.
        entries.push_back({"ok.txt", "fine"});
        ASSERT_TRUE(testzip::write(zip, "", "", entries, true));
        // A null function means that the entry names alone make the case, and calling an empty
        // std::function would throw.
        if (c.spoil) c.spoil(zip);
        // Capture starts before the archive is set, so lines logged while it is being opened are
        // counted as well.
        testing::internal::CaptureStderr();
        fu.setAssetsPath(zip);
        // Repeats show that the message is not logged per read. For the cut archive, two rounds of
        // two calls and the ok.txt read below make five failed attempts, yet one line is expected.
        for (int round = 0; round < 2; ++round) {
            for (const auto& name : c.names) {
                const std::vector<unsigned char> got = fu.getDataFromFile(name);
                EXPECT_TRUE(got.empty()) << name << ": " << bytesOf(got);
                EXPECT_EQ(fu.openStream(name), nullptr) << name;
            }
        }
        // Read before the capture ends, so that a message caused by this read would also be
        // counted.
        const bool okReads = bytesOf(fu.getDataFromFile("ok.txt")) == "fine";
        const std::vector<std::string> lines = logLines(testing::internal::GetCapturedStderr());
        // Has to be an ASSERT: the checks below index lines[0], which does not exist when nothing
        // was logged.
        ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
        EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        EXPECT_EQ(okReads, c.okStillReads);
    }
}

TEST_F(AssetSourceTest, PicturesSoundsAndFontsDecodeFromAZip) {
    const std::string assets = TAVREL_ASSETS_DIR;
    const char* fontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    ASSERT_TRUE(fs::exists(fontFile)) << "fonts-wqy-microhei is installed by scripts/deps.sh";
    const std::string zip = root_ + "/media.zip";
    ASSERT_TRUE(testzip::write(zip, "", "",
                               {{"ball.png", testzip::readAll(assets + "/ball.png")},
                                {"ef_btn.mp3", testzip::readAll(assets + "/ef_btn.mp3")},
                                {"bgmusic_menu.mp3", testzip::readAll(assets + "/bgmusic_menu.mp3")},
                                {"fonts/f.ttc", testzip::readAll(fontFile)}}));
    auto& fu = FileUtils::instance();

    // The same short name is loaded under two assets paths, first from the folder and then from
    // the zip, so the only difference is where the bytes come from.
    fu.setAssetsPath(assets);
    stage::RefPtr<stage::Texture2D> onDisk(stage::Texture2D::createWithFile("ball.png"));
    fu.setAssetsPath(zip);
    stage::RefPtr<stage::Texture2D> zipped(stage::Texture2D::createWithFile("ball.png"));
    ASSERT_GT(onDisk->getPixelsWide(), 0);
    EXPECT_EQ(zipped->getPixelsWide(), onDisk->getPixelsWide());
    EXPECT_EQ(zipped->getPixelsHigh(), onDisk->getPixelsHigh());
    EXPECT_TRUE(zipped->getPixels() == onDisk->getPixels());
    // Both references go before the pool is drained, so that the textures are not kept alive into
    // the font and sound checks.
    onDisk.reset();
    zipped.reset();
    stage::ReleasePool::instance().drain();

    ASSERT_TRUE(TTF_WasInit() || TTF_Init() == 0);
    auto* fromZip = static_cast<TTF_Font*>(stage::FontLibrary::openFontFile("fonts/f.ttc", 30, 0, 72));
    // The absolute path still opens from disk while the assets path points at the zip, which gives
    // a reference font opened with the same arguments.
    auto* fromDisk = static_cast<TTF_Font*>(stage::FontLibrary::openFontFile(fontFile, 30, 0, 72));
    ASSERT_NE(fromZip, nullptr);
    ASSERT_NE(fromDisk, nullptr);
    EXPECT_EQ(TTF_FontHeight(fromZip), TTF_FontHeight(fromDisk));
    // The last output of each call is the glyph's advance, kept apart in a and b; the box values
    // are overwritten and not compared. Requiring a above 0 rules out two equal but empty results.
    int a = 0, b = 0, minx, maxx, miny, maxy;
    EXPECT_EQ(TTF_GlyphMetrics32(fromZip, 0x4E2D, &minx, &maxx, &miny, &maxy, &a), 0);
    EXPECT_EQ(TTF_GlyphMetrics32(fromDisk, 0x4E2D, &minx, &maxx, &miny, &maxy, &b), 0);
    EXPECT_EQ(a, b);
    EXPECT_GT(a, 0);
    TTF_CloseFont(fromZip);
    TTF_CloseFont(fromDisk);

    // Sounds decode from the zip on an audio device (SDL's dummy device plays into nothing).
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto& audio = stage::AudioPlayer::instance();
    // Ends any player that is already running, so that the next sound call starts one with the
    // driver just set.
    stage::AudioPlayer::end();
    EXPECT_NE(audio.playEffect("ef_btn.mp3"), 0u);
    // Without a device sounds are accepted undecoded, so the checks here would prove nothing about
    // decoding from the zip.
    ASSERT_TRUE(audio.hasDevice());
    EXPECT_EQ(audio.cachedEffectCount(), 1u);
    audio.playBackgroundMusic("bgmusic_menu.mp3", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    // Leaves no player on the dummy driver behind for later tests.
    stage::AudioPlayer::end();
}

}  // namespace
