// Fonts found without fontconfig, the way a phone lists them: a fonts directory with its
// fonts.xml. Built here from the very files fontconfig picks, it draws the same text pictures;
// a missing or broken fonts.xml falls back to the files the directory holds, said in one line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/stage/StageFixture.h"
#include "stage/node/Label.h"
#include "stage/render/Font.h"
#include "stage/render/fonts/fontconfig/FontconfigLookup.h"
#include "stage/render/fonts/fontsxml/FontsXmlLookup.h"

namespace {

namespace fs = std::filesystem;
using stage::FontLibrary;

// Latin letters, Chinese and emoji in one line, so that a wrong choice of either the text face or
// the emoji face changes the picture.
const char* const kText = "LED 你好 Ab 😀 ❤️";

// Adds a temporary fonts directory to the stage fixture and starts each test with the fontconfig
// lookup. The usual order is linkFonts, then phoneXml, then a lookup on the directory, with
// picture drawing through whichever lookup is set at the time.
class FontLookupTest : public stagetest::StageTest {
protected:
    FontLookupTest() : StageTest(stage::Size(420.f, 80.f)) {}
    void SetUp() override {
        stagetest::StageTest::SetUp();
        char tmpl[] = "/tmp/stage-fonts-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        FontLibrary::instance().setLookup(std::make_unique<stage::FontconfigLookup>());
    }
    void TearDown() override {
        // The library is shared by all tests of the process; left alone, it would go on looking in
        // the directory removed below.
        FontLibrary::instance().setLookup(std::make_unique<stage::FontconfigLookup>());
        std::error_code ec;
        fs::remove_all(dir_, ec);
        stagetest::StageTest::TearDown();
    }
    // The text drawn in the app's label font, read back.
    std::vector<uint8_t> picture() {
        // A new label for each call, so that its font is looked up through the current lookup. It
        // is placed at the middle of the 420 by 80 scene and removed after the pixels are read,
        // which keeps it out of the next picture.
        stage::Label* label = stage::Label::createWithSystemFont(kText, "Arial", 30);
        label->setPosition(stage::Vec2(210.f, 40.f));
        scene_->addChild(label);
        draw();
        std::vector<uint8_t> px = renderer_->readPixels();
        label->removeFromParent();
        return px;
    }
    // A phone's font files, as links to the files fontconfig chose, under a phone's file names.
    void linkFonts() {
        // Asks fontconfig directly, whatever lookup the library uses at the moment. The three
        // faces are kept because phoneXml writes the index of the Chinese one and the tests
        // compare paths with them.
        stage::FontconfigLookup fc;
        sans_ = fc.match("sans-serif");
        cjk_ = fc.chinese();
        emoji_ = fc.emoji();
        ASSERT_TRUE(sans_.found() && cjk_.found() && emoji_.found())
            << "the fonts of scripts/deps.sh (WenQuanYi Micro Hei, Noto Color Emoji) are missing";
        // Links carry the same font data under another path, so a picture can differ only through
        // the choice of face, while pathOf still tells which lookup made that choice.
        ASSERT_EQ(symlink(sans_.path.c_str(), (dir_ + "/Roboto-Regular.ttf").c_str()), 0);
        ASSERT_EQ(symlink(cjk_.path.c_str(), (dir_ + "/NotoSansCJK-Regular.ttc").c_str()), 0);
        ASSERT_EQ(symlink(emoji_.path.c_str(), (dir_ + "/NotoColorEmoji.ttf").c_str()), 0);
    }
    // Needs linkFonts first, for the face index. The list is full of traps: faces whose files are
    // not linked, a file name followed by white space and a child element, an alias of an alias,
    // and a Japanese family that names the same collection before the Chinese one. The families up
    // and down reach real files through a path with a slash, which must be refused.
    std::string phoneXml() const {
        return R"(<?xml version="1.0" encoding="utf-8"?>
<!-- the families of this directory -->
<familyset version="23">
    <family name="sans-serif">
        <font weight="100" style="normal">Roboto-Thin.ttf</font>
        <font weight="400" style="italic">Roboto-Italic.ttf</font>
        <font weight="400" style="normal">Roboto-Regular.ttf
          <axis tag="wdth" stylevalue="100" />
        </font>
    </family>
    <alias name="arial" to="sans-serif" />
    <alias name="helvetica" to="arial" />
    <family name="serif"><font weight="400" style="normal">NotoSerif-Regular.ttf</font></family>
    <alias name="times" to="serif" />
    <family name="monospace"><font weight="400" style="normal">DroidSansMono.ttf</font></family>
    <family name="up"><font weight="400" style="normal">../)" +
               fs::path(dir_).filename().string() + R"(/Roboto-Regular.ttf</font></family>
    <family name="down"><font weight="400" style="normal">sub/Roboto-Regular.ttf</font></family>
    <family lang="ja"><font weight="400" style="normal" index="0">NotoSansCJK-Regular.ttc</font></family>
    <family lang="zh-Hans">
        <font weight="400" style="normal" index=")" +
               std::to_string(cjk_.index) + R"(">NotoSansCJK-Regular.ttc</font>
    </family>
    <family lang="und-Zsye"><font weight="400" style="normal">NotoColorEmoji.ttf</font></family>
</familyset>
)";
    }
    // Has no trailing slash, unlike a path to append to directly; each use adds its own.
    std::string dir_;
    stage::FontFace sans_, cjk_, emoji_;
};

// Splits captured output into its lines and drops empty ones, so a blank line is not counted as a
// message. A last line without a line break is kept.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        if (nl > start) out.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

TEST_F(FontLookupTest, AFontsDirectoryDrawsTheTextAsFontconfigDoes) {
    linkFonts();
    // The reference picture, drawn while the lookup from SetUp is still in place.
    const std::vector<uint8_t> fontconfig = picture();
    auto& fonts = FontLibrary::instance();
    // The library gives the label font name the Chinese face, which is why the file checked for
    // each case below is the CJK one and not Roboto.
    ASSERT_EQ(fonts.pathOf(fonts.resolve("Arial")), cjk_.path);
    size_t ink = 0, colour = 0;
    // Four bytes to a pixel. One that differs from the first pixel in its first two channels
    // counts as ink; one whose first three channels are not all equal counts as coloured. On a
    // white ground (0, 0, 0) is ink only, while (250, 200, 40) is both. Without these counts two
    // blank pictures would pass as equal.
    for (size_t i = 0; i + 3 < fontconfig.size(); i += 4) {
        ink += fontconfig[i] != fontconfig[0] || fontconfig[i + 1] != fontconfig[1];
        colour += fontconfig[i] != fontconfig[i + 1] || fontconfig[i + 1] != fontconfig[i + 2];
    }
    ASSERT_GT(ink, 1000u);
    ASSERT_GT(colour, 100u);  // the emoji in their own colours

    // One state of the fonts directory and what may be logged about it; the picture has to be the
    // same in each.
    struct Case {
        const char* what;
        const char* xml;   // null: no fonts.xml
        std::string line;  // the one log line; empty: none
        bool notAFont;     // the directory holds Broken.ttf, which is not a font
    };
    const std::string phone = phoneXml();
    // The regular face listed first is not a font: the next regular one is used. The Chinese
    // family lists the same file first (it is said once).
    std::string broken = phone;
    const std::string thin = "<font weight=\"100\" style=\"normal\">Roboto-Thin.ttf</font>";
    // The thin face is listed before the real regular one. Changing its weight to 400 makes the
    // bad file the first regular candidate, so the lookup must move on after failing to open it.
    broken.replace(broken.find(thin), thin.size(), "<font weight=\"400\" style=\"normal\">Broken.ttf</font>");
    const std::string chinese = "<family lang=\"zh-Hans\">";
    broken.insert(broken.find(chinese) + chinese.size(), "<font weight=\"400\">Broken.ttf</font>");
    // A list larger than a phone's could be is not read at all.
    std::string huge = phone;
    // 2097152 filler bytes, twice what is allowed. They sit inside a comment, so the list is still
    // well formed and only its size can be the reason to refuse it.
    huge.insert(huge.find("<familyset"), "<!-- " + std::string(2u << 20, 'x') + " -->\n");
    // The cases hold pointers into phone, broken and huge, so those strings must not be changed
    // from here on. A list that parses but names no usable file falls back to the directory
    // without a line, while a list that is missing, unreadable or too large is reported.
    const std::vector<Case> cases = {
        {"fonts.xml", phone.c_str(), "", false},
        {"no fonts.xml", nullptr, "fonts.xml not found; using the fonts in", false},
        {"cut short", "<familyset><family name=\"sans-serif\"><font weight=\"400\">Roboto-Regular.ttf",
         "fonts.xml cannot be read (<font> does not end at line 1", false},
        {"mismatched tags", "<familyset><family name=\"sans-serif\"></font></familyset>",
         "fonts.xml cannot be read (</font> closes <family>", false},
        {"not a family set", "<fonts><font>Roboto-Regular.ttf</font></fonts>",
         "fonts.xml cannot be read (the root element is <fonts>, not <familyset>)", false},
        {"names no usable file", "<familyset><family name=\"sans-serif\"><font>../x.ttf</font></family></familyset>",
         "", false},
        {"a listed face is not a font", broken.c_str(), "/Broken.ttf (face 0) is not a font that can be opened", true},
        {"a file of the directory is not a font",
         "<familyset><family name=\"sans-serif\"><font>../x.ttf</font></family></familyset>",
         "/Broken.ttf (face 0) is not a font that can be opened", true},
        {"larger than a font list may be", huge.c_str(),
         "fonts.xml is " + std::to_string(huge.size()) + " bytes, more than the 1048576 a font list may have", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files are taken away first, since the case before may have left them.
        fs::remove(dir_ + "/fonts.xml");
        if (c.xml) std::ofstream(dir_ + "/fonts.xml") << c.xml;
        fs::remove(dir_ + "/Broken.ttf");
        if (c.notAFont) std::ofstream(dir_ + "/Broken.ttf") << "not a font, only its name";
        // The capture covers setting the directory as well as drawing, so a line from either step
        // counts towards the one allowed.
        testing::internal::CaptureStderr();
        fonts.useFontsDirectory(dir_);
        const std::vector<uint8_t> fromDir = picture();
        const std::vector<std::string> said = lines(testing::internal::GetCapturedStderr());
        // The faces are the directory's files, not fontconfig's.
        EXPECT_EQ(fonts.pathOf(fonts.resolve("Arial")), dir_ + "/NotoSansCJK-Regular.ttc");
        EXPECT_EQ(fonts.pathOf(fonts.emojiFont()), dir_ + "/NotoColorEmoji.ttf");
        // Byte for byte the same, also in the cases that fall back to the files of the directory.
        EXPECT_TRUE(fromDir == fontconfig);
        if (c.line.empty()) {
            // The message after << is evaluated only when the check fails, that is when there is a
            // first line to show.
            EXPECT_TRUE(said.empty()) << said.front();
        } else {
            // Stops the test on another count, because the next check reads the first line.
            ASSERT_EQ(said.size(), 1u);
            EXPECT_NE(said[0].find(c.line), std::string::npos) << said[0];
        }
    }
}

TEST_F(FontLookupTest, AFontFileThatIsNotAFontIsToldOnceAndDrawsNothing) {
    const std::string file = dir_ + "/NotAFont.ttf";
    std::ofstream(file) << "text, not a font";
    auto& fonts = FontLibrary::instance();
    testing::internal::CaptureStderr();
    // A path that is no font still gets an id. The failure shows in what the id yields: zero
    // metrics, zero advance and no raster font.
    const int id = fonts.resolve(file);
    // Asked three times over, since the file must be reported once and not for each request.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(fonts.metrics(id, 20.f).lineSkip, 0.f);
        EXPECT_EQ(fonts.advance(id, 20.f, 'A'), 0.f);
        EXPECT_EQ(fonts.rasterFont(id, 20), nullptr);
    }
    const int missing = fonts.resolve(dir_ + "/Missing.ttf");
    EXPECT_EQ(fonts.rasterFont(missing, 20), nullptr);
    // Once found to be no font, the file is not read again (it is not opened for each glyph).
    fs::remove(file);
    // A real font now lies under the same name, so a second attempt to open the file would succeed
    // and show up in the next check.
    fs::copy_file(fonts.pathOf(fonts.resolve("sans-serif")), file);
    // A size not asked for before, so the null cannot be merely a remembered answer for size 20.
    EXPECT_EQ(fonts.rasterFont(id, 24), nullptr);
    const std::vector<std::string> said = lines(testing::internal::GetCapturedStderr());
    // One line for each bad path, with different wording for a file that is no font and for one
    // that does not exist.
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find(file + " is not a font that can be opened"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find(dir_ + "/Missing.ttf is not there"), std::string::npos) << said[1];
}

TEST_F(FontLookupTest, NamesAliasesAndLanguagesPickTheirFaces) {
    linkFonts();
    // Every face of the first family is there and usable (the regular one is chosen), so is the
    // serif one, and so are the files that names with a '/' reach (they are not used).
    for (const char* name : {"Roboto-Thin.ttf", "Roboto-Italic.ttf", "NotoSerif-Regular.ttf"})
        ASSERT_EQ(symlink(sans_.path.c_str(), (dir_ + "/" + name).c_str()), 0);
    // The file named by the family down really exists, so only the slash in its name can keep it
    // from being used.
    fs::create_directories(dir_ + "/sub");
    ASSERT_EQ(symlink(sans_.path.c_str(), (dir_ + "/sub/Roboto-Regular.ttf").c_str()), 0);
    std::ofstream(dir_ + "/fonts.xml") << phoneXml();
    // Used directly, without the library, to see the lookup's own answers: here Arial is Roboto,
    // while the library gives that name the Chinese face.
    stage::FontsXmlLookup lookup(dir_);
    struct Case {
        const char* family;
        std::string path;
    };
    // Unknown names and names whose files are missing or outside the directory take the first
    // family, sans-serif.
    const std::vector<Case> cases = {
        {"sans-serif", dir_ + "/Roboto-Regular.ttf"},  {"Arial", dir_ + "/Roboto-Regular.ttf"},
        {"HELVETICA", dir_ + "/Roboto-Regular.ttf"},   {"serif", dir_ + "/NotoSerif-Regular.ttf"},
        {"Times", dir_ + "/NotoSerif-Regular.ttf"},    {"monospace", dir_ + "/Roboto-Regular.ttf"},
        {"up", dir_ + "/Roboto-Regular.ttf"},          {"down", dir_ + "/Roboto-Regular.ttf"},
        {"Marker Felt", dir_ + "/Roboto-Regular.ttf"},
    };
    // HELVETICA shows the whole path: it is matched without regard to case, goes by alias to
    // arial, from there to sans-serif, and takes the face that is upright with weight 400. The
    // file for monospace is not in the directory, so that name ends at the first family too.
    for (const auto& c : cases) EXPECT_EQ(lookup.match(c.family).path, c.path) << c.family;
    const stage::FontFace zh = lookup.chinese();
    EXPECT_EQ(zh.path, dir_ + "/NotoSansCJK-Regular.ttc");
    // The index written in the zh-Hans family, although the ja family above it names the same file
    // with index 0.
    EXPECT_EQ(zh.index, cjk_.index);
    EXPECT_TRUE(zh.chinese);
    EXPECT_EQ(lookup.emoji().path, dir_ + "/NotoColorEmoji.ttf");

    // A phone keeps fonts.xml in /system/etc beside /system/fonts.
    fs::create_directories(dir_ + "/system/etc");
    fs::create_directories(dir_ + "/system/fonts");
    // Moved, not copied: the fonts directory itself then holds no list, so the new lookup can find
    // it only in the etc directory beside it.
    fs::rename(dir_ + "/fonts.xml", dir_ + "/system/etc/fonts.xml");
    for (const char* f : {"Roboto-Regular.ttf", "NotoSansCJK-Regular.ttc", "NotoColorEmoji.ttf"})
        fs::rename(dir_ + "/" + f, dir_ + "/system/fonts/" + f);
    testing::internal::CaptureStderr();
    stage::FontsXmlLookup phone(dir_ + "/system/fonts");
    // No line about a missing list, and none about the listed faces whose files were not moved
    // along.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(phone.chinese().path, dir_ + "/system/fonts/NotoSansCJK-Regular.ttc");
}

TEST(FontsXml, CharacterReferencesCommentsAndNestingLimits) {
    std::vector<stage::FontsXmlLookup::Family> families;
    std::map<std::string, std::string> aliases;
    std::string error;
    // Covers both kinds of quotes, a comment, and an element that closes itself. The reference
    // &#45; is a hyphen, so the name becomes Sans-Serif and is then lowered to sans-serif. Alias
    // names and targets are lowered as well, while lang keeps its capitals and the file name loses
    // only the spaces around it.
    ASSERT_TRUE(stage::FontsXmlLookup::parse(
        "<familyset><!-- c --><family name='Sans&#45;Serif' lang=\"zh-Hans\"><font weight=\"700\" "
        "style=\"italic\" index=\"3\"> A&amp;B.ttf </font></family><alias name=\"x\" to=\"Y\"/></familyset>",
        families, aliases, error))
        << error;
    ASSERT_EQ(families.size(), 1u);
    EXPECT_EQ(families[0].name, "sans-serif");
    EXPECT_EQ(families[0].lang, "zh-Hans");
    ASSERT_EQ(families[0].fonts.size(), 1u);
    EXPECT_EQ(families[0].fonts[0].file, "A&B.ttf");
    EXPECT_EQ(families[0].fonts[0].weight, 700);
    EXPECT_EQ(families[0].fonts[0].style, "italic");
    EXPECT_EQ(families[0].fonts[0].index, 3);
    EXPECT_EQ(aliases.at("x"), "y");

    std::string deep = "<familyset>";
    for (int i = 0; i < 200; ++i) deep += "<a>";
    // Each of these must be refused: no root at all, a root left open, an attribute value without
    // quotes, a second root, an unknown entity, and 200 nested elements. Only the result is
    // checked, as the output containers are reused from one text to the next.
    for (const std::string& bad :
         {std::string(""), std::string("<familyset>"), std::string("<familyset a=b/>"), std::string("<familyset/><x/>"),
          std::string("<familyset>&bogus;</familyset>"), deep})
        EXPECT_FALSE(stage::FontsXmlLookup::parse(bad, families, aliases, error)) << bad.substr(0, 40);
}

}  // namespace
