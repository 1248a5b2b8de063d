/*
 * Draws the app's interface pictures from shapes, gradients and text, and can tile a folder of
 * PNGs into one contact sheet. makePictures creates a single Out and passes it through the group
 * functions in a fixed order; each of them builds a Canvas per picture, paints it from back to
 * front and hands it to Out::save, which writes the PNG and records its name and any failure.
 * Shared helpers draw the buttons, cards, backgrounds and icons, so that the groups look alike.
 * main.cpp starts the fonts first and runs the whole set twice, at pixel scales 1 and 3, so
 * coordinates here are design units. makeContactSheet works separately, from the files on disk.
 */
#include "tools/assetgen/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "tools/assetgen/Canvas.h"

namespace assetgen {

namespace {

const Rgba kWhite = hex(0xFFFFFF);
const Rgba kInk = hex(0x1F2937);
const Rgba kInkSoft = hex(0x6B7280);
const Rgba kPrimary = hex(0x5B5FEF);
const Rgba kPrimaryDeep = hex(0x4338CA);
const Rgba kBorder = hex(0xE5E7EB);
const Rgba kGold = hex(0xFFC21A);

// A vertical gradient from top to bottom, plus the colour of the label drawn on it. kGrey is pale
// and so carries a dark label, where the other named sets use white.
struct Colours {
    Rgba top, bottom, text;
};
const Colours kBlue{hex(0x8C92FF), hex(0x5058E8), kWhite};
const Colours kBlueDown{hex(0x5C62E0), hex(0x3A40B8), kWhite};
const Colours kOrange{hex(0xFFB547), hex(0xFF7433), kWhite};
const Colours kGreen{hex(0x4ADE80), hex(0x16A34A), kWhite};
const Colours kRed{hex(0xFF8A80), hex(0xE53935), kWhite};
const Colours kGrey{hex(0xF5F6F8), hex(0xD5D9E0), hex(0x374151)};
const Colours kTeal{hex(0x5EEAD4), hex(0x0D9488), kWhite};
const Colours kDark{hex(0x4B5563), hex(0x1F2937), kWhite};

// The ten colours of the display modes, in the order of their buttons and backgrounds.
const unsigned kDisplayColours[10] = {0xFF0000, 0x0CFE01, 0xF5FE01, 0x0190FE, 0x01FBFE,
                                      0xC501FE, 0xFEB301, 0xFE0196, 0x000000, 0xFFFFFF};

// Collects the result of one run. A failed save clears ok for good but does not stop the run, so
// the remaining pictures are still attempted.
struct Out {
    std::string dir;
    std::vector<std::string> names;
    bool ok = true;
    void save(const Canvas& c, const std::string& name) {
        if (!c.savePng(dir + "/" + name)) ok = false;
        // The name is added whether or not the PNG was written, so the list can be relied on only
        // together with ok.
        names.push_back(name);
    }
};

// The format must hold exactly one int conversion: "title_%d.png" with 1 gives "title_1.png". A
// result longer than 127 characters is cut, not overrun.
std::string fmt(const char* f, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, f, n);
    return buf;
}

// A rounded button filling the canvas, with a soft drop shadow, a gloss and a centred label.
void button(Canvas& c, const std::string& label, int px, const Colours& col, float radius = -1,
            bool whiteBorder = false) {
    // The margin leaves room for the shadow, and the body gives up 3 more units of height because
    // the shadow sits 3 lower. On a 320 x 140 canvas the body is 310 x 127, from y 5 to 132, and
    // the shadow ends at 135 before its softening.
    const float m = 5;
    float w = c.width() - 2 * m, h = c.height() - 2 * m - 3;
    // A negative radius asks for a pill: half the body height, 63.5 for a body 127 high.
    float r = radius < 0 ? h / 2 : radius;
    c.draw(roundRect(m, m + 3, w, h, r), hex(0x000000, 0.28f), 1, 4);
    Shape body = roundRect(m, m, w, h, r);
    c.draw(body, vgrad(m, col.top, m + h, col.bottom));
    // The gloss is cut to the body, so that its own corners cannot spill past the button's edge.
    c.draw(intersect(body, roundRect(m + 3, m + 2, w - 6, h * 0.46f, r)), kWhite, 0.16f);
    if (whiteBorder) c.draw(outline(roundRect(m + 1.5f, m + 1.5f, w - 3, h - 3, r - 1.5f), 1.6f), kWhite);
    // An empty label leaves a blank plate; px and the text colour then have no effect.
    if (!label.empty()) {
        // The label may take up 84 % of the body width, 260 units of 310, which keeps long labels
        // off the rounded ends.
        int size = fitPx(label, px, static_cast<int>(w * 0.84f));
        // Centred on the body, not on the canvas, whose middle lies lower because of the room kept
        // for the shadow: 68.5 against 70 on a canvas 140 high.
        c.text(label, c.width() / 2.0f, m + h / 2.0f, size, col.text);
    }
}

// Use this when the button is the whole picture. Code that adds a drawing of its own on top calls
// button() on its own canvas instead, as the back buttons do.
Canvas makeButton(int w, int h, const std::string& label, int px, const Colours& col, float radius = -1,
                  bool whiteBorder = false) {
    Canvas c(w, h);
    button(c, label, px, col, radius, whiteBorder);
    return c;
}

// A white card with a hairline border filling the canvas (panels, list rows, edit boxes).
Canvas card(int w, int h, float r, const Rgba& fill, const Rgba& border, float borderW) {
    Canvas c(w, h);
    // The border is drawn centred on the edge of this shape, so the shape is inset by half the
    // border plus 1. With a border of 3 on a width of 860 the shape runs from 2.5 to 857.5 and the
    // border from 1 to 859, which leaves one clear unit for smooth edges.
    Shape body = roundRect(borderW / 2 + 1, borderW / 2 + 1, w - borderW - 2, h - borderW - 2, r);
    c.draw(body, fill);
    if (borderW > 0) c.draw(outline(body, borderW / 2), border);
    return c;
}

// The size matches the 800 x 480 design screen, and the gradient covers its full height.
Canvas background(unsigned top, unsigned bottom) {
    Canvas c(800, 480);
    c.fill(vgrad(0, hex(top), 480, hex(bottom)));
    return c;
}

// Soft light circles that keep the plain backgrounds from looking flat.
void bubbles(Canvas& c, const Rgba& tint, float alpha) {
    // The circles reach past the canvas, so just a part of each shows: this one spans x from -80
    // to 220 and y from 280 to 580. The factors below vary the strength, so an alpha of 0.5 gives
    // 0.5, 0.6 and 0.4; keep alpha below about 0.83 or the second value passes 1.
    c.draw(circle(70, 430, 150), tint, alpha);
    c.draw(circle(760, 60, 110), tint, alpha * 1.2f);
    c.draw(circle(640, 470, 70), tint, alpha * 0.8f);
}

// The tick is laid out around (cx, cy) in fractions of size, with y growing downwards, so the
// elbow is the lowest point. Size 74 at (80, 82) runs from about (49, 83) through (71, 106) to
// (113, 60). hw is half the stroke width.
void check(Canvas& c, float cx, float cy, float size, float hw, const Rgba& col) {
    c.draw(polyline({{cx - 0.42f * size, cy + 0.02f * size},
                     {cx - 0.12f * size, cy + 0.32f * size},
                     {cx + 0.45f * size, cy - 0.30f * size}},
                    hw),
           col);
}

// Each arm reaches 0.36 of size from the centre, so size 80 spans 51.2 to 108.8 around 80. The
// strokes are joined into one shape and painted once, so a translucent colour would not build up
// where they cross.
void cross(Canvas& c, float cx, float cy, float size, float hw, const Rgba& col) {
    float s = size * 0.36f;
    c.draw(unite(segment(cx - s, cy - s, cx + s, cy + s, hw), segment(cx - s, cy + s, cx + s, cy - s, hw)), col);
}

void roundIcon(Canvas& c, const Colours& col, float ringW) {
    // Taking 4 off the radius leaves room for the shadow, which sits 2 lower. A 72 x 72 canvas
    // gives a disc of radius 32, and its shadow ends at y 70 before softening.
    float cx = c.width() / 2.0f, cy = c.height() / 2.0f, r = std::min(cx, cy) - 4;
    c.draw(circle(cx, cy + 2, r), hex(0, 0.25f), 1, 4);
    c.draw(circle(cx, cy, r), vgrad(cy - r, col.top, cy + r, col.bottom));
    // The ring is centred half its width inside the rim, so its outer edge meets the disc's edge:
    // ringW 3 on radius 32 covers 29 to 32. A width of 0 means no ring.
    if (ringW > 0) c.draw(outline(circle(cx, cy, r - ringW / 2), ringW / 2), kWhite);
}

// ---- menu ----------------------------------------------------------------------------------

void menuPictures(Out& out) {
    {
        Canvas c = background(0x6F7DFF, 0xB26BFF);
        // Starting at half a step keeps whole dots at the left and top edges. The steps give 33
        // columns, x 12 to 780, and 20 rows, y 12 to 468.
        for (int y = 12; y < 480; y += 24)
            for (int x = 12; x < 800; x += 24) c.draw(circle(x, y, 2.2f), kWhite, 0.06f);
        bubbles(c, kWhite, 0.08f);
        // The band is wider and taller than what shows of it, so its round ends fall mostly off
        // screen and its top edge drops only about 3 units at the sides.
        c.draw(roundRect(-40, 420, 880, 120, 60), kWhite, 0.10f);
        out.save(c, "menubg.png");
    }
    out.save(makeButton(320, 140, "开始使用", 64, kOrange, -1, true), "btn_start1.png");
    out.save(makeButton(320, 140, "开始", 66, kBlue, -1, true), "btn_start.png");
    {
        Canvas c(72, 72);
        roundIcon(c, kRed, 3);
        c.text("退出", 36, 36, 23, kWhite);
        out.save(c, "btn_exit.png");
    }
    // One speaker shape serves both states: 0 adds a red cross beside it and 1 adds the sound
    // waves.
    for (int open = 0; open < 2; ++open) {
        Canvas c(64, 64);
        roundIcon(c, {kWhite, hex(0xEEF0FF), kPrimary}, 0);
        c.draw(polygon({{14, 26}, {22, 26}, {32, 17}, {32, 47}, {22, 38}, {14, 38}}), kPrimary);
        if (open) {
            // A wave is a ring around the icon's centre cut by a rectangle to its right. The
            // rectangles start at x 34 and 36, past the speaker's edge at 32, so just the
            // right-hand arcs remain.
            c.draw(intersect(outline(circle(32, 32, 10), 2), roundRect(34, 16, 20, 32, 0)), kPrimary);
            c.draw(intersect(outline(circle(32, 32, 17), 2), roundRect(36, 10, 24, 44, 0)), kPrimary);
        } else {
            cross(c, 44, 32, 22, 2.4f, hex(0xE53935));
        }
        out.save(c, open ? "btn_sound_open.png" : "btn_sound_close.png");
    }
    // The seven title letters: coloured tiles, white letters, white rims.
    const char* letters[7] = {"T", "A", "V", "R", "E", "L", "!"};
    // tops and bottoms run parallel to letters, so entry i of the three arrays describes one tile.
    // The files are numbered from 1.
    const unsigned tops[7] = {0xFF6B6B, 0xFFA94D, 0xFCC419, 0x51CF66, 0x22B8CF, 0x4C6EF5, 0xCC5DE8};
    const unsigned bottoms[7] = {0xE03131, 0xF76707, 0xF08C00, 0x2F9E44, 0x1098AD, 0x364FC7, 0x9C36B5};
    for (int i = 0; i < 7; ++i) {
        Canvas c(180, 180);
        // The shadow lies 8 below the tile, from y 18 to 174, which leaves 6 units of the canvas
        // for its soft edge.
        c.draw(roundRect(12, 18, 156, 156, 40), hex(0, 0.3f), 1, 6);
        Shape tile = roundRect(12, 10, 156, 156, 40);
        c.draw(tile, vgrad(10, hex(tops[i]), 166, hex(bottoms[i])));
        c.draw(intersect(tile, roundRect(18, 14, 144, 66, 34)), kWhite, 0.18f);
        c.draw(outline(roundRect(15, 13, 150, 150, 37), 3), kWhite);
        c.text(letters[i], 90, 88, 118, kWhite, true, Align::Centre, 3, hex(0, 0.18f));
        out.save(c, fmt("title_%d.png", i + 1));
    }
    // Twinkling star: grows, flares, fades.
    const float sizes[4] = {10, 18, 26, 16};
    // sizes and glows run parallel, one entry per frame. The last frame is also painted fainter
    // below, so the star fades as well as shrinks.
    const float glows[4] = {0.25f, 0.45f, 0.7f, 0.3f};
    for (int k = 0; k < 4; ++k) {
        Canvas c(64, 64);
        // The glow falls to zero alpha exactly at the rim of its circle, so no edge shows. The
        // largest one, 26 * 1.1 = 28.6, still fits the half canvas of 32.
        c.draw(circle(32, 32, sizes[k] * 1.1f),
               rgrad(32, 32, sizes[k] * 1.1f, hex(0xFFF3B0, glows[k]), hex(0xFFF3B0, 0)));
        c.draw(star(32, 32, sizes[k], sizes[k] * 0.22f, 4, 0), hex(0xFFFFFF, k == 3 ? 0.6f : 1.0f));
        // The small star is turned by 45 degrees so that its four points fall between those of the
        // large one.
        c.draw(star(32, 32, sizes[k] * 0.55f, sizes[k] * 0.12f, 4, 45), hex(0xFFE066, k == 3 ? 0.5f : 0.9f));
        out.save(c, fmt("star_ani%d.png", k + 1));
    }
    // Round shortcut buttons on the left edge: hub, privacy policy, user agreement.
    struct Round {
        const char* name;
        const char* label;
        int px;
        unsigned ring;
    };
    // The longer labels are split over two lines and use a smaller size, so that they stay inside
    // the coloured ring, which covers radii 54 to 64.
    const Round rounds[3] = {{"my_menu_btn.png", "我的", 52, 0x14B8A6},
                             {"yszc_showbtn1.png", "隐私\n政策", 40, 0xFF8A3D},
                             {"yszc_showbtn2.png", "用户\n协议", 40, 0x22C55E}};
    for (auto& r : rounds) {
        Canvas c(140, 140);
        c.draw(circle(70, 73, 64), hex(0, 0.25f), 1, 5);
        c.draw(circle(70, 70, 64), kWhite);
        c.draw(outline(circle(70, 70, 59), 5), hex(r.ring));
        c.text(r.label, 70, 71, r.px, kPrimaryDeep);
        out.save(c, r.name);
    }
    {
        Canvas c(600, 44);
        c.draw(roundRect(0, 0, 600, 44, 22), hex(0x000000, 0.32f));
        out.save(c, "app_beian_number_bg.png");
    }
}

// ---- consent dialogs, age check, parental pad -----------------------------------------------

void dialogPictures(Out& out, const std::array<int, 6>& code) {
    {
        Canvas c(800, 480);
        c.fill(solid(hex(0x000000, 0.6f)));
        out.save(c, "yszc_blackbg.png");
    }
    out.save(card(860, 470, 40, kWhite, kBorder, 3), "yszc_bg.png");
    out.save(makeButton(240, 88, "同意", 42, kBlue), "yszc_btn_ok.png");
    out.save(makeButton(240, 88, "不同意", 42, kGrey), "yszc_btn_cancel.png");
    out.save(makeButton(200, 80, "同意", 38, kBlue), "yszc_btn_second_ok.png");
    out.save(makeButton(200, 80, "退出应用", 34, kGrey), "yszc_btn_second_exit.png");
    out.save(makeButton(200, 80, "基本模式", 34, kTeal), "yszc_btn_second_base.png");
    out.save(makeButton(200, 80, "返回", 36, kGrey), "yszc_btn_back.png");
    out.save(makeButton(220, 80, "继续使用", 34, kBlue), "yszc_base_use.png");
    out.save(makeButton(220, 80, "查看隐私政策", 30, kOrange), "yszc_base_showprivce.png");
    out.save(makeButton(400, 120, "", 40, kBlue), "my_btn_bg.png");

    {
        Canvas c(280, 280);
        Shape box = roundRect(8, 8, 264, 264, 48);
        c.draw(box, kWhite);
        c.draw(outline(roundRect(14, 14, 252, 252, 42), 6), kPrimary);
        out.save(c, "validate_box.png");
    }
    {
        Canvas c(160, 160);
        roundIcon(c, kGreen, 5);
        check(c, 80, 82, 74, 9, kWhite);
        out.save(c, "validate_right.png");
    }
    {
        Canvas c(160, 160);
        roundIcon(c, kRed, 5);
        cross(c, 80, 80, 80, 9, kWhite);
        out.save(c, "validate_wrong.png");
    }
    out.save(makeButton(110, 110, "清除", 34, kOrange, 26), "validate_clear.png");
    // These files carry the digit itself and so start at 0, while the other numbered sets start at
    // 1.
    for (int n = 0; n <= 9; ++n) {
        Canvas c(120, 96);
        c.draw(roundRect(5, 8, 110, 82, 22), hex(0, 0.22f), 1, 4);
        Shape key = roundRect(5, 5, 110, 82, 22);
        c.draw(key, vgrad(5, hex(0xFFFFFF), 87, hex(0xDDE1FF)));
        // The inset of 1.5 is matched by a corner radius smaller by 1.5, which keeps the border
        // parallel to the key's edge around the corners.
        c.draw(outline(roundRect(6.5f, 6.5f, 107, 79, 20.5f), 1.5f), hex(0xA5ABF7));
        c.text(std::to_string(n), 60, 46, 60, kPrimaryDeep);
        out.save(c, fmt("validate_num%d.png", n));
    }
    {
        // The code a parent types: six capital Chinese numerals, so that the check asks for
        // reading rather than copying shapes.
        const char* capitals[10] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
        Canvas c = card(560, 360, 28, hex(0xF8F9FF), hex(0xC7CBFA), 4);
        c.text("请依次输入下列数字", 280, 52, 34, kInk);
        for (int i = 0; i < 6; ++i) {
            // Each box is 70 wide with a gap of 16. The last one starts at 460 and ends at 530, so
            // both sides of the 560 wide card keep 30 units free.
            float x = 30 + i * 86;
            c.draw(roundRect(x, 104, 70, 110, 16), kWhite);
            c.draw(outline(roundRect(x, 104, 70, 110, 16), 2), hex(0xC7CBFA));
            // A digit is used directly as an index, so 3 picks the fourth numeral. Values outside
            // 0 to 9 would read past the table.
            c.text(capitals[code[static_cast<size_t>(i)]], x + 35, 160, 58, kPrimaryDeep);
        }
        c.text("（大写数字，对应 0～9）", 280, 280, 28, kInkSoft, false);
        out.save(c, "validate_code_oss.png");
    }
    // Eight frames of eight dots: the leading dot moves on one place clockwise per frame, so frame
    // 8 runs smoothly into frame 1.
    for (int k = 0; k < 8; ++k) {
        Canvas c(160, 160);
        for (int i = 0; i < 8; ++i) {
            // Adding 8 keeps the remainder from going negative: frame 0 and dot 7 give (0 - 7 + 8)
            // % 8 = 1, the dot just behind the leader.
            int age = (k - i + 8) % 8;  // 0 = the leading dot of this frame
            // Dot 0 is at the top, because -90 degrees points upwards when y grows downwards.
            float a = (-90.0f + 45.0f * i) * 3.14159265f / 180.0f;
            // Older dots fade by 0.14 a step: age 1 has 0.71 and age 4 has 0.29. From age 5 on the
            // floor of 0.18 applies, so the full circle stays visible.
            float alpha = age == 0 ? 1.0f : std::max(0.18f, 0.85f - age * 0.14f);
            float r = age == 0 ? 13.0f : 11.0f - age * 0.5f;
            c.draw(circle(80 + 56 * std::cos(a), 80 + 56 * std::sin(a), r), age == 0 ? hex(0xFFB547) : kWhite, alpha);
        }
        out.save(c, fmt("validate_loading%d.png", k + 1));
    }
    {
        Canvas c(800, 480);
        c.fill(solid(hex(0x000000, 0.55f)));
        out.save(c, "resultbg.png");
    }
    {
        Canvas c = card(720, 580, 32, kWhite, kPrimary, 10);
        out.save(c, "popup_bg.png");
    }
    {
        Canvas c(80, 80);
        roundIcon(c, kRed, 4);
        cross(c, 40, 40, 40, 4.5f, kWhite);
        out.save(c, "popup_close.png");
    }
}

// ---- mode list and display modes -------------------------------------------------------------

void screenIcon(Canvas& c, float x, float y, float w, float h) {
    c.draw(roundRect(x, y, w, h, 20), hex(0x111827));
    for (float yy = y + 10; yy < y + h - 6; yy += 9)
        for (float xx = x + 10; xx < x + w - 6; xx += 9) c.draw(circle(xx, yy, 1.6f), kWhite, 0.07f);
}

void modePictures(Out& out) {
    {
        Canvas c = background(0xFFF1E6, 0xFFE3F1);
        bubbles(c, kWhite, 0.5f);
        c.text("选择展示模式", 400, 50, 40, hex(0x6D4AD8));
        out.save(c, "gatebg.png");
    }
    struct Gate {
        unsigned top, bottom;
        const char* title;
        const char* sub;
    };
    // The position in this table also selects the sample drawn in the branches below, so
    // reordering the rows means reordering the branches too.
    const Gate gates[3] = {{0xFFB547, 0xFF6A3D, "滚动字幕", "文字横向滚动"},
                           {0xF78FD6, 0xA855F7, "动画字幕", "闪烁 · 缩放 · 旋转"},
                           {0x5EEAD4, 0x0EA5E9, "纯色屏幕", "十种颜色满屏显示"}};
    for (int g = 0; g < 3; ++g) {
        Canvas c(360, 420);
        c.draw(roundRect(10, 16, 340, 396, 36), hex(0, 0.28f), 1, 8);
        Shape body = roundRect(10, 8, 340, 396, 36);
        c.draw(body, vgrad(8, hex(gates[g].top), 404, hex(gates[g].bottom)));
        c.draw(outline(roundRect(13, 11, 334, 390, 33), 3), kWhite, 0.9f);
        screenIcon(c, 40, 40, 280, 170);
        if (g == 0) {
            c.text("欢迎光临", 180, 112, 54, hex(0xFFE14D), true, Align::Centre, 4, hex(0xFF8A00, 0.45f));
            c.draw(polyline({{120, 172}, {240, 172}}, 4), hex(0xFFE14D), 0.8f);
            // The arrowhead points left, with its tip at x 104.
            c.draw(polygon({{104, 172}, {124, 160}, {124, 184}}), hex(0xFFE14D), 0.8f);
        } else if (g == 1) {
            c.text("生日快乐", 180, 125, 50, hex(0xFF7AD9), true, Align::Centre, 4, hex(0xFF3FD0, 0.4f));
            c.draw(star(82, 72, 16, 4, 4, 0), hex(0xFFF3B0));
            c.draw(star(280, 86, 12, 3, 4, 0), hex(0xFFF3B0));
            c.draw(star(262, 178, 9, 2.5f, 4, 0), hex(0xFFF3B0));
        } else {
            for (int i = 0; i < 10; ++i) {
                // Integer division and remainder lay the ten colours out in two rows of five.
                // Colour 7 goes to column 2 of row 1, at (162, 128).
                float x = 62 + (i % 5) * 50, y = 66 + (i / 5) * 62;
                c.draw(roundRect(x, y, 38, 48, 10), hex(kDisplayColours[i]));
                // Entry 8 is black and would hardly show on the near-black panel, so it gets a
                // grey edge.
                if (i == 8) c.draw(outline(roundRect(x, y, 38, 48, 10), 1.5f), hex(0x6B7280));
            }
        }
        c.text(gates[g].title, 180, 284, 54, kWhite, true, Align::Centre, 2, hex(0, 0.15f));
        c.text(gates[g].sub, 180, 346, 28, kWhite, false);
        out.save(c, fmt("gate%d.png", g + 1));
    }
    // Background i and colour button i both take entry i - 1 of kDisplayColours. Changing the
    // order there changes both sets together.
    for (int i = 1; i <= 10; ++i) {
        Canvas c(800, 480);
        c.fill(solid(hex(kDisplayColours[i - 1])));
        out.save(c, fmt("game610_bg%d.png", i));
    }
    for (int i = 1; i <= 10; ++i) {
        Rgba col = hex(kDisplayColours[i - 1]);
        for (int chosen = 0; chosen < 2; ++chosen) {
            Canvas c(90, 90);
            if (!chosen) {
                c.draw(circle(45, 46, 40), hex(0, 0.3f), 1, 3);
                c.draw(circle(45, 45, 40), kWhite);
                c.draw(circle(45, 45, 33), col);
                // The thin dark line separates the white swatch from the white ring around it.
                c.draw(outline(circle(45, 45, 33), 0.8f), hex(0, 0.25f));
            } else {
                // The chosen state has a gold rim and a larger disc, radius 43 instead of 40, on
                // the same canvas and centre, so swapping the pictures does not move the button.
                c.draw(circle(45, 46, 43), hex(0, 0.35f), 1, 2);
                c.draw(circle(45, 45, 43), vgrad(2, hex(0xFFE066), 88, hex(0xF59E0B)));
                c.draw(circle(45, 45, 36), kWhite);
                c.draw(circle(45, 45, 31), col);
                c.draw(outline(circle(45, 45, 31), 0.8f), hex(0, 0.25f));
                // The tick is drawn twice, first wider in dark and then in white on top. This
                // leaves a dark edge of 3 units, so the tick can be seen on the white and the
                // bright swatches as well as on black.
                check(c, 45, 45, 40, 7.5f, hex(0x111827, 0.85f));
                check(c, 45, 45, 40, 4.5f, kWhite);
            }
            out.save(c, chosen ? fmt("game610_btn_color%d_select.png", i) : fmt("game610_btn_color%d.png", i));
        }
    }
    // The order fixes the file numbers: the first title becomes game610_title1.png and the last
    // game610_title8.png.
    const char* titles[8] = {"方向", "字号", "速度", "字体颜色", "背景颜色", "文字内容", "动画效果", "灯牌效果"};
    for (int i = 0; i < 8; ++i) {
        Canvas c(280, 100);
        Shape pill = roundRect(4, 4, 272, 92, 46);
        c.draw(pill, hex(0x111827, 0.72f));
        c.draw(outline(roundRect(5.5f, 5.5f, 269, 89, 44.5f), 2), kWhite, 0.9f);
        // The limit of 230 keeps the title at least 21 units away from either end of the 272 wide
        // pill.
        c.text(titles[i], 140, 50, fitPx(titles[i], 50, 230), kWhite);
        out.save(c, fmt("game610_title%d.png", i + 1));
    }
    // A blank plate. The selected and switched-on versions have the same size and shape and differ
    // in colour alone, so one can replace another in place.
    out.save(makeButton(190, 80, "", 25, kBlue, -1, true), "game610_btn_bg.png");
    out.save(makeButton(190, 80, "", 25, kBlueDown, -1, true), "game610_btn_bg_select.png");
    // A look that is switched on, and the narrower buttons of the LED sizes and blink rates.
    out.save(makeButton(190, 80, "", 25, kOrange, -1, true), "game610_btn_bg_on.png");
    out.save(makeButton(140, 80, "", 25, kBlue, -1, true), "game610_btn_fx.png");
    out.save(makeButton(140, 80, "", 25, kBlueDown, -1, true), "game610_btn_fx_select.png");
    {
        Canvas c = card(598, 60, 14, kWhite, hex(0x9CA3AF), 2);
        out.save(c, "game610_editbox.png");
    }
    out.save(makeButton(240, 80, "确定", 40, kOrange, -1, true), "game610_button_submit.png");
    out.save(makeButton(240, 80, "返回", 40, kDark, -1, true), "game610_button_back.png");
    {
        Canvas c(120, 120);
        c.draw(circle(60, 60, 54), hex(0x111827, 0.7f));
        c.draw(outline(circle(60, 60, 52), 3), kWhite);
        c.text("返回", 60, 60, 36, kWhite);
        out.save(c, "game610_button_close.png");
    }
}

// ---- saved texts --------------------------------------------------------------------------

void textListPictures(Out& out) {
    {
        Canvas c = background(0xEEF2FF, 0xFFFFFF);
        bubbles(c, hex(0xC7D2FE), 0.35f);
        out.save(c, "game610_topiclist_bg.png");
    }
    {
        Canvas c(480, 100);
        c.text("已保存的文字", 240, 44, 58, kPrimaryDeep);
        c.draw(roundRect(190, 84, 100, 8, 4), hex(0xFF8A3D));
        out.save(c, "game610_topiclist_title.png");
    }
    // The three row states share one size, so a row can change its look without moving. The
    // selected state also has a thicker border, 3 instead of 2.
    out.save(card(680, 130, 18, kWhite, kBorder, 2), "game610_topiclist_itembg.png");
    out.save(card(680, 130, 18, hex(0xEEF0FF), hex(0xC7CBFA), 2), "game610_topiclist_itembg_light.png");
    out.save(card(680, 130, 18, hex(0xFFF8E1), hex(0xF59E0B), 3), "game610_topiclist_itembg_selected.png");
    out.save(makeButton(160, 76, "使用", 40, kGreen), "game610_topiclist_itembtn_use.png");
    out.save(makeButton(160, 76, "编辑", 40, kBlue), "game610_topiclist_itembtn_edit.png");
    out.save(makeButton(160, 76, "删除", 40, kRed), "game610_topiclist_itembtn_del.png");
    out.save(makeButton(220, 80, "返回", 38, kGrey), "game610_topiclist_itembtn_back.png");
    out.save(makeButton(220, 80, "添加", 38, kOrange), "game610_topiclist_itembtn_add.png");
    {
        Canvas c = background(0xECFDF5, 0xFFFFFF);
        bubbles(c, hex(0xA7F3D0), 0.35f);
        c.text("编辑文字", 400, 56, 40, hex(0x047857));
        out.save(c, "game610_topicupdate_bg.png");
    }
    out.save(card(516, 216, 20, kWhite, hex(0xA7F3D0), 3), "game610_topicupdate_editbox_contentbg.png");
    out.save(makeButton(240, 88, "取消", 40, kGrey), "game610_topicupdate_btn_cancel.png");
    out.save(makeButton(240, 88, "保存", 40, kGreen), "game610_topicupdate_btn_ok.png");
}

// ---- hub and account pages ------------------------------------------------------------------

Canvas resultCard(const std::string& title, const std::string& body, const Colours& icon) {
    Canvas c = card(560, 300, 28, kWhite, kBorder, 3);
    // The gradient runs from 26 to 90, the top and bottom of this circle of radius 32 around y 58.
    c.draw(circle(280, 58, 32), vgrad(26, icon.top, 90, icon.bottom));
    check(c, 280, 60, 34, 4.5f, kWhite);
    c.text(title, 280, 124, 40, kInk);
    // The line is fitted to 500 of the 560 units. fitPx gets the same final false as text, so that
    // the measured style is the drawn one.
    c.text(body, 280, 174, fitPx(body, 27, 500, false), kInkSoft, false);
    return c;
}

// The label sits above the middle, at y 44, to leave room for the short underline at 84 to 92,
// which is centred under it.
Canvas titleText(const std::string& label, const Rgba& col) {
    Canvas c(440, 100);
    c.text(label, 220, 44, fitPx(label, 62, 420), col);
    c.draw(roundRect(180, 84, 80, 8, 4), hex(0xFF8A3D));
    return c;
}

void accountPictures(Out& out) {
    {
        Canvas c = background(0xEEF2FF, 0xFDF4FF);
        bubbles(c, hex(0xDDD6FE), 0.35f);
        // The bar starts above the screen and reaches past both sides, so that its rounded corners
        // fall outside and a straight bar 80 high remains. The gradient is set to that visible
        // part.
        c.draw(roundRect(-40, -40, 880, 120, 40), vgrad(0, hex(0x8C92FF), 80, hex(0x5B5FEF)));
        c.text("我的", 400, 40, 40, kWhite);
        out.save(c, "my_bg.png");
    }
    {
        Canvas c(100, 60);
        // Drawn without a label, because the arrow and the word are placed by hand: the word moves
        // right, to x 58, to make room for the arrow.
        button(c, "", 28, kBlue);
        c.draw(polyline({{30, 17}, {20, 26}, {30, 35}}, 2.6f), kWhite);
        c.text("返回", 58, 26, 24, kWhite);
        out.save(c, "btn_fallback.png");
    }
    {
        Canvas c(100, 60);
        button(c, "", 28, {kWhite, hex(0xF1F2FF), kPrimary});
        c.draw(polyline({{30, 17}, {20, 26}, {30, 35}}, 2.6f), kPrimary);
        c.text("返回", 58, 26, 24, kPrimary);
        out.save(c, "btn_fallback4.png");
    }
    out.save(card(560, 300, 28, kWhite, kBorder, 3), "my_dialog_bg.png");

    {
        Canvas c = background(0xEFF6FF, 0xFFFFFF);
        bubbles(c, hex(0xBFDBFE), 0.35f);
        out.save(c, "comment_bg.png");
    }
    out.save(titleText("意见反馈", kPrimaryDeep), "comment_title.png");
    out.save(card(528, 228, 20, kWhite, hex(0xC7D2FE), 3), "comment_editbox_bg.png");
    out.save(makeButton(240, 76, "提交", 38, kBlue), "comment_btn_commit.png");
    out.save(makeButton(240, 76, "取消", 38, kGrey), "comment_btn_cancel.png");
    out.save(makeButton(240, 76, "返回", 38, kGrey), "comment_btn_back.png");
    out.save(resultCard("提交成功", "感谢您的反馈，我们会认真查看。", kGreen), "comment_dialog_bg.png");

    {
        Canvas c = background(0xFFF7ED, 0xFFFFFF);
        bubbles(c, hex(0xFED7AA), 0.35f);
        out.save(c, "comment_update_bg.png");
    }
    out.save(titleText("信息更正", hex(0xC2410C)), "comment_update_title.png");
    out.save(makeButton(240, 76, "提交修改", 36, kOrange), "comment_update_btn_ok.png");
    out.save(resultCard("提交成功", "您的更正申请已提交，我们会尽快处理。", kGreen), "comment_update_dialog_bg.png");

    {
        Canvas c = background(0xFEF2F2, 0xFFFFFF);
        bubbles(c, hex(0xFECACA), 0.35f);
        out.save(c, "del_account_bg.png");
    }
    out.save(titleText("注销账号", hex(0xB91C1C)), "del_account_title.png");
    out.save(makeButton(240, 76, "确认注销", 36, kRed), "del_account_btn_ok.png");
    out.save(resultCard("申请已提交", "账号注销申请已提交，我们会尽快处理。", kGreen), "del_account_dialog_bg.png");

    {
        Canvas c = background(0xFFF7ED, 0xFFFBF5);
        bubbles(c, hex(0xFDE1C0), 0.35f);
        c.draw(roundRect(-40, -40, 880, 150, 40), vgrad(0, hex(0xF59E42), 110, hex(0xC26A1A)));
        out.save(c, "mycollectinfo_bg.png");
    }
    {
        Canvas c = card(1440, 360, 40, kWhite, hex(0xF3D9B1), 4);
        // The accent stripe starts at x 14, clear of the card's border, which ends at 5. The light
        // version below repeats the same geometry so that the two can be swapped.
        c.draw(roundRect(14, 40, 12, 280, 6), hex(0xF59E42));
        out.save(c, "mycollectinfo_list_bg.png");
    }
    {
        Canvas c = card(1440, 360, 40, hex(0xFFF1DC), hex(0xF3C98B), 4);
        c.draw(roundRect(14, 40, 12, 280, 6), hex(0xF59E42));
        out.save(c, "mycollectinfo_list_bg_light.png");
    }
}

// ---- pictures the loading scene counts but no screen shows ---------------------------------

void spare(Out& out) {
    out.save(makeButton(120, 96, "主页", 34, kBlue, 28), "btn_main.png");
    out.save(makeButton(120, 96, "下一个", 30, kBlue, 28), "btn_next.png");
    out.save(makeButton(120, 96, "上一个", 30, kBlue, 28), "btn_prev.png");
    out.save(makeButton(120, 96, "重试", 34, kOrange, 28), "btn_retry.png");
    for (int sel = 0; sel < 2; ++sel) {
        Canvas c(64, 64);
        roundIcon(c, sel ? kOrange : kBlue, sel ? 4 : 0);
        c.draw(circle(24, 22, 9), kWhite, 0.5f);
        out.save(c, sel ? "ball_selected.png" : "ball.png");
    }
    out.save(makeButton(200, 72, "关卡", 34, kTeal), "game_gate.png");
    out.save(makeButton(200, 72, "时间", 34, kTeal), "game_time.png");
    out.save(makeButton(200, 72, "排行榜", 34, kTeal), "game_top.png");
    {
        // The bar and its trough below use the same canvas and outer shape, so that they line up
        // when laid over each other.
        Canvas c(300, 28);
        c.draw(roundRect(1, 1, 298, 26, 13), vgrad(0, hex(0xFFB547), 28, hex(0xFF7433)));
        out.save(c, "progess.png");
    }
    {
        Canvas c(300, 28);
        c.draw(roundRect(1, 1, 298, 26, 13), hex(0xE5E7EB));
        c.draw(outline(roundRect(1.5f, 1.5f, 297, 25, 12.5f), 1), hex(0xC4C8D0));
        out.save(c, "progessbg.png");
    }
    struct Result {
        const char* name;
        const char* word;
        Colours col;
    };
    const Result results[3] = {{"resultbg_fail.png", "失败", kRed},
                               {"resultbg_finish.png", "完成", kBlue},
                               {"resultbg_success.png", "成功", kGreen}};
    for (auto& r : results) {
        Canvas c = card(400, 260, 28, kWhite, kBorder, 3);
        c.draw(roundRect(3, 3, 394, 70, 26), vgrad(3, r.col.top, 73, r.col.bottom));
        // A square-cornered strip over the lower part of the header. It starts at 40, above 47
        // where the header's lower corners begin to curve, so the header ends in a straight line.
        c.draw(roundRect(3, 40, 394, 33, 0), r.col.bottom);
        c.text(r.word, 200, 150, 64, r.col.bottom);
        out.save(c, r.name);
    }
    {
        Canvas c(200, 200);
        c.draw(circle(100, 100, 98), rgrad(100, 100, 98, hex(0xFFF3B0, 0.9f), hex(0xFFE066, 0)));
        c.draw(star(100, 100, 96, 40, 12, 0), hex(0xFFE066, 0.35f), 1, 2);
        c.draw(circle(100, 100, 34), rgrad(100, 100, 34, hex(0xFFFBEA), hex(0xFFD43B)));
        out.save(c, "sunshine.png");
    }
    // The blast grows while it fades; both arrays have one entry per frame.
    const float boomOuter[3] = {26, 46, 60};
    const float boomAlpha[3] = {1.0f, 0.85f, 0.45f};
    for (int k = 0; k < 3; ++k) {
        Canvas c(128, 128);
        float o = boomOuter[k];
        c.draw(circle(64, 64, o), rgrad(64, 64, o, hex(0xFFF3B0, boomAlpha[k]), hex(0xFF8A00, 0)));
        c.draw(star(64, 64, o, o * 0.45f, 10, k * 9.0f), hex(0xFF7433), boomAlpha[k]);
        // Ten points lie 36 degrees apart, so the extra 18 degrees put the inner points halfway
        // between the outer ones. Both stars also turn by 9 degrees per frame.
        c.draw(star(64, 64, o * 0.62f, o * 0.3f, 10, k * 9.0f + 18), hex(0xFFD43B), boomAlpha[k]);
        out.save(c, fmt("bigboom_%d.png", k + 1));
    }
    const float fogAlpha[4] = {0.35f, 0.5f, 0.65f, 0.45f};
    for (int k = 0; k < 4; ++k) {
        Canvas c(200, 120);
        // The shift of 0, 6, 12 and 18 makes the puffs drift together: by the last frame the left
        // one has moved from 62 to 80 and the right one from 146 to 128.
        float shift = k * 6.0f;
        Rgba w = hex(0xFFFFFF, fogAlpha[k]);
        c.draw(circle(62 + shift, 70, 36), w, 1, 14);
        c.draw(circle(104 - shift / 2, 56, 44), w, 1, 14);
        c.draw(circle(146 - shift, 72, 32), w, 1, 14);
        c.draw(roundRect(40, 70, 124, 30, 15), w, 1, 14);
        out.save(c, fmt("fog_%d.png", k + 1));
    }
}

}  // namespace

// The folder must exist already; main.cpp creates it before each run. The names come back in
// drawing order, and main.cpp compares the number of names from its two runs.
std::vector<std::string> makePictures(const std::string& dir, const std::array<int, 6>& code) {
    Out out{dir, {}, true};
    menuPictures(out);
    dialogPictures(out, code);
    modePictures(out);
    textListPictures(out);
    accountPictures(out);
    spare(out);
    // One failed save empties the whole result, even though other pictures may already be on disk.
    if (!out.ok) return {};
    return out.names;
}

// Collects the names first, because their number sets the height of the sheet, and then draws one
// cell per picture. The result reports the saving of the sheet, not whether each picture could be
// read.
bool makeContactSheet(const std::string& dir, const std::string& outPath) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    // Subfolders are not entered, so the enlarged set in 3x stays out of the sheet. A folder that
    // cannot be opened throws here instead of returning false.
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png") names.push_back(e.path().filename().string());
    // The directory is listed in no particular order, so sorting keeps the sheet the same from run
    // to run.
    std::sort(names.begin(), names.end());
    const int cell = 150, cols = 12, label = 26;
    // Rounds up, so that a partly filled last row counts: 100 names give (100 + 11) / 12 = 9 rows.
    int rows = static_cast<int>((names.size() + cols - 1) / cols);
    Canvas sheet(cols * cell, rows * (cell + label));
    // Checkerboard, so that transparent areas and white pictures both show.
    sheet.fill([](float x, float y) {
        // Squares of 10 units alternate by the parity of column plus row: (25, 7) gives 2 + 0,
        // even, and so the light grey.
        bool dark = (static_cast<int>(x) / 10 + static_cast<int>(y) / 10) % 2;
        return dark ? hex(0xC8CCD4) : hex(0xE9ECF1);
    });
    for (size_t i = 0; i < names.size(); ++i) {
        Canvas pic(1, 1);
        // A picture that does not load leaves its cell empty, since the position comes from i and
        // the others do not move up.
        if (!pic.loadPng(dir + "/" + names[i])) continue;
        int col = static_cast<int>(i % cols), row = static_cast<int>(i / cols);
        // Small pictures keep their size and large ones shrink to leave about 4 units on each
        // side. An 800 x 480 picture gets 142 / 800 = 0.1775 and becomes about 142 x 85.
        float scale = std::min(1.0f, std::min((cell - 8.0f) / pic.width(), (cell - 8.0f) / pic.height()));
        int x = col * cell + (cell - static_cast<int>(pic.width() * scale)) / 2;
        int y = row * (cell + label) + (cell - static_cast<int>(pic.height() * scale)) / 2;
        sheet.blit(pic, x, y, scale);
        // Cuts off ".png"; the filter above guarantees that the name ends with these four
        // characters.
        std::string caption = names[i].substr(0, names[i].size() - 4);
        char dims[32];
        // The caption gives the picture's own size, not the size it is shown at. Even two of the
        // longest int values fit into 32 characters.
        std::snprintf(dims, sizeof dims, " %dx%d", pic.width(), pic.height());
        caption += dims;
        int top = row * (cell + label) + cell;
        sheet.draw(roundRect(col * cell + 1, top, cell - 2, label - 2, 0), hex(0xFFFFFF, 0.85f));
        sheet.text(caption, col * cell + cell / 2.0f, top + label / 2.0f - 1, fitPx(caption, 13, cell - 4, false), kInk,
                   false);
    }
    return sheet.savePng(outPath);
}

}  // namespace assetgen
