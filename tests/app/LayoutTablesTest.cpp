// The screens' layouts, held as tables: every node a screen places, with the position, anchor,
// scale and size its layout gives in the 800 x 480 design space, checked against the node tree
// of the running program at two window sizes. A screen added later adds its table to screens().
//
// A node is found by its kind and what it shows (a button's title, else its picture; a label's or
// an edit box's text); nodes that show the same thing are matched as a set, so every one of them
// must sit where one of the table's rows says.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/display/TavrelRun.h"
#include "app/shell/GameSetting.h"
#include "app/shell/SceneFrame.h"
#include "stage/platform/storage/TextTable.h"
#include "stage/platform/storage/FileUtils.h"

namespace {

using tavrelrun::Json;
using tavrelrun::Session;

constexpr double kDesignW = 800, kDesignH = 480;

std::string text(const char* key) {
    static bool loaded = [] { return stage::TextTable::instance().loadConfigFile("strings.plist"); }();
    (void)loaded;
    return SceneFrame::getText(key);
}

// The size of a picture of the assets, from its PNG header: the size the layout scales.
struct Size2 {
    double w = 0, h = 0;
};
Size2 picture(const std::string& name) {
    std::ifstream in(std::string(TAVREL_ASSETS_DIR) + "/" + name, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (!in) {
        ADD_FAILURE() << "no picture " << name;
        return {};
    }
    auto be32 = [&](int at) {
        return double((unsigned(head[at]) << 24) | (unsigned(head[at + 1]) << 16) | (unsigned(head[at + 2]) << 8) |
                      unsigned(head[at + 3]));
    };
    return {be32(16), be32(20)};
}

// One node of a layout table. Positions are in design units of the frame the node sits in (the
// design space, or a list entry's card), given as the layout's fractions of that frame.
struct Row {
    std::string kind;
    std::string shows;  // title, text or picture
    double fx = 0, fy = 0;
    Size2 size;             // unscaled content size (a picture's, or fixed)
    double sx = 1, sy = 1;  // the layout's own scale factors
    double ax = 0.5, ay = 0.5;
    int entry = 0;          // 0: placed in the design space; k: inside the k-th list entry's card
    bool measured = false;  // size read from the tree at 800 x 480 (text), then held at every size
    bool movesX = false;    // moves across the screen: x is not held
    double grows = 1;       // an animation scales it up to this factor about its anchor point
};

Row node(const std::string& kind, const std::string& shows, double fx, double fy, Size2 size, double scale = 1) {
    Row r;
    r.kind = kind;
    r.shows = shows;
    r.fx = fx;
    r.fy = fy;
    r.size = size;
    r.sx = r.sy = scale;
    return r;
}
Row sprite(const std::string& pic, double fx, double fy, double scale = 1) {
    return node("sprite", pic, fx, fy, picture(pic), scale);
}
Row button(const std::string& pic, double fx, double fy, double scale = 1) {
    return node("button", pic, fx, fy, picture(pic), scale);
}
Row background(const std::string& pic) { return sprite(pic, 0.5, 0.5); }

// The list entry's card frame: where entry k's card is, in design units.
struct Screen {
    std::string cls;
    std::function<void(Session&)> prepare;
    std::vector<Row> rows;
    // The list view (design rectangle, bottom left) and its entries' card size, for entry rows.
    double listX = 0, listTop = 0;
    Size2 card;
};

// ---- The tables ----------------------------------------------------------------------------------

// A text button of the option panels: "game610_btn_bg.png" at 0.5 by 0.6.
Row textButton(const char* key, double fx, double fy) {
    Row b = node("button", text(key), fx, fy, picture("game610_btn_bg.png"));
    b.sx = 0.5;
    b.sy = 0.6;
    return b;
}

// The option panel rows that both text screens share: the colour rows (fresh install: font colour
// 1 and background 9 chosen), the text row, back and submit, and the panel itself.
void sharedPanelRows(std::vector<Row>& r) {
    r.push_back(node("layout", "", 0.5, 0.5, {800, 480}));
    const char* titles[3] = {"game610_title4.png", "game610_title5.png", "game610_title6.png"};
    const double rowY[3] = {0.44, 0.32, 0.20};
    for (int i = 0; i < 3; ++i) r.push_back(sprite(titles[i], 0.09, rowY[i], 0.35));
    for (int i = 1; i <= 10; ++i) {
        const std::string n = std::to_string(i);
        r.push_back(
            button("game610_btn_color" + n + (i == 1 ? "_select" : "") + ".png", (5.0 * i + 14) / 100, 0.44, 0.4));
        r.push_back(
            button("game610_btn_color" + n + (i == 9 ? "_select" : "") + ".png", (5.0 * i + 14) / 100, 0.32, 0.4));
    }
    r.push_back(node("edit_box", text("game610_default_content"), 0.43, 0.20, {598, 60}, 0.7));
    r.push_back(textButton("game610_save_text", 0.77, 0.20));
    r.push_back(textButton("game610_text_list", 0.90, 0.20));
    r.push_back(button("game610_button_back.png", 0.30, 0.08, 0.5));
    r.push_back(button("game610_button_submit.png", 0.70, 0.08, 0.5));
}

const double kOptionX[6] = {0.22, 0.35, 0.48, 0.61, 0.74, 0.87};

Screen scrollingText() {
    Screen s;
    s.cls = "Game610GameSence";
    s.prepare = [](Session&) {};
    auto& r = s.rows;
    r.push_back(background("game610_bg9.png"));
    Row banner = node("label", text("game610_default_content"), 0.5, 0.5, {});
    banner.measured = banner.movesX = true;
    r.push_back(banner);
    sharedPanelRows(r);
    r.push_back(sprite("game610_title1.png", 0.09, 0.80, 0.35));
    r.push_back(sprite("game610_title2.png", 0.09, 0.68, 0.35));
    r.push_back(sprite("game610_title3.png", 0.09, 0.56, 0.35));
    r.push_back(textButton("game610_way_left", 0.22, 0.80));
    r.push_back(textButton("game610_way_right", 0.35, 0.80));
    for (int i = 0; i < 3; ++i)
        r.push_back(textButton(("game610_fontsize_" + std::to_string(i + 1)).c_str(), kOptionX[i], 0.68));
    for (int i = 0; i < 4; ++i)
        r.push_back(textButton(("game610_speed_" + std::to_string(i + 1)).c_str(), kOptionX[i], 0.56));
    return s;
}

Screen animatedText() {
    Screen s;
    s.cls = "Game610GameSence2";
    s.prepare = [](Session&) {};
    auto& r = s.rows;
    r.push_back(background("game610_bg9.png"));
    // Fresh install: action 1 (none), so the text stands still in its 1580 x 940 box at 0.5.
    r.push_back(node("label", text("game610_default_content"), 0.5, 0.5, {1580, 940}, 0.5));
    sharedPanelRows(r);
    r.push_back(sprite("game610_title7.png", 0.09, 0.68, 0.35));
    r.push_back(sprite("game610_title2.png", 0.09, 0.56, 0.35));
    for (int i = 0; i < 6; ++i)
        r.push_back(textButton(("game610_action_" + std::to_string(i + 1)).c_str(), kOptionX[i], 0.68));
    for (int i = 0; i < 4; ++i)
        r.push_back(textButton(("game610_fontsize_" + std::to_string(i + 1)).c_str(), kOptionX[i], 0.56));
    return s;
}

Screen modeList() {
    Screen s;
    s.cls = "GateSence";
    s.prepare = [](Session&) {};
    auto& r = s.rows;
    r.push_back(background("gatebg.png"));
    r.push_back(sprite("btn_fallback.png", 0.93, 0.90));
    r.push_back(node("list_view", "", 0.50, 0.32, {800, 320}));
    // Three items 0.65 of their pictures, 10 apart, item 1 centred on the list (fresh install):
    // the row fits the list, so its inner container (the list's size) stands past its start.
    const double first = picture("gate1.png").w * 0.65;
    r.push_back(node("layout", "", (400 - first / 2 + 400) / kDesignW, 0.32, {800, 320}));
    for (int n = 1; n <= 3; ++n) {
        const std::string pic = "gate" + std::to_string(n) + ".png";
        const Size2 size = picture(pic);
        const double cx = 400 + (n - 1) * (size.w * 0.65 + 10);
        r.push_back(node("layout", "", cx / kDesignW, 0.32, {size.w * 0.65, size.h * 0.65}));
        r.push_back(button(pic, cx / kDesignW, 0.32, 0.65));
    }
    return s;
}

Screen hub() {
    Screen s;
    s.cls = "MySence";
    s.prepare = [](Session&) {};
    auto& r = s.rows;
    r.push_back(background("my_bg.png"));
    r.push_back(sprite("btn_fallback4.png", 0.93, 0.90));
    struct Entry {
        const char* key;
        double fx, fy;
    };
    const Entry entries[] = {{"my_btn_yjfk", 0.30, 0.70},    {"my_btn_xxzx", 0.30, 0.53},
                             {"my_btn_xxgz", 0.30, 0.36},    {"my_btn_grxxqd", 0.30, 0.19},
                             {"my_btn_sdkgxqd", 0.70, 0.70}, {"my_btn_grxxtsjb", 0.70, 0.53},
                             {"my_btn_chtyyszc", 0.70, 0.36}};
    for (const Entry& e : entries) r.push_back(node("button", text(e.key), e.fx, e.fy, picture("my_btn_bg.png"), 0.5));
    return s;
}

Screen colourScreen() {
    Screen s;
    s.cls = "Game610GameSence3";
    s.prepare = [](Session&) {};
    auto& r = s.rows;
    r.push_back(background("game610_bg10.png"));  // fresh install: colour 10
    r.push_back(button("game610_button_close.png", 0.90, 0.50, 0.6));
    r.push_back(node("layout", "", 0.5, 0.5, {800, 480}));
    for (int i = 1; i <= 10; ++i) {
        const double fx = i % 2 == 1 ? 0.15 : 0.25, fy = 0.80 - 0.15 * ((i - 1) / 2);
        r.push_back(button("game610_btn_color" + std::to_string(i) + (i == 10 ? "_select" : "") + ".png", fx, fy, 0.6));
    }
    return s;
}

Screen savedTextList() {
    Screen s;
    s.cls = "Game610TopicListSence";
    s.prepare = [](Session& session) { session.seedTexts({"first", "second"}); };
    auto& r = s.rows;
    r.push_back(background("game610_topiclist_bg.png"));
    r.push_back(sprite("game610_topiclist_title.png", 0.50, 0.82, 0.5));
    r.push_back(node("list_view", "", 0.525, 0.44, {700, 270}));
    // Its inner container: as large as the list while the entries fit (two cards of 130).
    r.push_back(node("layout", "", 0.525, 0.44, {700, 270}));
    r.push_back(button("game610_topiclist_itembtn_back.png", 0.35, 0.065, 0.7));
    r.push_back(button("game610_topiclist_itembtn_add.png", 0.65, 0.065, 0.7));
    s.card = picture("game610_topiclist_itembg.png");
    s.listX = 0.525 * kDesignW - 350;
    s.listTop = 0.44 * kDesignH + 135;
    // Newest first: entry 1 is "second".
    const char* texts[2] = {"second", "first"};
    for (int k = 1; k <= 2; ++k) {
        auto inEntry = [&](Row row) {
            row.entry = k;
            r.push_back(row);
        };
        inEntry(node("layout", "", 0.0, 0.0, s.card));  // the entry, its card's frame
        r.back().ax = r.back().ay = 0;
        inEntry(button("game610_topiclist_itembg.png", 0.5, 0.5));
        Row label = node("label", texts[k - 1], 0.03, 0.85, {1000, 114}, 0.5);
        label.ax = 0;
        label.ay = 1;
        inEntry(label);
        inEntry(button("game610_topiclist_itembtn_use.png", 0.90, 0.82, 0.45));
        inEntry(button("game610_topiclist_itembtn_edit.png", 0.90, 0.52, 0.45));
        inEntry(button("game610_topiclist_itembtn_del.png", 0.90, 0.22, 0.45));
    }
    return s;
}

Screen textEditor() {
    Screen s;
    s.cls = "Game610TopicUpdateSence";
    s.prepare = [](Session&) {};
    auto& r = s.rows;
    r.push_back(background("game610_topicupdate_bg.png"));
    r.push_back(node("edit_box", "", 0.5, 0.5, {516, 216}, 0.75));
    r.push_back(button("game610_topicupdate_btn_cancel.png", 0.30, 0.12, 0.75));
    r.push_back(button("game610_topicupdate_btn_ok.png", 0.70, 0.12, 0.75));
    return s;
}

std::vector<Screen> screens() {
    return {modeList(), scrollingText(), animatedText(), colourScreen(), savedTextList(), textEditor(), hub()};
}

// ---- Checking a table against a tree ---------------------------------------------------------

struct WindowSize {
    int w, h;
};

// What a node shows, as the table names it.
std::string shows(const Json& n) {
    const std::string kind = n["kind"].str;
    if (kind == "button") return n["text"].str.empty() ? n["picture"].str : n["text"].str;
    if (kind == "sprite") return n["picture"].str;
    if (kind == "label" || kind == "edit_box") return n["text"].str;
    return "";
}

// The nodes below `n` that a layout places: a button's title and an edit box's text label are
// the widget's own business, not the screen's.
void placed(const Json& n, const std::function<bool(const Json&)>& match, std::vector<const Json*>& out) {
    for (const auto& child : n["children"].items) {
        if (match(child)) out.push_back(&child);
        const std::string kind = child["kind"].str;
        if (kind != "button" && kind != "edit_box") placed(child, match, out);
    }
}

struct Expected {
    tavrelrun::Box box;
    const Row* row;
};

// The row's box in window pixels (origin top left) at the window size; `measured` is the node's
// design size read at 800 x 480.
tavrelrun::Box expectedBox(const Screen& s, const Row& r, WindowSize win, Size2 size) {
    double fx = r.fx * kDesignW, fy = r.fy * kDesignH;  // design units, y up
    if (r.entry > 0) {
        const double cardBottom = s.listTop - r.entry * s.card.h;
        fx = s.listX + r.fx * s.card.w;
        fy = cardBottom + r.fy * s.card.h;
    }
    const double w = size.w * r.sx, h = size.h * r.sy;
    const double x0 = fx - r.ax * w, y0 = fy - r.ay * h;
    const double kx = win.w / kDesignW, ky = win.h / kDesignH;
    return {x0 * kx, win.h - (y0 + h) * ky, w * kx, h * ky};
}

class LayoutTables : public ::testing::TestWithParam<WindowSize> {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void SetUp() override {
        ASSERT_TRUE(tavrelrun::binaryAvailable()) << "no tavrel program at " << tavrelrun::binaryPath();
    }
    Json treeOf(const Screen& s, WindowSize win) {
        Session session;
        s.prepare(session);
        EXPECT_EQ(session.run(tavrelrun::openWait() + "tree " + session.out("tree.json") + "\n", win.w, win.h, s.cls),
                  0)
            << session.errors();
        return session.json("tree.json");
    }
};

TEST_P(LayoutTables, EveryNodeWhereItsTableSays) {
    const WindowSize win = GetParam();
    constexpr double kTolerance = 0.51;  // pixels
    for (const Screen& s : screens()) {
        SCOPED_TRACE(s.cls);
        // Text sizes come from the fonts: read at 800 x 480, where a design unit is a pixel (a
        // second run only for a screen with such rows).
        const bool atDesign = win.w == 800 && win.h == 480;
        const bool measures = std::any_of(s.rows.begin(), s.rows.end(), [](const Row& r) { return r.measured; });
        Json tree = treeOf(s, win);
        Json base = atDesign || !measures ? tree : treeOf(s, {800, 480});
        const Json* layer = tavrelrun::layerOf(tree, s.cls);
        const Json* baseLayer = tavrelrun::layerOf(base, s.cls);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(baseLayer, nullptr);

        // Rows by (kind, shows); each group is matched against the nodes that show the same.
        std::vector<std::pair<std::string, std::string>> keys;
        for (const Row& r : s.rows)
            if (std::find(keys.begin(), keys.end(), std::make_pair(r.kind, r.shows)) == keys.end())
                keys.emplace_back(r.kind, r.shows);
        for (const auto& [kind, what] : keys) {
            SCOPED_TRACE(kind + " \"" + what + "\"");
            auto match = [&](const Json& n) { return n["kind"].str == kind && shows(n) == what; };
            std::vector<const Json*> nodes, baseNodes;
            placed(*layer, match, nodes);
            placed(*baseLayer, match, baseNodes);
            std::vector<Expected> expected;
            for (const Row& r : s.rows) {
                if (r.kind != kind || r.shows != what) continue;
                Size2 size = r.size;
                if (r.measured) {
                    ASSERT_EQ(baseNodes.size(), 1u);
                    const tavrelrun::Box b = tavrelrun::boxOf(*baseNodes[0]);
                    size = {b.w / r.sx, b.h / r.sy};
                    EXPECT_GT(size.w, 0);
                }
                expected.push_back({expectedBox(s, r, win, size), &r});
            }
            ASSERT_EQ(nodes.size(), expected.size()) << "nodes that show this";
            // Pair them up in reading order (top to bottom, left to right).
            auto order = [](const tavrelrun::Box& a, const tavrelrun::Box& b) {
                return std::lround(a.y) != std::lround(b.y) ? a.y < b.y : a.x < b.x;
            };
            std::vector<tavrelrun::Box> got;
            for (const Json* n : nodes) got.push_back(tavrelrun::boxOf(*n));
            std::sort(got.begin(), got.end(), order);
            std::sort(expected.begin(), expected.end(),
                      [&](const Expected& a, const Expected& b) { return order(a.box, b.box); });
            for (size_t i = 0; i < got.size(); ++i) {
                const tavrelrun::Box& e = expected[i].box;
                const tavrelrun::Box& g = got[i];
                std::ostringstream where;
                where << "at (" << expected[i].row->fx * 100 << " %, " << expected[i].row->fy * 100 << " %): expected "
                      << e.x << "," << e.y << " " << e.w << "x" << e.h << ", got " << g.x << "," << g.y << " " << g.w
                      << "x" << g.h;
                const Row& row = *expected[i].row;
                if (row.grows != 1) {
                    // Scaled about its anchor point: that point holds, the size is between the
                    // layout's and the largest, alike on both sides.
                    const double px = e.x + row.ax * e.w, py = e.y + (1 - row.ay) * e.h;
                    if (!row.movesX) {
                        EXPECT_NEAR(g.x + row.ax * g.w, px, kTolerance) << where.str();
                    }
                    EXPECT_NEAR(g.y + (1 - row.ay) * g.h, py, kTolerance) << where.str();
                    EXPECT_GE(g.w, e.w - kTolerance) << where.str();
                    EXPECT_LE(g.w, e.w * row.grows + kTolerance) << where.str();
                    EXPECT_NEAR(g.w / e.w, g.h / e.h, 0.01) << where.str();
                    continue;
                }
                if (!row.movesX) {
                    EXPECT_NEAR(g.x, e.x, kTolerance) << where.str();
                }
                EXPECT_NEAR(g.y, e.y, kTolerance) << where.str();
                EXPECT_NEAR(g.w, e.w, kTolerance) << where.str();
                EXPECT_NEAR(g.h, e.h, kTolerance) << where.str();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, LayoutTables, ::testing::Values(WindowSize{800, 480}, WindowSize{2400, 1080}),
                         [](const auto& test) {
                             return std::to_string(test.param.w) + "x" + std::to_string(test.param.h);
                         });

}  // namespace
