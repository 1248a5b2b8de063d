/*
 * Builds still pictures of the app's screens by pasting asset pictures and table texts at fixed
 * positions, then tiles the saved pictures onto larger sheets. Each screen gets a fresh Mock
 * holding an 800 x 480 canvas; a build function paints it back to front, so the order of calls
 * decides what covers what. Positions are mostly percentages of the screen with y upwards, and
 * Mock turns them into the canvas's top-down units. The Mocks share one text map and one counter
 * of warnings, raised by unloadable pictures and by text too tall for its box. That counter
 * becomes the result unless a save fails.
 */
#include "tools/assetgen/Mocks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "tools/assetgen/Canvas.h"

namespace assetgen {

namespace {

const Rgba kBlack = hex(0x000000);
const Rgba kWhite = hex(0xFFFFFF);
const Rgba kLink = hex(0x0000FF);

// Loads the text table into a map. Blank lines, '#' lines and lines without a tab are passed over,
// a repeated key keeps its last value, and a file that can't be opened gives an empty map, so t()
// then returns the keys themselves.
std::map<std::string, std::string> readTexts(const std::string& path) {
    std::map<std::string, std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // The value after the tabs, each backslash-n in it turned into a line break (a key with no
        // value gets an empty text).
        std::string v;
        // Starts at the first character that isn't a tab, so several tabs may line up the columns.
        // With nothing after them the result is npos, and the loop then starts at the line's end
        // and adds nothing.
        const size_t start = line.find_first_not_of('\t', tab);
        for (size_t i = start == std::string::npos ? line.size() : start; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
                v += '\n';
                // Steps over the 'n' as well, since the pair has become one character. A backslash
                // before any other character is kept as it is.
                ++i;
            } else {
                v += line[i];
            }
        }
        out[line.substr(0, tab)] = v;
    }
    return out;
}

// One screen in design units: x to the right, y upwards, as the layouts give them.
class Mock {
public:
    // Keeps references to the text map and the counter, so both must outlive the Mock; the counter
    // is shared, letting warnings add up over all the screens.
    Mock(const std::string& assets, const std::map<std::string, std::string>& texts, int& warnings)
        : assets_(assets), texts_(texts), warnings_(warnings) {}

    // The size is in units, and 480 is the height that the methods below subtract from to turn y
    // over. Code that draws on this canvas directly has to do that flip itself.
    Canvas c{800, 480};

    // Takes the picture's centre in percent of the screen: one percent is 8 units across and 4.8
    // up, so (50, 50) becomes (400, 240).
    void pic(const std::string& name, float xp, float yp, float sx = 1, float sy = -1) {
        picAt(name, xp * 8, yp * 4.8f, sx, sy);
    }
    void picAt(const std::string& name, float x, float y, float sx, float sy = -1) {
        // A negative sy stands for "same as sx", which keeps the picture's proportions when just
        // one scale is given.
        if (sy < 0) sy = sx;
        const Canvas& p = load(name);
        // Moves from a centre with y upwards to the top left corner that blit expects. A 100 x 50
        // picture at (400, 240) with scale 0.5 covers 50 x 25 units, so its corner goes to (375,
        // 227.5).
        c.blit(p, x - p.width() * sx / 2, 480 - y - p.height() * sy / 2, sx, sy);
    }
    // Centres the picture at its own size without stretching it, so it covers the screen only if
    // it measures at least 800 x 480 units.
    void full(const std::string& name) { pic(name, 50, 50, 1, 1); }
    // Lays the overlay picture over whatever has been painted so far, so it has to come after the
    // background and before the dialog.
    void dim() { full("yszc_blackbg.png"); }

    // Texts and literals share this lookup, so a key absent from the table is drawn as its own
    // name and raises no warning.
    std::string t(const std::string& key) {
        auto it = texts_.find(key);
        if (it != texts_.end()) return it->second;
        return key;  // a literal, not a key
    }
    // A one-line label; anchorX 0 puts its left edge at the position.
    void label(const std::string& key, float xp, float yp, int size, float scale, const Rgba& col,
               float anchorX = 0.5f) {
        labelAt(key, xp * 8, yp * 4.8f, size, scale, col, anchorX);
    }
    void labelAt(const std::string& key, float x, float y, int size, float scale, const Rgba& col,
                 float anchorX = 0.5f) {
        std::string s = t(key);
        // The canvas takes whole font sizes, so the scaled size is rounded: 25 at 0.55 is 13.75
        // and becomes 14.
        int px = static_cast<int>(std::lround(size * scale));
        float w = static_cast<float>(textWidth(s, px, false));
        // The canvas centres text on x, so the anchor is turned into a centre. With x 100 and a
        // width of 60, anchor 0 gives centre 130 and a left edge at 100, while anchor 0.5 leaves
        // the centre at 100. Measuring and drawing must use the same size and weight for this to
        // hold.
        c.text(s, x - anchorX * w + w / 2, 480 - y, px, col, false);
    }
    // A label with fixed dimensions, text aligned left and top, wrapped inside.
    void box(const std::string& key, float xp, float yp, float W, float H, int size, float scale, const Rgba& col,
             float anchorX = 0.5f, float anchorY = 0.5f) {
        boxAt(key, xp * 8, yp * 4.8f, W, H, size, scale, col, anchorX, anchorY);
    }
    void boxAt(const std::string& key, float x, float y, float W, float H, int size, float scale, const Rgba& col,
               float anchorX = 0.5f, float anchorY = 0.5f) {
        // W and H are given before scaling, like the font size, so all three shrink together.
        float w = W * scale, h = H * scale;
        // Finds the box's top left corner, with y turned over. A 690 x 500 box at scale 0.5,
        // centred on (400, 225.6), measures 345 x 250, so left is 227.5 and top is 480 - 350.6 =
        // 129.4. With anchorY 1, y is the top edge itself.
        float left = x - anchorX * w, top = 480 - (y + (1 - anchorY) * h);
        int px = static_cast<int>(std::lround(size * scale));
        int lines = c.textBox(t(key), left, top, w, px, col);
        // The text has already been drawn when its height is checked, so an overflow shows in the
        // picture as well as being counted. The half unit of slack keeps a near-exact fit from
        // raising a warning.
        if (lines * lineSkip(px) > h + 0.5f) {
            std::fprintf(stderr, "mock %s: '%s' needs %d lines, its box holds %d\n", name_.c_str(), key.c_str(), lines,
                         static_cast<int>(h / lineSkip(px)));
            ++warnings_;
        }
    }
    // A widget button: picture plus a white title in the title font size times the scale.
    void widget(const std::string& name, float xp, float yp, float sx, float sy, const std::string& key,
                int titleSize) {
        pic(name, xp, yp, sx, sy);
        // The title takes the mean of the two scales, so a button stretched one way still gets one
        // font size. At 0.4 by 0.4 a title size of 46 gives 18.4, drawn at 18.
        if (!key.empty()) label(key, xp, yp, titleSize, (sx + sy) / 2, kWhite);
    }
    // The "screen_" prefix is what makeScreenMocks later looks for when it gathers pictures for
    // the sheets, so the two must match.
    bool save(const std::string& dir, const std::string& name) { return c.savePng(dir + "/screen_" + name + ".png"); }
    // Sets the screen name used in the overflow message, so it must be called before the screen is
    // built.
    void named(const std::string& n) { name_ = n; }

private:
    // Reads each picture once per Mock. A picture that fails to load is cached too, so it is
    // reported and counted once per screen however often it is drawn. The returned reference stays
    // valid as more pictures are added, because a std::map doesn't move its elements.
    const Canvas& load(const std::string& name) {
        auto it = cache_.find(name);
        if (it != cache_.end()) return it->second;
        Canvas p(1, 1);
        if (!p.loadPng(assets_ + "/" + name)) {
            std::fprintf(stderr, "mock: missing picture %s\n", name.c_str());
            ++warnings_;
        }
        return cache_.emplace(name, std::move(p)).first->second;
    }
    std::string assets_;
    const std::map<std::string, std::string>& texts_;
    int& warnings_;
    std::string name_;
    std::map<std::string, Canvas> cache_;
};

// Also serves as the backdrop of the dialog screens, which call it first and then dim it, so a
// change here shows in all of them.
void menu(Mock& m) {
    m.full("menubg.png");
    m.pic("btn_exit.png", 94, 90);
    m.pic("btn_start1.png", 87, 28, 0.5f);
    for (int n = 1; n <= 7; ++n)
        m.pic("title_" + std::to_string(n) + ".png", 11 + 13 * (n - 1), 70, n == 3 ? 0.54f : 0.45f);
    m.pic("my_menu_btn.png", 5, 30, 0.3f);
    m.pic("app_beian_number_bg.png", 50, 3.9f, 0.55f, 0.82f);
    m.label("app_beian_number", 50, 3.9f, 36, 0.5f, kWhite);
    m.pic("yszc_showbtn1.png", 5, 50, 0.3f);
    m.pic("yszc_showbtn2.png", 5, 40, 0.3f);
    m.pic("star_ani3.png", 31, 52, 0.95f);
    m.pic("star_ani2.png", 66, 38, 0.95f);
}

// The chosen state changes both the background picture and the title colour. The title scale is
// set separately from the picture's, unlike in Mock::widget.
void textButton(Mock& m, float xp, float yp, const std::string& key, bool chosen) {
    m.pic(chosen ? "game610_btn_bg_select.png" : "game610_btn_bg.png", xp, yp, 0.5f, 0.6f);
    m.label(key, xp, yp, 25, 0.55f, chosen ? hex(0xC7CBFA) : kWhite);
}

// Draws the lower part shared by the two text screens. The colour arguments are numbers from 1 to
// 10, and any other value leaves its row with nothing selected.
void colourRows(Mock& m, int fontColour, int bgColour) {
    m.pic("game610_title4.png", 9, 44, 0.35f);
    m.pic("game610_title5.png", 9, 32, 0.35f);
    for (int i = 1; i <= 10; ++i) {
        std::string n = std::to_string(i);
        // The same column formula serves both rows, which keeps them aligned: button 1 stands at
        // 19 percent and button 10 at 64.
        m.pic("game610_btn_color" + n + (i == fontColour ? "_select" : "") + ".png", 5 * i + 14, 44, 0.4f);
        m.pic("game610_btn_color" + n + (i == bgColour ? "_select" : "") + ".png", 5 * i + 14, 32, 0.4f);
    }
    m.pic("game610_title6.png", 9, 20, 0.35f);
    m.pic("game610_editbox.png", 43, 20, 0.7f);
    // Starts the sample inside the edit box: the box's centre is 43 percent, or 344 units, then
    // 209 to the left and 8 back in, giving 143. The height 96 is the box's 20 percent. Moving the
    // box means changing these numbers too.
    m.labelAt("欢迎光临", 344 - 209 + 8, 96, 41, 0.7f, kBlack, 0);
    textButton(m, 77, 20, "game610_save_text", false);
    textButton(m, 90, 20, "game610_text_list", false);
    m.pic("game610_button_back.png", 30, 8, 0.5f);
    m.pic("game610_button_submit.png", 70, 8, 0.5f);
}

}  // namespace

// Returns the number of warnings, or -1 if any picture couldn't be saved. The output folder is
// created first because the saves and the later directory listing need it.
int makeScreenMocks(const std::string& assetsDir, const std::string& tsvPath, const std::string& outDir) {
    std::filesystem::create_directories(outDir);
    auto texts = readTexts(tsvPath);
    int warnings = 0;
    bool ok = true;
    auto screen = [&](const std::string& name, auto build) {
        Mock m(assetsDir, texts, warnings);
        m.named(name);
        build(m);
        // The save stands before "&& ok" so that it still runs after an earlier failure; the other
        // way round, the first failed save would stop all later ones.
        ok = m.save(outDir, name) && ok;
    };

    screen("menu", [](Mock& m) { menu(m); });
    screen("first_start", [](Mock& m) {
        menu(m);
        m.dim();
        m.pic("yszc_bg.png", 51, 47, 0.46f, 0.85f);
        m.label("yszc_yyxy_title", 50, 81, 60, 0.5f, kBlack);
        m.box("yszc_yyxy_content", 50, 47, 690, 500, 38, 0.5f, kBlack);
        // The sentence is pieced together from labels at one height, because a label has a single
        // colour and the titles in it are blue. The positions are fixed, so a longer text in the
        // table won't push its neighbours along.
        m.label("yszc_yyxy_dianjichakan", 34, 34, 38, 0.5f, kBlack);
        m.label("yszc_title", 45, 34, 38, 0.5f, kLink);
        m.label("yszc_yyxy_ji", 53, 34, 38, 0.5f, kBlack);
        m.label("yhxy_title", 61, 34, 38, 0.5f, kLink);
        m.label("yszc_yyxy_dianjichakan", 34, 24, 38, 0.5f, kBlack);
        m.label("etyszc_title", 47.5f, 24, 38, 0.5f, kLink);
        m.pic("yszc_btn_ok.png", 63, 11, 0.5f);
        m.pic("yszc_btn_cancel.png", 37, 11, 0.5f);
    });
    screen("second_start", [](Mock& m) {
        menu(m);
        m.dim();
        m.pic("yszc_bg.png", 51, 39, 0.5f, 0.6f);
        m.label("second_yszc_yhxy_title", 49.5f, 61, 60, 0.5f, kBlack);
        m.box("second_yszc_yyxy_content", 50, 40, 790, 200, 38, 0.5f, kBlack);
        m.pic("yszc_btn_second_ok.png", 67, 19, 0.6f);
        m.pic("yszc_btn_second_exit.png", 33, 19, 0.6f);
        m.pic("yszc_btn_second_base.png", 50, 19, 0.6f);
    });
    screen("basic_notice", [](Mock& m) {
        menu(m);
        m.dim();
        m.pic("yszc_bg.png", 49.5f, 40, 0.5f, 0.4f);
        m.box("basemode_content", 51, 43, 790, 200, 38, 0.5f, kBlack);
        m.pic("yszc_base_use.png", 40, 31, 0.6f);
        m.pic("yszc_base_showprivce.png", 60, 31, 0.6f);
    });
    screen("age", [](Mock& m) {
        menu(m);
        m.dim();
        m.pic("yszc_bg.png", 50, 40, 0.6f, 0.45f);
        m.label("confirm_age14_title", 50, 56, 60, 0.5f, kBlack);
        m.box("confirm_age14_content", 50, 38, 1000, 200, 38, 0.5f, kBlack);
        m.widget("my_btn_bg.png", 35, 25, 0.4f, 0.4f, "confirm_age14_btn_less", 46);
        m.widget("my_btn_bg.png", 65, 25, 0.4f, 0.4f, "confirm_age14_btn_more", 46);
    });
    screen("parent", [](Mock& m) {
        menu(m);
        m.dim();
        m.pic("yszc_bg.png", 50, 40, 0.6f, 0.55f);
        m.label("confirm_parent_title", 50, 61, 60, 0.5f, kBlack);
        m.box("confirm_parent_content", 50, 41, 1000, 200, 38, 0.5f, kBlack);
        m.label("confirm_parent_diancichakan", 29.5f, 36, 38, 0.5f, kBlack);
        m.label("confirm_parent_etyszc", 45, 36, 38, 0.5f, kLink);
        m.widget("my_btn_bg.png", 35, 21, 0.4f, 0.4f, "confirm_parent_btn_exit", 46);
        m.widget("my_btn_bg.png", 65, 21, 0.4f, 0.4f, "confirm_parent_btn_yes", 46);
    });
    screen("verify_pad", [](Mock& m) {
        menu(m);
        m.dim();
        m.pic("yszc_bg.png", 50, 50, 0.85f);
        m.box("parent_verify_tip1", 25, 65, 600, 400, 40, 0.5f, kBlack);
        m.pic("validate_code_oss.png", 25, 45, 0.45f);
        m.box("parent_verify_tip2", 70, 65, 700, 400, 40, 0.5f, kBlack);
        const char* typed[6] = {"3", "8", "1", "", "", ""};
        // The boxes run from 50 to 85 percent in steps of 7, and the clear button below takes the
        // next step, 92.
        for (int i = 0; i < 6; ++i) {
            m.pic("validate_box.png", 50 + 7 * i, 62, 0.18f);
            m.label(typed[i], 50 + 7 * i, 62, 50, 0.5f, kBlack);
        }
        m.pic("validate_clear.png", 92, 62, 0.5f);
        // Digits 0 to 4 fill the upper row and 5 to 9 the lower, each restarting at 50 percent: 7
        // lands at 50 + 10 * 2 = 70, in the row at 30.
        for (int n = 0; n <= 9; ++n)
            m.pic("validate_num" + std::to_string(n) + ".png", 50 + 10 * (n < 5 ? n : n - 5), n < 5 ? 43 : 30, 0.6f);
        m.pic("comment_btn_cancel.png", 50, 14, 0.7f);
    });
    screen("loading", [](Mock& m) {
        menu(m);
        m.dim();
        m.pic("validate_loading3.png", 50, 40, 0.85f);
    });
    screen("web_popup", [](Mock& m) {
        menu(m);
        m.full("resultbg.png");
        m.pic("popup_bg.png", 50, 48, 0.9f, 0.65f);
        // Drawn straight on the canvas, so y is turned over here: the top is 480 - 223.2 - 170.4 =
        // 86.4, half the height above the centre. That centre is 46.5 percent of the screen, where
        // the label below is placed.
        m.c.draw(roundRect(400 - 304, 480 - 223.2f - 170.4f, 608, 340.8f, 0), hex(0xF5F6FB));
        m.label("（网页）", 50, 46.5f, 30, 1, hex(0x9CA3AF));
        m.pic("popup_close.png", 88, 91, 0.7f);
    });
    screen("mode_list", [](Mock& m) {
        m.full("gatebg.png");
        m.pic("btn_fallback.png", 93, 90);
        // The middle picture sits at the centre, 400, with its neighbours 244 units to either
        // side, at 156 and 644.
        for (int i = 0; i < 3; ++i)
            m.picAt("gate" + std::to_string(i + 1) + ".png", 400 + (i - 1) * 244, 153.6f, 0.65f);
    });
    screen("scrolling_text", [](Mock& m) {
        m.full("game610_bg9.png");
        m.labelAt("欢迎光临", 400, 240, 220, 1, hex(0xFF0000));
        m.pic("game610_title1.png", 9, 80, 0.35f);
        textButton(m, 22, 80, "game610_way_left", true);
        textButton(m, 35, 80, "game610_way_right", false);
        m.pic("game610_title2.png", 9, 68, 0.35f);
        // Buttons sit at 9 + 13 * k percent, that is 22, 35 and 48, so they line up with the two
        // placed by hand in the row above.
        for (int k = 1; k <= 3; ++k) textButton(m, 9 + 13 * k, 68, "game610_fontsize_" + std::to_string(k), k == 2);
        m.pic("game610_title3.png", 9, 56, 0.35f);
        for (int k = 1; k <= 4; ++k) textButton(m, 9 + 13 * k, 56, "game610_speed_" + std::to_string(k), k == 2);
        // The 9 marks the button that goes with the game610_bg9 background above, so the two
        // should change together; the next screen pairs 10 with game610_bg10 in the same way.
        colourRows(m, 1, 9);
    });
    screen("animated_text", [](Mock& m) {
        m.full("game610_bg10.png");
        m.labelAt("欢迎光临", 400, 240, 200, 0.5f, hex(0xC501FE));
        m.pic("game610_title7.png", 9, 68, 0.35f);
        for (int k = 1; k <= 6; ++k) textButton(m, 9 + 13 * k, 68, "game610_action_" + std::to_string(k), k == 1);
        m.pic("game610_title2.png", 9, 56, 0.35f);
        for (int k = 1; k <= 4; ++k) textButton(m, 9 + 13 * k, 56, "game610_fontsize_" + std::to_string(k), k == 2);
        colourRows(m, 6, 10);
    });
    screen("colour_screen", [](Mock& m) {
        m.full("game610_bg4.png");
        m.pic("game610_button_close.png", 90, 50, 0.6f);
        // Lays ten buttons in two columns, odd numbers left and even right. The integer division
        // gives each pair one row: 1 and 2 at 80 percent, 9 and 10 at 20. Button 4 is selected to
        // go with the game610_bg4 background.
        for (int i = 1; i <= 10; ++i)
            m.pic("game610_btn_color" + std::to_string(i) + (i == 4 ? "_select" : "") + ".png", i % 2 ? 15 : 25,
                  80 - 15 * ((i - 1) / 2), 0.6f);
    });
    screen("saved_texts", [](Mock& m) {
        m.full("game610_topiclist_bg.png");
        m.pic("game610_topiclist_title.png", 50, 82, 0.5f);
        const char* rows[2] = {"生日快乐！祝你天天开心，万事如意，心想事成，身体健康", "欢迎光临"};
        for (int k = 0; k < 2; ++k) {
            // Each row is 680 x 130 units and is placed by its left and top edges, with y upwards,
            // so the second row's top is 216.2. The row's picture is centred at half those sizes,
            // and the parts inside are set as fractions of the height from the row's bottom.
            float left = 70, top = 346.2f - k * 130;
            m.picAt(k == 0 ? "game610_topiclist_itembg_selected.png" : "game610_topiclist_itembg.png", left + 340,
                    top - 65, 1);
            // Anchors 0 and 1 make the point the box's top left corner. For the first row that is
            // (90.4, 326.7), and at scale 0.5 the box is 500 wide, ending at 590.4, left of the
            // button centres at 682.
            m.boxAt(rows[k], left + 0.03f * 680, top - 130 + 0.85f * 130, 1000, 114, 40, 0.5f, kBlack, 0, 1);
            m.picAt("game610_topiclist_itembtn_use.png", left + 612, top - 130 + 0.82f * 130, 0.45f);
            m.picAt("game610_topiclist_itembtn_edit.png", left + 612, top - 130 + 0.52f * 130, 0.45f);
            m.picAt("game610_topiclist_itembtn_del.png", left + 612, top - 130 + 0.22f * 130, 0.45f);
        }
        m.pic("game610_topiclist_itembtn_back.png", 35, 6.5f, 0.7f);
        m.pic("game610_topiclist_itembtn_add.png", 65, 6.5f, 0.7f);
    });
    screen("text_editor", [](Mock& m) {
        m.full("game610_topicupdate_bg.png");
        m.pic("game610_topicupdate_editbox_contentbg.png", 50, 50, 0.75f);
        // Works from the screen centre (400, 240), where the edit box picture lies, to the text's
        // top left corner at (214.5, 315). The 8 and the 6 inset the text.
        m.boxAt("生日快乐！", 400 - 193.5f + 8, 240 + 81 - 6, 500, 200, 40, 0.75f, kBlack, 0, 1);
        m.pic("game610_topicupdate_btn_cancel.png", 30, 12, 0.75f);
        m.pic("game610_topicupdate_btn_ok.png", 70, 12, 0.75f);
    });
    screen("hub", [](Mock& m) {
        m.full("my_bg.png");
        m.pic("btn_fallback4.png", 93, 90);
        struct B {
            const char* key;
            int size;
            float x, y;
        };
        // Four buttons go in the left column and three in the right, 17 percent apart. Drawn at
        // scale 0.5, the title sizes 40 and 35 come out as 20 and 18.
        const B bs[7] = {{"my_btn_yjfk", 40, 30, 70},    {"my_btn_xxzx", 40, 30, 53},
                         {"my_btn_xxgz", 40, 30, 36},    {"my_btn_grxxqd", 35, 30, 19},
                         {"my_btn_sdkgxqd", 35, 70, 70}, {"my_btn_grxxtsjb", 35, 70, 53},
                         {"my_btn_chtyyszc", 35, 70, 36}};
        for (auto& b : bs) m.widget("my_btn_bg.png", b.x, b.y, 0.5f, 0.5f, b.key, b.size);
    });
    // Kept as a named function because the next screen draws the same form beneath its result
    // dialog.
    auto comment = [](Mock& m) {
        m.full("comment_bg.png");
        m.label("ID:1234561735689000", 1, 96, 36, 0.5f, kBlack, 0);
        m.pic("btn_fallback4.png", 93, 90);
        m.pic("comment_title.png", 50, 72, 0.5f);
        m.pic("comment_editbox_bg.png", 50, 40);
        m.labelAt("please_input", 150, 290, 30, 1, hex(0x9CA3AF), 0);
        m.pic("comment_btn_commit.png", 35, 10, 0.75f);
        m.pic("comment_btn_cancel.png", 65, 10, 0.75f);
    };
    screen("feedback", comment);
    screen("feedback_sent", [&](Mock& m) {
        comment(m);
        m.full("resultbg.png");
        m.pic("comment_dialog_bg.png", 50, 42, 0.9f);
        m.pic("comment_btn_back.png", 50, 22, 0.9f);
    });
    screen("account_update", [](Mock& m) {
        m.full("comment_update_bg.png");
        m.pic("comment_update_title.png", 50, 87, 0.5f);
        m.box("update_acount_content", 50, 59.5f, 1200, 400, 44, 0.5f, kBlack);
        m.pic("comment_editbox_bg.png", 50, 44.5f);
        m.labelAt("（上次提交的反馈内容）", 150, 300, 30, 1, kBlack, 0);
        m.pic("comment_update_btn_ok.png", 35, 10, 0.75f);
        m.pic("comment_btn_cancel.png", 65, 10, 0.75f);
    });
    screen("account_update_sent", [](Mock& m) {
        m.full("comment_update_bg.png");
        m.full("resultbg.png");
        m.pic("comment_update_dialog_bg.png", 50, 42, 0.9f);
        m.pic("comment_btn_back.png", 50, 22, 0.9f);
    });
    screen("account_update_native", [](Mock& m) {
        m.full("del_account_bg.png");
        m.pic("comment_update_title.png", 50, 72, 0.5f);
        m.box("update_acount_content_native", 50, 40, 1200, 400, 54, 0.5f, kBlack);
        m.pic("comment_btn_back.png", 50, 10, 0.75f);
    });
    screen("delete_account", [](Mock& m) {
        m.full("del_account_bg.png");
        m.pic("del_account_title.png", 50, 72, 0.5f);
        m.box("del_acount_content", 50, 40, 1200, 400, 54, 0.5f, kBlack);
        m.pic("del_account_btn_ok.png", 35, 10, 0.75f);
        m.pic("comment_btn_back.png", 65, 10, 0.75f);
    });
    screen("delete_account_native", [](Mock& m) {
        m.full("del_account_bg.png");
        m.pic("del_account_title.png", 50, 72, 0.5f);
        m.box("del_acount_content_native", 50, 40, 1200, 400, 54, 0.5f, kBlack);
        m.pic("comment_btn_back.png", 50, 10, 0.75f);
    });
    screen("delete_account_sent", [](Mock& m) {
        m.full("del_account_bg.png");
        m.full("resultbg.png");
        m.pic("del_account_dialog_bg.png", 50, 42, 0.9f);
        m.pic("comment_btn_back.png", 50, 22, 0.9f);
    });
    // The two consent texts share this layout and differ only in the key of the body; the finished
    // state paints its dialog over it.
    auto withdraw = [](Mock& m, const std::string& body) {
        m.full("del_account_bg.png");
        m.label("my_btn_chtyyszc", 50, 72, 60, 0.5f, kBlack);
        m.box(body, 50, 40, 1200, 400, 50, 0.5f, kBlack);
        m.widget("my_btn_bg.png", 35, 10, 0.5f, 0.5f, "chtyyszc_btn_ok", 40);
        m.widget("my_btn_bg.png", 65, 10, 0.5f, 0.5f, "chtyyszc_btn_cancel", 40);
    };
    screen("withdraw_consent", [&](Mock& m) { withdraw(m, "my_chtyyszc_content"); });
    screen("withdraw_consent_native", [&](Mock& m) { withdraw(m, "my_chtyyszc_content_native"); });
    screen("withdraw_consent_done", [&](Mock& m) {
        withdraw(m, "my_chtyyszc_content");
        m.full("resultbg.png");
        m.pic("my_dialog_bg.png", 50, 42, 0.9f);
        m.label("chtyyszc_dialog_title", 50, 50, 70, 0.5f, kBlack);
        m.widget("my_btn_bg.png", 50, 22, 0.5f, 0.5f, "chtyyszc_dialog_btn_exit", 40);
    });
    screen("personal_info", [](Mock& m) {
        m.full("mycollectinfo_bg.png");
        m.pic("btn_fallback.png", 93, 90);
        m.label("my_cinfo_total_title", 6, 81, 46, 0.5f, kWhite, 0);
        const char* rows[3] = {"userid", "package", "yjfk"};
        const char* content[3] = {"1234561735689000", "com.quen.tavrel", "希望增加更多字体和动画效果，谢谢！"};
        const Rgba brown = hex(0x593308);
        for (int k = 0; k < 3; ++k) {
            // Rows are 720 x 180 units with a gap of 5, and bottom is counted upwards from the
            // screen's lower edge: 182, then -3, then -188. The third row therefore lies wholly
            // below the screen, yet its text box is still measured and can raise a warning.
            float left = 37.4f, bottom = 362 - (k + 1) * 180.0f - k * 5;
            m.picAt(k == 1 ? "mycollectinfo_list_bg_light.png" : "mycollectinfo_list_bg.png", left + 360, bottom + 90,
                    0.5f);
            // Turns percentages of a row into screen units, so the parts move with their row. In
            // the first row, at(3, 85) gives 37.4 + 21.6 = 59 and 182 + 153 = 335.
            auto at = [&](float xp, float yp) { return std::make_pair(left + xp * 7.2f, bottom + yp * 1.8f); };
            std::string r = rows[k];
            auto p = at(3, 85);
            m.labelAt("my_cinfo_title_" + r, p.first, p.second, 60, 0.5f, brown, 0);
            p = at(60, 85);
            m.labelAt("my_cinfo_left_category", p.first, p.second, 44, 0.5f, brown, 0);
            p = at(75, 85);
            m.labelAt("my_cinfo_category_" + r, p.first, p.second, 36, 0.5f, brown, 0);
            // Captions are the same in each row, while the values below are looked up by row name,
            // apart from the shared third one and the literal sample at the end.
            const char* caps[4] = {"my_cinfo_left_mudi", "my_cinfo_left_changjing", "my_cinfo_left_qingkuang",
                                   "my_cinfo_left_infocontent"};
            std::string vals[4] = {"my_cinfo_mudi_" + r, "my_cinfo_changjing_" + r, "my_cinfo_qingkuang_yes",
                                   content[k]};
            const float ys[4] = {65, 50, 35, 20};
            for (int i = 0; i < 4; ++i) {
                p = at(3, ys[i]);
                m.labelAt(caps[i], p.first, p.second, 44, 0.5f, kBlack, 0);
                p = at(18, ys[i]);
                // Only the long sample sentence needs wrapping. Its box is 100 units tall after
                // scaling, and anchorY 0.9 puts its top 10 above the point, about half the text
                // size of 18, so the first line sits near the height of its caption.
                if (i == 3 && k == 2)
                    m.boxAt(vals[i], p.first, p.second, 1140, 200, 36, 0.5f, kBlack, 0, 0.9f);
                else
                    m.labelAt(vals[i], p.first, p.second, 36, 0.5f, kBlack, 0);
            }
        }
    });
    screen("personal_info_native", [](Mock& m) {
        m.full("del_account_bg.png");
        m.pic("btn_fallback.png", 93, 90);
        m.label("my_btn_grxxqd", 50, 72, 60, 0.5f, kBlack);
        m.box("grxxqd_content_native", 50, 40, 1200, 400, 50, 0.5f, kBlack);
    });
    // Four screens to a page, for looking over them quickly.
    std::vector<std::string> shots;
    // Lists the folder rather than the screens just built, so matching pictures left there by an
    // earlier run are included as well. The prefix test keeps the overview sheets themselves out.
    for (auto& e : std::filesystem::directory_iterator(outDir)) {
        std::string n = e.path().filename().string();
        if (n.rfind("screen_", 0) == 0) shots.push_back(n);
    }
    // Directory order is unspecified, so sorting by name keeps the sheets the same from run to
    // run.
    std::sort(shots.begin(), shots.end());
    // The last sheet may be partly filled: nine pictures give three sheets, the third holding one.
    // With no pictures no sheet is made.
    for (size_t page = 0; page * 4 < shots.size(); ++page) {
        Canvas sheet(1610, 1010);
        sheet.fill(solid(hex(0x374151)));
        for (size_t i = 0; i < 4 && page * 4 + i < shots.size(); ++i) {
            Canvas shot(1, 1);
            if (!shot.loadPng(outDir + "/" + shots[page * 4 + i])) continue;
            // Cells are 805 x 495 units, which leaves room around an 800 x 480 picture for a gap
            // and the caption above it. The fourth picture goes to (810, 520) and ends at (1610,
            // 1000), just inside the sheet.
            float x = 5 + (i % 2) * 805.0f, y = 25 + (i / 2) * 495.0f;
            sheet.blit(shot, x, y);
            sheet.text(shots[page * 4 + i], x + 400, y - 11, 16, kWhite, false);
        }
        char name[64];
        std::snprintf(name, sizeof name, "/overview_%zu.png", page + 1);
        ok = sheet.savePng(outDir + name) && ok;
    }
    // A failed save takes precedence over the count, so -1 says nothing about how many warnings
    // there were; they have already gone to stderr.
    return ok ? warnings : -1;
}

}  // namespace assetgen
