// The personal information list driven through the headless program: what each card shows with
// no feedback, a one-line feedback and a long multi-line one, and a pressed card.
#include "tests/support/TestEngine.h"
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/account/AccountRun.h"

namespace {

using accountrun::at;
using accountrun::BackendSession;
using accountrun::Json;

constexpr int kW = 800, kH = 480;
const std::string kUserId = "5550121766000456";

std::string multiLineFeedback() {
    std::string s;
    const std::string line = "第一行的意见 and some words,\n";
    while (s.size() < 700) s += line;
    // 500 characters of the mixed line, cut at a character boundary.
    std::string out;
    size_t count = 0;
    for (size_t i = 0; i < s.size() && count < 500;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte of a UTF-8 character gives its length, so i steps from one lead byte to
        // the next and no character is split. 第 starts with 0xE7, which is not below 0xE0 but is
        // below 0xF0, hence 3 bytes; the newline is below 0x80, hence 1.
        const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        out += s.substr(i, len);
        i += len;
        ++count;
    }
    return out;
}

// Works on its own copy, so the case's text keeps its line breaks. A feedback "a\nb" is expected
// on the card as "a b".
std::string spaced(std::string s) {
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

TEST(CollectInfoRun, CardsFollowTheStoredFeedback) {
    testsupport::TestEngine engine_;
    struct Case {
        const char* name;
        std::string feedback;
    };
    const std::vector<Case> cases = {
        {"no feedback", ""},
        {"one line", "the app is nice"},
        {"500 characters over many lines", multiLineFeedback()},
    };
    const char* rows[3][4] = {
        {"my_cinfo_title_userid", "my_cinfo_category_userid", "my_cinfo_mudi_userid", "my_cinfo_changjing_userid"},
        {"my_cinfo_title_package", "my_cinfo_category_package", "my_cinfo_mudi_package", "my_cinfo_changjing_package"},
        {"my_cinfo_title_yjfk", "my_cinfo_category_yjfk", "my_cinfo_mudi_yjfk", "my_cinfo_changjing_yjfk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BackendSession session;
        accountrun::seed(session, {{"user_id", kUserId}, {"user_comment", c.feedback}});
        ASSERT_EQ(session.run(tavrelrun::openWait() + "tree " + session.out("list.json") + "\n", kW, kH,
                              "MyCollectInfoSence"),
                  0)
            << session.errors();
        const Json tree = session.json("list.json");
        const auto cards = accountrun::cards(tree);
        ASSERT_EQ(cards.size(), 3u);
        // An empty feedback switches all three cards to their "no" texts, so the user id and the
        // package are not shown either, although the user id is seeded.
        const bool collected = !c.feedback.empty();
        const std::string contents[3] = {kUserId, "com.quen.tavrel", spaced(c.feedback)};
        for (size_t r = 0; r < 3; ++r) {
            SCOPED_TRACE(r + 1);
            const auto texts = accountrun::cardTexts(*cards[r]);
            // The fixed indexes below need all eleven texts, so a card with another count ends the
            // test here instead of reading past the end.
            ASSERT_EQ(texts.size(), 11u);
            EXPECT_EQ(texts[0], accountrun::text(rows[r][0]));
            EXPECT_EQ(texts[1], accountrun::text("my_cinfo_left_category"));
            EXPECT_EQ(texts[2], accountrun::text(rows[r][1]));
            EXPECT_EQ(texts[4], accountrun::text(rows[r][2]));
            EXPECT_EQ(texts[6], accountrun::text(rows[r][3]));
            EXPECT_EQ(texts[accountrun::kStatus],
                      accountrun::text(collected ? "my_cinfo_qingkuang_yes" : "my_cinfo_qingkuang_no"));
            EXPECT_EQ(texts[accountrun::kContent],
                      collected ? contents[r] : accountrun::text("my_cinfo_infocontent_no"));
        }
        // Every line of the feedback stays inside its card; the two other cards keep their size.
        const auto background = [](const Json& card) {
            return tavrelrun::boxOf(*tavrelrun::childrenOfKind(card, "button").at(0));
        };
        const auto third = background(*cards[2]);
        EXPECT_NEAR(background(*cards[0]).h, background(*cards[1]).h, 0.5);
        // Picks the many-line case by its length in bytes: "the app is nice" has 15 and an empty
        // feedback 0, so neither comes in here.
        if (c.feedback.size() > 100) {
            const Json& content = *tavrelrun::childrenOfKind(*cards[2], "label").at(accountrun::kContent);
            EXPECT_TRUE(accountrun::inside(tavrelrun::boxOf(content), third));
            EXPECT_GT(third.h, background(*cards[0]).h);
        }
        for (size_t r = 0; r < 3; ++r) {
            const auto card = background(*cards[r]);
            for (const Json* label : tavrelrun::childrenOfKind(*cards[r], "label")) {
                const auto box = tavrelrun::boxOf(*label);
                EXPECT_LE(box.x + box.w, card.x + card.w + 0.5) << (*label)["text"].str;
                EXPECT_GE(box.x, card.x);
            }
        }
    }
}

// A PNG picture's pixels as RGBA rows; empty when it cannot be read.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // Reads the pixel at (y * w + x) * 4: in a picture 800 wide, (2, 1) starts at byte 3208. There
    // is no range check, so the caller first asserts the width, which an empty Picture fails, and
    // keeps x and y inside.
    accountrun::Rgb at(int x, int y) const {
        const uint8_t* p = rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
        return {p[0], p[1], p[2]};
    }
};
Picture loadPicture(const std::string& png) {
    Picture out;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (loaded == nullptr) return out;
    // RGBA32 means red first in memory on any machine, the order Picture::at relies on. The loaded
    // surface is freed before the result is tested, so it is released when the conversion fails
    // too.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (s == nullptr) return out;
    out.w = s->w;
    out.h = s->h;
    out.rgba.resize(size_t(s->w) * size_t(s->h) * 4);
    // Rows are copied one at a time because a surface's pitch may be larger than w * 4, while rgba
    // holds the rows with no gap.
    for (int y = 0; y < s->h; ++y)
        std::copy_n(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch), size_t(s->w) * 4,
                    out.rgba.data() + size_t(y) * size_t(s->w) * 4);
    SDL_FreeSurface(s);
    return out;
}

// The orange of the bar at a card's left edge (the card pictures' only orange).
bool isBarOrange(const accountrun::Rgb& c) { return c.r > 200 && c.g > 100 && c.g < 210 && c.b < 140; }

// A feedback so long that its card is tens of thousands of pixels tall, far taller than any
// picture the renderer can hold: the part of the card on the screen is its picture stretched, the
// bar at its left edge where the other cards have theirs and no bar colour anywhere else.
TEST(CollectInfoRun, ACardTallerThanAnyPictureShowsItsPictureWhereItIsOnScreen) {
    testsupport::TestEngine engine_;
    BackendSession session;
    std::string feedback;
    // 40000 characters of three bytes each and no line break, so the height of the card comes from
    // wrapping alone.
    for (int i = 0; i < 40000; ++i) feedback += "汉";
    accountrun::seed(session, {{"user_id", kUserId}, {"user_comment", feedback}});
    // y counts up from the bottom, so the finger moves up the window, from 0.15 to 0.85 of its
    // height, and brings the third card into view.
    const std::string up = "swipe " + at(0.5, 0.15, kW, kH) + " " + at(0.5, 0.85, kW, kH) + " 0.2\nwait 0.5\n";
    // Each tree is written right after its shot, so the boxes read from it can serve as pixel
    // coordinates in that picture. The first pair is taken before the swipes, while the first card
    // is still in place, the second after three swipes and a second's rest.
    ASSERT_EQ(session.run(tavrelrun::openWait() + "shot " + session.out("top.png") + "\ntree " +
                              session.out("top.json") + "\n" + up + up + up + "wait 1\nshot " +
                              session.out("tall.png") + "\ntree " + session.out("tall.json") + "\n",
                          kW, kH, "MyCollectInfoSence"),
              0)
        << session.errors();
    const auto background = [](const Json& card) {
        return tavrelrun::boxOf(*tavrelrun::childrenOfKind(card, "button").at(0));
    };
    // The bar's columns on the first card, halfway down.
    const Json top = session.json("top.json");
    const auto topCards = accountrun::cards(top);
    ASSERT_EQ(topCards.size(), 3u);
    const auto first = background(*topCards[0]);
    const Picture before = loadPicture(session.out("top.png"));
    ASSERT_EQ(before.w, kW);
    std::vector<int> bar;
    for (int x = int(first.x); x < int(first.x + first.w / 4); ++x)
        if (isBarOrange(before.at(x, int(first.cy())))) bar.push_back(x);
    // An empty bar would leave the count of missing pixels at 0 without looking at any, and
    // bar.back() needs an element.
    ASSERT_FALSE(bar.empty());

    const Json tall = session.json("tall.json");
    const auto cards = accountrun::cards(tall);
    ASSERT_EQ(cards.size(), 3u);
    const auto card = background(*cards[2]);
    ASSERT_GT(card.h, 20000.0);
    const auto list =
        tavrelrun::boxOf(*accountrun::ofKind(accountrun::layer(tall, "MyCollectInfoSence"), "list_view").at(0));
    // The rows where the card and the list overlap, less two at each end to stay off the edges.
    // For a card from -15000 to 5400 and a list from 60 to 420, y runs from 62 to 417.
    const int y0 = int(std::max(card.y, list.y)) + 2, y1 = int(std::min(card.y + card.h, list.y + list.h)) - 2;
    ASSERT_GT(y1 - y0, 100) << "the long card is not on the screen";
    const Picture after = loadPicture(session.out("tall.png"));
    ASSERT_EQ(after.w, kW);
    int barMissing = 0, strayOrange = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x : bar) barMissing += isBarOrange(after.at(x, y)) ? 0 : 1;
        // x was collected in rising order, so bar.back() is the bar's rightmost column. The scan
        // starts three columns after it and ends three short of the card's right edge, which keeps
        // both borders out of the count.
        for (int x = bar.back() + 3; x < int(card.x + card.w) - 3; ++x) strayOrange += isBarOrange(after.at(x, y));
    }
    EXPECT_EQ(barMissing, 0);
    EXPECT_EQ(strayOrange, 0);
}

TEST(CollectInfoRun, PressingACardShowsItsPressedPictureAndNothingElse) {
    testsupport::TestEngine engine_;
    BackendSession session;
    accountrun::seed(session, {{"user_comment", "x"}});
    // The first card's centre: the list's top edge less half a card.
    const double listTop = 0.40 + 170.0 / 480.0;
    // 0.754 - 0.1875 is 0.567 of the height, that is 272 pixels above the bottom of the 480, or
    // 208 below the top.
    const std::string card = at(0.503, listTop - 90.0 / 480.0, kW, kH);
    // The first tree is taken while the finger is still down, the second after it is lifted on the
    // same spot, so the tap is complete and must still open nothing.
    std::string script = tavrelrun::openWait() + "down " + card + "\nframes 2\ntree " + session.out("down.json") +
                         "\nup " + card + "\nwait 1.5\ntree " + session.out("up.json") + "\n";
    ASSERT_EQ(session.run(script, kW, kH, "MyCollectInfoSence"), 0) << session.errors();
    const auto picture = [&](const char* name) {
        const Json tree = session.json(name);
        const auto cards = accountrun::cards(tree);
        // Returns a marker that matches neither picture name, since a gtest ASSERT cannot be used
        // in a lambda that returns a value.
        if (cards.size() != 3) return std::string("no cards");
        return (*tavrelrun::childrenOfKind(*cards[0], "button").at(0))["picture"].str;
    };
    EXPECT_EQ(picture("down.json"), "mycollectinfo_list_bg_light.png");
    EXPECT_EQ(picture("up.json"), "mycollectinfo_list_bg.png");
    EXPECT_EQ(session.scenes().back(), "MyCollectInfoSence");
    EXPECT_TRUE(session.sounds().empty());
    for (const auto& e : session.events()) {
        EXPECT_NE(e.event, "url");
        EXPECT_NE(e.event, "http");
    }
}

TEST(CollectInfoRun, BackPictureAndBackKeyFlipToTheHub) {
    for (const std::string& way : {"tap " + at(0.93, 0.90, kW, kH), std::string("key back")}) {
        SCOPED_TRACE(way);
        BackendSession session;
        // The shot falls a quarter of a second into a change that takes 1.0 s, and the wait of 1.5
        // carries the run past its end.
        std::string script =
            tavrelrun::openWait() + way + "\nwait 0.25\nshot " + session.out("mid.png") + "\nwait 1.5\n";
        ASSERT_EQ(session.run(script, kW, kH, "MyCollectInfoSence"), 0) << session.errors();
        EXPECT_EQ(session.scenes().back(), "MySence");
        const auto clicks = session.times("sound", "file", "ef_btn.mp3");
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_NEAR(session.times("scene", "class", "MySence").at(0) - clicks[0], 1.0, 0.06);
        // Column 2 lies at the left edge of the window: a flip leaves it black at this moment,
        // where a fade would still show the darkened picture.
        EXPECT_TRUE(accountrun::isBlack(accountrun::pixel(session.out("mid.png"), 2, kH / 2)));
    }
}

}  // namespace
