// The copy of a text's label that the LED looks keep (the blink twin) and draw from (the offscreen
// text): it takes everything that shapes the glyphs, and a copy that is already up to date is not
// laid out again, so the twin costs no layout at the start of every pass.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/display/InProcessScreen.h"
#include "app/display/LedPainter.h"
#include "stage/base/RefPtr.h"
#include "stage/node/Label.h"

namespace {

// A label that tells whether it was laid out since forget(): a layout looks its font up again.
class ProbeLabel : public stage::Label {
public:
    static ProbeLabel* make() {
        auto* label = new ProbeLabel();
        if (!label->init()) {
            label->release();
            return nullptr;
        }
        return label;
    }
    void forget() { fontId_ = -1; }
    bool laidOut() const { return fontId_ >= 0; }
};

TEST(LedPainterCopy, TakesWhatShapesTheGlyphsAndLaysOutOnlyWhenSomethingChanged) {
    inprocess::Screens screens(stage::Size(800, 480));
    stage::RefPtr<stage::Label> from(
        stage::Label::createWithSystemFont("LED \xe4\xbd\xa0\xe5\xa5\xbd", "Arial", 140.f, stage::Size(1580.f, 940.f),
                                           stage::TextHAlignment::CENTER, stage::TextVAlignment::CENTER));
    ASSERT_TRUE(from);
    from->setSingleLine(true);
    from->setEllipsis(true);
    ProbeLabel* to = ProbeLabel::make();
    ASSERT_NE(to, nullptr);

    to->forget();
    LedPainter::copyText(*from, *to);
    EXPECT_TRUE(to->laidOut());
    EXPECT_EQ(to->getString(), from->getString());
    EXPECT_EQ(to->getSystemFontName(), from->getSystemFontName());
    EXPECT_EQ(to->getSystemFontSize(), from->getSystemFontSize());
    EXPECT_TRUE(to->getDimensions() == from->getDimensions());
    EXPECT_EQ(to->getHorizontalAlignment(), from->getHorizontalAlignment());
    EXPECT_EQ(to->getVerticalAlignment(), from->getVerticalAlignment());
    EXPECT_TRUE(to->isSingleLine());
    EXPECT_TRUE(to->hasEllipsis());
    EXPECT_TRUE(to->getContentSize() == from->getContentSize());

    // Nothing changed: the copy is not laid out again.
    to->forget();
    LedPainter::copyText(*from, *to);
    EXPECT_FALSE(to->laidOut());

    // Each change of the text's shape reaches the copy and lays it out again.
    struct Change {
        const char* what;
        void (*apply)(stage::Label&);
    };
    const Change changes[] = {
        {"string", [](stage::Label& l) { l.setString("other"); }},
        {"size", [](stage::Label& l) { l.setSystemFontSize(60.f); }},
        {"box", [](stage::Label& l) { l.setDimensions(stage::Size(800.f, 200.f)); }},
        {"alignment", [](stage::Label& l) { l.setAlignment(stage::TextHAlignment::LEFT, stage::TextVAlignment::TOP); }},
        {"line mode", [](stage::Label& l) { l.setSingleLine(false); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply(*from);
        to->forget();
        LedPainter::copyText(*from, *to);
        EXPECT_TRUE(to->laidOut());
        EXPECT_TRUE(to->getContentSize() == from->getContentSize());
        EXPECT_EQ(to->getString(), from->getString());
        to->forget();
        LedPainter::copyText(*from, *to);
        EXPECT_FALSE(to->laidOut());
    }
    to->release();
}

}  // namespace
