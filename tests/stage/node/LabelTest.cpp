// Labels: layout at the design size (content size, wrapping, alignment) and text drawn at its
// on-screen pixel size.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/stage/StageFixture.h"
#include "stage/base/Utf8.h"
#include "stage/node/Label.h"
#include "stage/render/Font.h"
#include "stage/render/GlyphCache.h"

using namespace stage;

namespace {

class LabelTest : public stagetest::StageTest {
protected:
    // Ink bounds (view pixels) of everything that is not the clear colour; false when none.
    bool inkBounds(int& x0, int& y0, int& x1, int& y1) const {
        x0 = y0 = 1 << 30;
        x1 = y1 = -1;
        std::vector<uint8_t> px = renderer_->readPixels();
        for (int y = 0; y < renderer_->height(); ++y)
            for (int x = 0; x < renderer_->width(); ++x) {
                const uint8_t* p = &px[(size_t(y) * renderer_->width() + x) * 4];
                if (p[0] + p[1] + p[2] > 0) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        return x1 >= 0;
    }
    // Lines of the layout: glyphs grouped by baseline.
    static std::vector<std::vector<PlacedGlyph>> lines(const Label* l) {
        std::vector<std::vector<PlacedGlyph>> out;
        for (const PlacedGlyph& g : l->getGlyphs()) {
            if (out.empty() || out.back().front().baseline != g.baseline) out.emplace_back();
            out.back().push_back(g);
        }
        return out;
    }
};

TEST_F(LabelTest, ArialAndMarkerFeltResolveToAFontWithChinese) {
    auto& fonts = FontLibrary::instance();
    for (const char* name : {"Arial", "Marker Felt"}) {
        int id = fonts.resolve(name);
        ASSERT_GE(id, 0) << name;
        // Both scripts have real advances (a missing glyph would still have one, but then the
        // glyph bitmap of a CJK character would be the same box for every character).
        EXPECT_GT(fonts.advance(id, 40, 'A'), 10.f);
        const GlyphBitmap* zhong = GlyphCache::instance().glyph(id, 40, 72, 0x4E2D);
        const GlyphBitmap* guo = GlyphCache::instance().glyph(id, 40, 72, 0x56FD);
        ASSERT_TRUE(zhong && guo);
        EXPECT_GT(zhong->width, 10);
        EXPECT_NE(zhong->coverage, guo->coverage) << name;
    }
}

TEST_F(LabelTest, ContentSizeIsTheTextExtentOrTheDimensions) {
    Label* one = Label::createWithSystemFont("Hello", "Arial", 30);
    Label* two = Label::createWithSystemFont("Hello\nHello there", "Arial", 30);
    Label* empty = Label::createWithSystemFont("", "Arial", 30);
    FontMetrics m = FontLibrary::instance().metrics(FontLibrary::instance().resolve("Arial"), 30);
    EXPECT_GT(one->getContentSize().width, 30.f);
    EXPECT_FLOAT_EQ(one->getContentSize().height, m.lineSkip);
    EXPECT_EQ(two->getStringNumLines(), 2u);
    EXPECT_FLOAT_EQ(two->getContentSize().height, 2 * m.lineSkip);
    EXPECT_GT(two->getContentSize().width, one->getContentSize().width);  // the longest line
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    EXPECT_EQ(one->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Twice the size, twice the extent: metrics scale with the design size.
    Label* dbl = Label::createWithSystemFont("Hello", "Arial", 60);
    EXPECT_NEAR(dbl->getContentSize().width, 2 * one->getContentSize().width, 3.f);
    // Dimensions fix the content size.
    Label* boxed = Label::createWithSystemFont("Hello", "Arial", 30, Size(500, 120));
    EXPECT_EQ(boxed->getContentSize(), Size(500, 120));
    boxed->setString("Hello again");
    EXPECT_EQ(boxed->getContentSize(), Size(500, 120));
    one->setString("Hello, world");
    EXPECT_GT(one->getContentSize().width, dbl->getContentSize().width / 2 + 20);
    ValueFields f;
    one->describe(f);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0].first, "text");
    EXPECT_EQ(f[0].second.asString(), "Hello, world");
}

TEST_F(LabelTest, WrapsLatinAtSpacesAndChineseBetweenCharacters) {
    struct Case {
        const char* text;
        float width;
    };
    const Case cases[] = {
        {"the quick brown fox jumps over the lazy dog again and again", 200},
        {"\xE4\xB8\xAD\xE6\x96\x87\xE6\x8D\xA2\xE8\xA1\x8C\xE6\xB5\x8B\xE8\xAF\x95\xE6\x96\x87\xE5\xAD\x97\xE4\xBD\xA0"
         "\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C",
         100},  // 中文换行测试文字你好世界
        {"mixed \xE4\xB8\xAD\xE6\x96\x87 text \xE4\xBD\xA0\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C words", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* l = Label::createWithSystemFont(c.text, "Arial", 24, Size(c.width, 0));
        auto ls = lines(l);
        ASSERT_GE(ls.size(), 2u);
        size_t glyphs = 0;
        for (auto& line : ls) {
            glyphs += line.size();
            float right = line.back().x + line.back().advance;
            EXPECT_GE(line.front().x, -0.01f);
            EXPECT_LE(right, c.width + 0.5f);
        }
        // Every non-space character is laid out exactly once, none split.
        std::vector<uint32_t> cps = utf8Decode(c.text);
        EXPECT_EQ(glyphs, size_t(std::count_if(cps.begin(), cps.end(), [](uint32_t cp) { return cp != ' '; })));
        for (const PlacedGlyph& g : l->getGlyphs()) EXPECT_NE(g.codepoint, 0xFFFDu);
    }
    // Latin words are never split: each line starts at a word start.
    Label* l = Label::createWithSystemFont("alpha beta gamma delta epsilon", "Arial", 24, Size(130, 0));
    std::string firsts;
    for (auto& line : lines(l)) firsts += char(line.front().codepoint);
    for (char ch : firsts) EXPECT_NE(std::string("abgde").find(ch), std::string::npos) << firsts;
    // A word longer than the width is broken where it must.
    Label* longWord = Label::createWithSystemFont("abcdefghijklmnopqrstuvwxyz", "Arial", 24, Size(100, 0));
    EXPECT_GE(longWord->getStringNumLines(), 2u);
    // Without dimensions nothing wraps.
    EXPECT_EQ(Label::createWithSystemFont(cases[0].text, "Arial", 24)->getStringNumLines(), 1u);
}

// Chinese line rules: at any width of four characters or more, no line starts with closing punctuation (。，、”》) and
// none ends with opening punctuation (“《); a line that cannot break elsewhere is still cut.
TEST_F(LabelTest, WrappedChineseKeepsPunctuationWithItsCharacter) {
    const std::string text =
        "注销账号后，我们将删除服务器上与您的用户标识相关的反馈信息，本机保存的反馈内容也会被清除。"
        "请在下方修改后点击“提交修改”，使用前请仔细阅读《用户协议》与《隐私政策》。";
    const std::u32string closing = U"，。、”》";
    const std::u32string opening = U"“《";
    for (float width = 100.f; width <= 420.f; width += 5.f) {
        SCOPED_TRACE(width);
        Label* l = Label::createWithSystemFont(text, "Arial", 24, Size(width, 0));
        auto ls = lines(l);
        ASSERT_GE(ls.size(), 2u);
        size_t glyphs = 0;
        for (size_t n = 0; n < ls.size(); ++n) {
            glyphs += ls[n].size();
            if (n > 0) {
                EXPECT_EQ(closing.find(char32_t(ls[n].front().codepoint)), std::u32string::npos) << "line " << n;
            }
            if (n + 1 < ls.size()) {
                EXPECT_EQ(opening.find(char32_t(ls[n].back().codepoint)), std::u32string::npos) << "line " << n;
            }
            EXPECT_LE(ls[n].back().x + ls[n].back().advance, width + 0.5f);
        }
        EXPECT_EQ(glyphs, utf8Decode(text).size());
    }
    // Nothing but punctuation: no allowed break, so the lines are cut where they must be.
    Label* marks = Label::createWithSystemFont("。。。。。。。。。。。。", "Arial", 24, Size(60, 0));
    EXPECT_GE(marks->getStringNumLines(), 2u);
}

TEST_F(LabelTest, AlignmentPlacesLinesInsideTheDimensions) {
    const Size box(300, 200);
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
    };
    for (Case c :
         {Case{TextHAlignment::LEFT, TextVAlignment::TOP}, Case{TextHAlignment::CENTER, TextVAlignment::CENTER},
          Case{TextHAlignment::RIGHT, TextVAlignment::BOTTOM}}) {
        Label* l = Label::createWithSystemFont("one two three four five six seven", "Arial", 30, box, c.h, c.v);
        auto ls = lines(l);
        ASSERT_GE(ls.size(), 2u);
        FontMetrics m = FontLibrary::instance().metrics(FontLibrary::instance().resolve("Arial"), 30);
        for (auto& line : ls) {
            float left = line.front().x, right = box.width - (line.back().x + line.back().advance);
            if (c.h == TextHAlignment::LEFT) {
                EXPECT_NEAR(left, 0.f, 0.01f);
            }
            if (c.h == TextHAlignment::RIGHT) {
                EXPECT_NEAR(right, 0.f, 0.01f);
            }
            if (c.h == TextHAlignment::CENTER) {
                EXPECT_NEAR(left, right, 0.01f);
            }
        }
        float top = ls.front().front().baseline + m.ascent;
        float bottom = box.height - top + float(ls.size()) * m.lineSkip;  // block bottom from the top
        if (c.v == TextVAlignment::TOP) {
            EXPECT_NEAR(top, box.height, 0.01f);
        }
        if (c.v == TextVAlignment::BOTTOM) {
            EXPECT_NEAR(bottom, box.height, 0.01f);
        }
        if (c.v == TextVAlignment::CENTER) {
            EXPECT_NEAR(box.height - top, box.height - bottom, 0.01f);
        }
    }
}

TEST_F(LabelTest, WrappedCentredTextIsDrawnInsideItsBox) {
    // A 200 x 120 box centred at (200, 150): x 100..300, y 90..210 (view rows 90..210).
    Label* l = Label::createWithSystemFont("centred text that wraps onto three lines here", "Arial", 24, Size(200, 120),
                                           TextHAlignment::CENTER, TextVAlignment::CENTER);
    l->setPosition(200, 150);
    scene_->addChild(l);
    draw();
    int x0, y0, x1, y1;
    ASSERT_TRUE(inkBounds(x0, y0, x1, y1));
    EXPECT_GE(x0, 100);
    EXPECT_LE(x1, 300);
    EXPECT_GE(y0, 90);
    EXPECT_LE(y1, 210);
    // Centred both ways: the ink's margins match within a few pixels.
    EXPECT_NEAR(x0 - 100, 300 - x1, 12);
    EXPECT_NEAR(y0 - 90, 210 - y1, 12);
    EXPECT_GT(y1 - y0, 60);  // three lines, not one
}

TEST_F(LabelTest, TextColourOpacityAndTint) {
    Label* l = Label::createWithSystemFont("\xE2\x96\x88", "Arial", 60);  // a full block
    l->setTextColor(Color4B(255, 0, 0, 255));
    l->setPosition(200, 150);
    scene_->addChild(l);
    draw();
    int x0, y0, x1, y1;
    ASSERT_TRUE(inkBounds(x0, y0, x1, y1));
    Color4B mid = renderer_->pixelAt((x0 + x1) / 2, (y0 + y1) / 2);
    EXPECT_TRUE(stagetest::near(mid, 255, 0, 0)) << mid;
    l->setOpacity(128);
    l->setColor(Color3B(128, 255, 255));
    draw();
    mid = renderer_->pixelAt((x0 + x1) / 2, (y0 + y1) / 2);
    EXPECT_TRUE(stagetest::near(mid, 64, 0, 0, 4)) << mid << " at " << (x0 + x1) / 2 << "," << (y0 + y1) / 2;
}

TEST_F(LabelTest, ScaledTextIsRasterisedAtItsOnScreenSize) {
    // A glyph of size 15 at scale 4 must look like size 60 at scale 1 (rasterised at 60 px), not
    // like a magnified 15-px glyph. The two inks are compared after aligning their boxes.
    struct Ink {
        int x0, y0, x1, y1;
        std::vector<uint8_t> px;
    };
    auto render = [&](float size, float scale) {
        scene_->removeAllChildren();
        Label* l = Label::createWithSystemFont("\xE4\xB8\xAD", "Arial", size);  // 中
        l->setScale(scale);
        l->setPosition(200, 150);
        scene_->addChild(l);
        draw();
        Ink ink;
        EXPECT_TRUE(inkBounds(ink.x0, ink.y0, ink.x1, ink.y1));
        ink.px = renderer_->readPixels();
        return ink;
    };
    Ink big = render(60, 1), scaled = render(15, 4);
    EXPECT_NEAR(big.x1 - big.x0, scaled.x1 - scaled.x0, 2);
    EXPECT_NEAR(big.y1 - big.y0, scaled.y1 - scaled.y0, 2);
    size_t differ = 0, inked = 0;
    for (int y = 0; y <= big.y1 - big.y0; ++y)
        for (int x = 0; x <= big.x1 - big.x0; ++x) {
            int a = big.px[(size_t(big.y0 + y) * 400 + big.x0 + x) * 4];
            int b = scaled.px[(size_t(scaled.y0 + y) * 400 + scaled.x0 + x) * 4];
            if (a > 0) ++inked;
            if (std::abs(a - b) > 60) ++differ;
        }
    ASSERT_GT(inked, 300u);
    EXPECT_LT(differ, inked / 10) << differ << " of " << inked;
    // Non-uniform scale: twice as wide as tall is rasterised wide, not stretched afterwards.
    scene_->removeAllChildren();
    Label* wide = Label::createWithSystemFont("Wide", "Arial", 20);
    wide->setScale(4, 2);
    wide->setPosition(200, 150);
    scene_->addChild(wide);
    draw();
    int x0, y0, x1, y1;
    ASSERT_TRUE(inkBounds(x0, y0, x1, y1));
    EXPECT_NEAR(float(x1 - x0 + 1), wide->getContentSize().width * 4, wide->getContentSize().width * 0.5f);
}

TEST_F(LabelTest, RotatedTextIsDrawnTurned) {
    Label* l = Label::createWithSystemFont("IIIIIIIIIIIIIIII", "Arial", 30);
    l->setPosition(200, 150);
    l->setRotation(90);
    scene_->addChild(l);
    draw();
    int x0, y0, x1, y1;
    ASSERT_TRUE(inkBounds(x0, y0, x1, y1));
    EXPECT_GT(y1 - y0, 2 * (x1 - x0));  // tall, not wide
    EXPECT_NEAR((x0 + x1) / 2, 200, 20);
}

TEST_F(LabelTest, Utf8HelpersCountCodePointsAndNeverSplitASequence) {
    const std::string s = "a\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a 中 😀 z
    EXPECT_EQ(utf8Length(s), 4u);
    EXPECT_EQ(utf8PrefixBytes(s, 2), 4u);
    EXPECT_EQ(utf8PrefixBytes(s, 3), 8u);
    EXPECT_EQ(utf8PrefixBytes(s, 99), s.size());
    // A cut to a size backs up to the start of the character it would split.
    const size_t cuts[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}, {5, 4}, {7, 4}, {8, 8}, {9, 9}, {50, 9}};
    for (const auto& c : cuts) EXPECT_EQ(utf8CutLength(s, c[0]), c[1]) << c[0];
    EXPECT_EQ(utf8CutLength("ab\x80\x80\x80\x80"
                            "cd",
                            5),
              5u);  // broken text: cut where asked
    EXPECT_EQ(utf8Decode(s), (std::vector<uint32_t>{'a', 0x4E2D, 0x1F600, 'z'}));
    // Broken input: a cut sequence and a stray continuation byte each become one U+FFFD.
    EXPECT_EQ(utf8Decode("\xE4\xB8"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
    EXPECT_EQ(utf8Decode("\x80x"), (std::vector<uint32_t>{0xFFFD, 'x'}));
    // Forms that decode to no character: overlong, surrogate half, beyond U+10FFFF, F8 and up.
    struct Case {
        const char* name;
        std::string bytes;
        size_t replaced;
    } cases[] = {{"overlong slash", "\xC0\xAF", 2},
                 {"overlong NUL", "\xE0\x80\x80", 3},
                 {"surrogate half", "\xED\xA0\x80", 3},
                 {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
                 {"F8 lead byte", "\xF8\x88\x80\x80\x80", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8Decode(c.bytes), std::vector<uint32_t>(c.replaced, 0xFFFD));
        std::string fffd;
        for (size_t k = 0; k < c.replaced; ++k) fffd += "\xEF\xBF\xBD";
        EXPECT_EQ(utf8Repair("<" + c.bytes + ">"), "<" + fffd + ">");
    }
    EXPECT_EQ(utf8Decode("\xEF\xBF\xBF\xF4\x8F\xBF\xBF"), (std::vector<uint32_t>{0xFFFF, 0x10FFFF}));  // the last ones
    EXPECT_EQ(utf8Repair(s), s);
    EXPECT_EQ(utf8Repair("\xEF\xBF\xBD ok"), "\xEF\xBF\xBD ok");  // a real U+FFFD stays
    std::string appended;
    utf8Append(appended, 0xD800);
    utf8Append(appended, 0x110000);
    EXPECT_EQ(appended, "\xEF\xBF\xBD\xEF\xBF\xBD");
    std::string out;
    for (uint32_t cp : utf8Decode(s)) utf8Append(out, cp);
    EXPECT_EQ(out, s);
}

}  // namespace

namespace {

// A text far longer than any screen shows is cut to the label's limit, between two characters,
// told once in one line; setting it again changes nothing. What the label holds stays bounded.
TEST_F(LabelTest, AVeryLongTextIsCutOnceWithOneLine) {
    std::string chinese;
    while (chinese.size() < 3 * Label::kMaxTextBytes) chinese += "\xE4\xB8\xAD";  // 中
    // The limit falls on the third byte of a character.
    const std::string longText = std::string((Label::kMaxTextBytes + 1) % 3, 'x') + chinese;
    testing::internal::CaptureStderr();
    Label* l = Label::createWithSystemFont(longText, "Arial", 20);
    l->setString(longText);
    l->setString(longText + "more");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("was cut to its first"), std::string::npos) << err;
    EXPECT_EQ(l->getString().size(), Label::kMaxTextBytes - 2);
    EXPECT_EQ(utf8Repair(l->getString()), l->getString());
    EXPECT_EQ(longText.compare(0, l->getString().size(), l->getString()), 0);
    EXPECT_EQ(l->getGlyphs().size(), utf8Length(l->getString()));
    EXPECT_LT(l->stateBytes(), size_t(4) << 20);
    // A short text is kept whole.
    l->setString("short");
    EXPECT_EQ(l->getString(), "short");
}

// Spaces take room wherever a line does not wrap at them; a single-line label shows line breaks
// as spaces (its text keeps them); a label of fixed height with an ellipsis shows the lines that
// fit whole and ends a cut text with "…" inside its width.
TEST_F(LabelTest, SpacesLineBreaksAndTheEllipsis) {
    auto width = [](const std::string& text) {
        return Label::createWithSystemFont(text, "Arial", 30)->getContentSize().width;
    };
    EXPECT_GT(width("ab  "), width("ab") + 10.f);
    EXPECT_GT(width("   "), 10.f);
    EXPECT_NEAR(width("ab  "), width("ab") + 2 * (width("a b") - width("ab")), 0.5f);

    struct Line {
        const char* text;
        const char* asSpaces;
    };
    for (const Line c : {Line{"one\ntwo", "one two"}, Line{"one\r\ntwo", "one two"}, Line{"a\n\nb\n", "a  b "}}) {
        SCOPED_TRACE(c.text);
        Label* l = Label::createWithSystemFont(c.text, "Arial", 30);
        EXPECT_GT(l->getStringNumLines(), 1u);
        l->setSingleLine(true);
        EXPECT_EQ(l->getStringNumLines(), 1u);
        EXPECT_EQ(l->getString(), c.text);
        EXPECT_FLOAT_EQ(l->getContentSize().height, l->getLineHeight());
        EXPECT_NEAR(l->getContentSize().width, width(c.asSpaces), 0.01f);
    }

    const float skip = Label::createWithSystemFont("x", "Arial", 30)->getLineHeight();
    struct Cut {
        const char* text;
        size_t shown;
        bool ellipsis;
    };
    const Cut cuts[] = {
        {"short", 1, false},
        {"one\ntwo", 2, false},
        {"one\ntwo\nthree\nfour", 2, true},
        {"the quick brown fox jumps over the lazy dog and runs on and on", 2, true},
        {"\xE4\xB8\xAD\xE6\x96\x87\xE6\x8D\xA2\xE8\xA1\x8C\xE6\xB5\x8B\xE8\xAF\x95\xE6\x96\x87\xE5\xAD\x97\xE4\xBD\xA0"
         "\xE5\xA5\xBD\xE4\xB8\x96\xE7\x95\x8C\xE4\xB8\xAD\xE6\x96\x87\xE6\x8D\xA2\xE8\xA1\x8C",
         2, true},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.text);
        Label* l = Label::createWithSystemFont(c.text, "Arial", 30, Size(200, 2 * skip + 5));
        l->setEllipsis(true);
        EXPECT_EQ(l->getShownLines(), c.shown);
        EXPECT_EQ(l->getContentSize(), Size(200, 2 * skip + 5));
        const auto& glyphs = l->getGlyphs();
        ASSERT_FALSE(glyphs.empty());
        EXPECT_EQ(glyphs.back().codepoint == 0x2026, c.ellipsis);
        for (const PlacedGlyph& g : glyphs) {
            EXPECT_LE(g.x + g.advance, 200.5f) << g.codepoint;
            EXPECT_GE(g.baseline - l->getDescent(), -0.01f) << "below the box";
        }
        // Without the ellipsis everything is laid out, past the box.
        l->setEllipsis(false);
        EXPECT_EQ(l->getShownLines(), l->getStringNumLines());
    }
}

// Emoji come from the colour emoji font in their own colours: the label's colour and tint do
// not paint them, its opacity does fade them. "❤️" (a heart asking for emoji style) is one glyph.
TEST_F(LabelTest, EmojiAreDrawnInColourFromTheEmojiFont) {
    auto& fonts = FontLibrary::instance();
    const int emoji = fonts.emojiFont();
    ASSERT_GE(emoji, 0) << "no colour emoji font installed (fonts-noto-color-emoji)";
    Label* l = Label::createWithSystemFont("\xF0\x9F\x98\x80", "Arial", 80);  // 😀
    ASSERT_EQ(l->getGlyphs().size(), 1u);
    EXPECT_EQ(l->getGlyphs()[0].fontId, emoji);
    EXPECT_NEAR(l->getGlyphs()[0].advance, 80.f, 12.f);                                   // about one em
    Label* heart = Label::createWithSystemFont("\xE2\x9D\xA4\xEF\xB8\x8F", "Arial", 80);  // ❤️
    ASSERT_EQ(heart->getGlyphs().size(), 1u);
    EXPECT_EQ(heart->getGlyphs()[0].fontId, emoji);

    l->setTextColor(Color4B(0, 0, 255, 255));  // blue text, red tint: an alpha glyph would be black
    l->setColor(Color3B(255, 0, 0));
    l->setPosition(200, 150);
    scene_->addChild(l);
    draw();
    int x0, y0, x1, y1;
    ASSERT_TRUE(inkBounds(x0, y0, x1, y1));
    EXPECT_NEAR(x1 - x0, 80, 12);
    EXPECT_NEAR(y1 - y0, 76, 12);
    const Color4B face = renderer_->pixelAt((x0 + x1) / 2, y0 + (y1 - y0) / 5);  // the yellow forehead
    EXPECT_GT(face.r, 180) << face;
    EXPECT_GT(face.g, 140) << face;
    EXPECT_LT(face.b, 120) << face;
    l->setOpacity(128);
    draw();
    const Color4B faded = renderer_->pixelAt((x0 + x1) / 2, y0 + (y1 - y0) / 5);
    EXPECT_NEAR(faded.r, face.r / 2, 8) << faded;

    // Banner sizes: a glyph of a 310 size at 2.25 is kept at the font's own pixels, well within
    // the cache's budget, and still drawn at its full size.
    const GlyphBitmap* big = GlyphCache::instance().glyph(emoji, 698, 72 * 3 / 2, 0x1F389);  // 🎉
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->isColor());
    EXPECT_GT(big->height, 600);
    EXPECT_LE(big->byteSize(), 160u * 160u * 4u);
    EXPECT_LT(big->byteSize() * 8, GlyphCache::instance().budgetBytes());
}

}  // namespace
