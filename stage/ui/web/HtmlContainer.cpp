/*
 * Answers litehtml's callbacks while it lays out and paints a page, and turns its paint calls into
 * entries of a PageDisplayList. Layout needs no recorder: fonts, text widths, picture sizes and
 * the viewport come from here, so the viewport has to be right before litehtml lays the page out.
 * Painting needs setRecorder first, because the draw and clip calls add nothing without a list;
 * the root background is noted either way. Text is measured and placed with the same advance(),
 * and pictures are requested, sized and drawn through the same resolve(), so that what was laid
 * out and what is painted agree.
 */
#include "stage/ui/web/HtmlContainer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "stage/base/RefPtr.h"
#include "stage/base/Utf8.h"
#include "stage/render/Font.h"
#include "stage/render/Texture2D.h"
#include "stage/ui/web/PageAddress.h"
#include "stage/ui/web/PageDisplayList.h"
#include "stage/ui/web/PageImages.h"

namespace stage {
namespace ui {
namespace web {

namespace {

constexpr int kMarkerTexture = 32;

Color4B toColor(const litehtml::web_color& c) { return Color4B(c.red, c.green, c.blue, c.alpha); }

Rect toRect(const litehtml::position& p) { return Rect(float(p.x), float(p.y), float(p.width), float(p.height)); }

// A white disc (or ring) with soft edges, for list markers.
RefPtr<Texture2D> makeMarker(bool ring) {
    const int n = kMarkerTexture;
    // Every byte starts at 255, so the colour is white throughout and the loop writes alpha alone;
    // the marker's own colour is given when it is drawn.
    std::vector<uint8_t> px(size_t(n) * n * 4, 255);
    // With n = 32 the centre is 15.5, the outer radius 16 and the ring's inner radius 16 - 32/6,
    // about 10.7. For a disc, inner is a placeholder that is not read.
    const float c = (n - 1) / 2.f, outer = n / 2.f, inner = ring ? outer - n / 6.f : -1.f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float d = std::hypot(float(x) - c, float(y) - c);
            // Alpha falls from 1 to 0 over the last pixel of the radius: a pixel 15 from the
            // centre is opaque, one at 15.5 is half covered, one at 16 or beyond is clear.
            float a = std::clamp(outer - d, 0.f, 1.f);
            // The hole has the same one-pixel ramp: clear up to about 10.7 from the centre, opaque
            // from about 11.7.
            if (ring) a = std::min(a, std::clamp(d - inner, 0.f, 1.f));
            px[(size_t(y) * n + x) * 4 + 3] = uint8_t(std::lround(a * 255.f));
        }
    return RefPtr<Texture2D>(Texture2D::createWithRGBA(n, n, std::move(px)));
}

// Chinese, Japanese and Korean characters (and full-width forms) may break a line on either side.
bool breaksAround(uint32_t cp) {
    // These ranges also hold CJK punctuation and full-width marks, so split_text must ask
    // closingMark and openingMark first, or such a mark would be cut off from its neighbour.
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// Punctuation that must not start a line (it stays with the character before it) ...
bool closingMark(uint32_t cp) {
    static const uint32_t marks[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF01, 0xFF1F, 0xFF09, 0x300B,
                                     0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x201D, 0x2019, 0x2026, 0x00B7, 0xFF5D,
                                     0x3009, 0x30FC, ',',    '.',    ';',    ':',    '!',    '?',    ')',    ']'};
    return std::find(std::begin(marks), std::end(marks), cp) != std::end(marks);
}
// ... and punctuation that must not end one (it stays with the character after it).
bool openingMark(uint32_t cp) {
    static const uint32_t marks[] = {0xFF08, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014,
                                     0x3016, 0x201C, 0x2018, 0xFF5B, 0x3008};
    return std::find(std::begin(marks), std::end(marks), cp) != std::end(marks);
}

}  // namespace

// Works out one axis of a background: where the first tile starts and how many are needed to reach
// the clip box's end. The sums are done in long long, since position and size may lie near an
// int's limits. With repeat, size must not be 0, because it divides; draw_background checks that
// before calling.
HtmlContainer::Tiles HtmlContainer::tiles(int position, int size, int clipStart, int clipSize, bool repeat) {
    Tiles out;
    const long long start = clipStart, end = start + std::max(clipSize, 0);
    if (!repeat) {
        out.first = position;
        // A single picture counts when it overlaps the clip box; one that merely touches its edge
        // does not.
        out.count = position < end && position + (long long)size > start ? 1 : 0;
        return out;
    }
    // The tile edge at or before the clip box's start: position plus a multiple of size.
    long long offset = (start - position) % size;
    // The remainder takes the sign of start - position, so a picture placed after the clip's start
    // needs one size added. Position 120, size 30, start 100: -20 % 30 is -20, which becomes 10,
    // and the first tile starts at 90.
    if (offset < 0) offset += size;
    out.first = start - offset;
    // Rounded up so that a partly visible last tile counts. First tile at 80, size 30, end 150:
    // (70 + 29) / 30 = 3 tiles, at 80, 110 and 140.
    out.count = end > out.first ? (end - out.first + size - 1) / size : 0;
    return out;
}

// Setting a recorder also refills the tile budget that draw_background spends, so call it once for
// each recording of the page. With null, the drawing calls record nothing.
void HtmlContainer::setRecorder(PageDisplayList* list) {
    recorder_ = list;
    tilesLeft_ = kMaxTiles;
}

// base_ is copied from the member address_, because the parameter has been moved from by then;
// this relies on address_ being declared before base_ in the class.
HtmlContainer::HtmlContainer(PageImages& images, std::string pageAddress)
    : images_(images), address_(std::move(pageAddress)), base_(address_) {
    disc_ = makeMarker(false);
    circle_ = makeMarker(true);
}

HtmlContainer::~HtmlContainer() = default;

// Held to at least 1 x 1, so layout and media queries never see an empty or negative view.
void HtmlContainer::setViewport(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

// Leaves out untouched when the page has no visible root background, so the caller can put its own
// default there first.
bool HtmlContainer::rootBackground(Color4B& out) const {
    if (hasRootBackground_) out = rootBackground_;
    return hasRootBackground_;
}

// A handle is the font's index in fonts_ plus 1, which leaves 0 to mean no font. The result is
// also null for a deleted font, whose slot stays in place but empty, so callers must check it.
const HtmlContainer::Font* HtmlContainer::font(litehtml::uint_ptr h) const {
    if (h == 0 || h > fonts_.size()) return nullptr;
    return fonts_[h - 1].get();
}

// A tab is as wide as a space here, and draw_text places it as one, so measuring and drawing stay
// in step.
float HtmlContainer::advance(const Font& f, uint32_t cp) const {
    if (cp == '\t') cp = ' ';
    return FontLibrary::instance().advance(f.fontId, f.size, cp);
}

// Italic is ignored. A handle is returned even when no font was found (fontId below 0); text_width
// then gives 0 and draw_text draws nothing.
litehtml::uint_ptr HtmlContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style /*italic*/, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
    // The first family of the list; the font library falls back to a font that shows Chinese.
    std::string family = faceName ? faceName : "";
    // Without a comma, find gives npos and substr keeps the whole name.
    family = family.substr(0, family.find(','));
    family.erase(std::remove(family.begin(), family.end(), '"'), family.end());
    family.erase(std::remove(family.begin(), family.end(), '\''), family.end());
    while (!family.empty() && family.front() == ' ') family.erase(family.begin());
    while (!family.empty() && family.back() == ' ') family.pop_back();
    if (family.empty() || family == "sans-serif" || family == "serif" || family == "system-ui") family = "sans-serif";

    auto f = std::make_unique<Font>();
    f->fontId = FontLibrary::instance().resolve(family);
    f->size = float(std::clamp(size, 1, 400));
    f->bold = weight >= 600;
    f->decoration = decoration;
    FontMetrics m = f->fontId >= 0 ? FontLibrary::instance().metrics(f->fontId, f->size) : FontMetrics();
    f->ascent = m.ascent;
    f->descent = m.descent;
    if (fm) {
        fm->ascent = int(std::lround(m.ascent));
        fm->descent = int(std::lround(m.descent));
        // The line is at least as high as the rounded ascent and descent together. With 15.4, 4.4
        // and a line skip of 20.2 these are 15, 4 and 20, so the height is max(19, 20) = 20.
        fm->height = std::max(fm->ascent + fm->descent, int(std::lround(m.lineSkip)));
        fm->x_height = int(std::lround(m.ascent * 0.55f));
        // Spaces have no visible glyph, but an underline or a line through the text has to run on
        // across them, so litehtml is asked to draw them for those decorations.
        fm->draw_spaces =
            (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough)) != 0;
    }
    fonts_.push_back(std::move(f));
    return litehtml::uint_ptr(fonts_.size());
}

void HtmlContainer::delete_font(litehtml::uint_ptr hFont) {
    // The slot is emptied but not erased: erasing it would shift the later fonts and make their
    // handles point at the wrong one.
    if (hFont > 0 && hFont <= fonts_.size()) fonts_[hFont - 1].reset();
}

int HtmlContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    const Font* f = font(hFont);
    if (!f || !text || f->fontId < 0) return 0;
    // The advances are summed unrounded and rounded once at the end; rounding each character would
    // let the error grow with the length of the text.
    float w = 0.f;
    for (uint32_t cp : utf8Decode(text)) w += advance(*f, cp);
    return int(std::lround(w));
}

void HtmlContainer::draw_text(litehtml::uint_ptr /*hdc*/, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                              litehtml::web_color color, const litehtml::position& pos) {
    const Font* f = font(hFont);
    if (!recorder_ || !f || !text || f->fontId < 0) return;
    // litehtml gives the text's box, so the baseline is found by going up from its bottom by the
    // descent.
    const float baseline = float(pos.bottom()) - f->descent;
    std::vector<PlacedGlyph> glyphs;
    float x = float(pos.x);
    for (uint32_t cp : utf8Decode(text)) {
        PlacedGlyph g;
        g.codepoint = cp == '\t' ? ' ' : cp;
        g.x = x;
        g.baseline = baseline;
        g.advance = advance(*f, cp);
        x += g.advance;
        // Spaces and control characters move x on but leave no glyph, so they still count in the
        // width that the decorations use.
        if (cp > ' ') glyphs.push_back(g);
    }
    const Color4B c = toColor(color);
    const float width = x - float(pos.x);
    recorder_->text(f->fontId, f->size, f->ascent, f->descent, f->bold, c, glyphs,
                    Rect(float(pos.x), float(pos.y), width, float(pos.height)));
    // One sixteenth of the font size, but at least a pixel: 16 px text gets a 1 px line, 32 px
    // text a 2 px one.
    const float thickness = std::max(1.f, f->size / 16.f);
    if (f->decoration & litehtml::font_decoration_underline)
        recorder_->fill(Rect(float(pos.x), baseline + thickness, width, thickness), c);
    if (f->decoration & litehtml::font_decoration_linethrough)
        recorder_->fill(Rect(float(pos.x), baseline - f->ascent * 0.32f, width, thickness), c);
    if (f->decoration & litehtml::font_decoration_overline)
        recorder_->fill(Rect(float(pos.x), float(pos.y), width, thickness), c);
}

// A page can write any length in points: worked out wide, held to what an int holds.
int HtmlContainer::pt_to_px(int pt) const {
    // Multiplying before dividing matters, as 96 / 72 alone would be 1 in whole numbers: 12 pt
    // gives 16 px, and 10 pt gives 13 with the fraction cut off.
    return int(std::clamp(static_cast<long long>(pt) * 96 / 72, static_cast<long long>(INT_MIN),
                          static_cast<long long>(INT_MAX)));
}
int HtmlContainer::get_default_font_size() const { return 16; }
const litehtml::tchar_t* HtmlContainer::get_default_font_name() const { return "sans-serif"; }

void HtmlContainer::draw_list_marker(litehtml::uint_ptr /*hdc*/, const litehtml::list_marker& marker) {
    if (!recorder_) return;
    const Rect box = toRect(marker.pos);
    if (!marker.image.empty()) {
        // If the picture is not there, the code falls through and draws the marker's shape
        // instead.
        if (const Texture2D* t = images_.get(resolve(marker.image.c_str(), marker.baseurl))) {
            recorder_->image(t, box, Color4B(255, 255, 255, 255));
            return;
        }
    }
    const Color4B c = toColor(marker.color);
    switch (marker.marker_type) {
        case litehtml::list_style_type_none: break;
        case litehtml::list_style_type_circle: recorder_->image(circle_.get(), box, c); break;
        case litehtml::list_style_type_square: recorder_->fill(box, c); break;
        // Any other list type gets the disc.
        default: recorder_->image(disc_.get(), box, c); break;
    }
}

// Works in two steps: baseurl, when given, is resolved against the page's base, and src against
// the result. If baseurl resolves to nothing, the page's base is used. An empty src gives an empty
// address.
std::string HtmlContainer::resolve(const char* src, const char* baseurl) const {
    if (!src || !*src) return {};
    std::string base = (baseurl && *baseurl) ? resolveReference(base_, baseurl) : base_;
    return resolveReference(base.empty() ? base_ : base, src);
}

void HtmlContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                               bool /*redraw_on_ready*/) {
    images_.request(resolve(src, baseurl));
}

void HtmlContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) {
    // A picture that is not there yet measures 0 x 0, so a layout made before it arrives holds no
    // room for it and has to be made again afterwards.
    const Texture2D* t = images_.get(resolve(src, baseurl));
    sz.width = t ? t->getPixelsWide() : 0;
    sz.height = t ? t->getPixelsHigh() : 0;
}

void HtmlContainer::draw_background(litehtml::uint_ptr /*hdc*/, const litehtml::background_paint& bg) {
    // Noted before the recorder is checked, so the root colour is known after a paint without a
    // recorder too. A fully transparent colour counts as none.
    if (bg.is_root) {
        // The root's background fills the whole view, below the page's end too.
        hasRootBackground_ = bg.color.alpha > 0;
        rootBackground_ = toColor(bg.color);
    }
    if (!recorder_) return;
    // The colour goes in before the picture, so it shows through transparent parts and remains
    // when the picture is missing or over the tile limit.
    recorder_->fill(toRect(bg.clip_box), toColor(bg.color));
    if (bg.image.empty()) return;
    const Texture2D* t = images_.get(resolve(bg.image.c_str(), bg.baseurl.c_str()));
    const int w = bg.image_size.width, h = bg.image_size.height;
    if (!t || w <= 0 || h <= 0) return;
    // Tiles from the first one that reaches into the clip box, found by arithmetic: the
    // picture's position may be anywhere an int goes, the tiles only where they show.
    const litehtml::position& clip = bg.clip_box;
    Tiles tx =
        tiles(bg.position_x, w, clip.x, clip.width,
              bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x);
    Tiles ty =
        tiles(bg.position_y, h, clip.y, clip.height,
              bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y);
    if (tx.count == 0 || ty.count == 0) return;
    // A tiny picture repeated over a huge box would be a great many tiles: there is a limit per
    // background and one for the page.
    const long long nx = std::min(tx.count, 256LL), ny = std::min(ty.count, 256LL);
    // A picture that would exceed what is left of the page's budget is skipped whole, and costs
    // nothing. A 1 x 1 picture repeated over 1000 x 20 pixels is cut to 256 x 20 and takes 5120
    // tiles.
    if (nx * ny > tilesLeft_) return;
    tilesLeft_ -= nx * ny;
    // The outer tiles may reach past the box, so they are clipped to it; the popClip below must
    // stay paired with this on every path.
    recorder_->pushClip(toRect(bg.clip_box));
    for (long long j = 0; j < ny; ++j)
        for (long long i = 0; i < nx; ++i)
            recorder_->image(t, Rect(float(tx.first + i * w), float(ty.first + j * h), float(w), float(h)),
                             Color4B(255, 255, 255, 255));
    recorder_->popClip();
}

void HtmlContainer::draw_borders(litehtml::uint_ptr /*hdc*/, const litehtml::borders& b, const litehtml::position& p,
                                 bool /*root*/) {
    if (!recorder_) return;
    // Every style other than none and hidden is painted as a solid bar.
    auto visible = [](const litehtml::border& e) {
        return e.width > 0 && e.style != litehtml::border_style_none && e.style != litehtml::border_style_hidden &&
               e.color.alpha > 0;
    };
    const float x = float(p.x), y = float(p.y), w = float(p.width), h = float(p.height);
    if (visible(b.top)) recorder_->fill(Rect(x, y, w, float(b.top.width)), toColor(b.top.color));
    if (visible(b.bottom))
        recorder_->fill(Rect(x, y + h - float(b.bottom.width), w, float(b.bottom.width)), toColor(b.bottom.color));
    // The left and right bars run between the top and bottom ones, so a corner is not painted
    // twice, which would show with translucent colours. A 50 px high box with 2 px borders gets
    // side bars 46 px high, starting 2 px down.
    const float top = visible(b.top) ? float(b.top.width) : 0.f;
    const float bottom = visible(b.bottom) ? float(b.bottom.width) : 0.f;
    if (visible(b.left))
        recorder_->fill(Rect(x, y + top, float(b.left.width), h - top - bottom), toColor(b.left.color));
    if (visible(b.right))
        recorder_->fill(Rect(x + w - float(b.right.width), y + top, float(b.right.width), h - top - bottom),
                        toColor(b.right.color));
}

void HtmlContainer::set_caption(const litehtml::tchar_t* caption) { caption_ = caption ? caption : ""; }

void HtmlContainer::set_base_url(const litehtml::tchar_t* base_url) {
    // Resolved against the page's own address, not the current base, so repeated calls do not
    // build on each other. It affects addresses resolved from now on, so a relative picture
    // requested earlier may no longer be found under the same address.
    std::string b = resolveReference(address_, base_url ? base_url : "");
    if (!b.empty()) base_ = b;
}

void HtmlContainer::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) {}
void HtmlContainer::on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) {}
void HtmlContainer::set_cursor(const litehtml::tchar_t*) {}

// Works byte by byte. The cast to unsigned char is needed because toupper and tolower are
// undefined for negative values, which the bytes of multi-byte UTF-8 characters can be where char
// is signed.
void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    if (tt == litehtml::text_transform_uppercase) {
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    } else if (tt == litehtml::text_transform_lowercase) {
        for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    } else if (tt == litehtml::text_transform_capitalize && !text.empty()) {
        text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    }
}

// External style sheets are not fetched: a page brings its styles inline.
void HtmlContainer::import_css(litehtml::tstring& text, const litehtml::tstring&, litehtml::tstring&) { text.clear(); }

// An axis that is not valid is left unbounded by stretching the rectangle from -kFar to kFar. The
// second test builds on the first one's result, so both axes can be opened at once.
void HtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x,
                             bool valid_y) {
    if (!recorder_) return;
    constexpr float kFar = 1e7f;
    Rect r = toRect(pos);
    if (!valid_x) r = Rect(-kFar, r.origin.y, 2 * kFar, r.size.height);
    if (!valid_y) r = Rect(r.origin.x, -kFar, r.size.width, 2 * kFar);
    recorder_->pushClip(r);
}

void HtmlContainer::del_clip() {
    // Matches the pushClip in set_clip. Both depend on recorder_, so the recorder must not be
    // changed between the two calls, or the list's clips fall out of balance.
    if (recorder_) recorder_->popClip();
}

void HtmlContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, width_, height_);
}

std::shared_ptr<litehtml::element> HtmlContainer::create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                                 const std::shared_ptr<litehtml::document>&) {
    return nullptr;  // litehtml's own elements
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    // Screen and view count as the same size, so width and device-width queries get the same
    // answer.
    media.width = media.device_width = width_;
    media.height = media.device_height = height_;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    // Matches the 96 pixels to 72 points that pt_to_px uses; change the two together.
    media.resolution = 96;
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "zh";
    culture = "zh-CN";
}

// Cuts text into the pieces between which litehtml may break a line. Take X and Y as Chinese
// characters and the brackets as full-width ones: "Hi XY[a]b" comes out as "Hi", a space, "X",
// "Y", "[a]" and "b".
void HtmlContainer::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                               const std::function<void(const litehtml::tchar_t*)>& on_space) {
    if (!text) return;
    std::string word;
    auto flush = [&] {
        if (!word.empty()) on_word(word.c_str());
        word.clear();
    };
    bool holdOpen = false;    // the word ends with an opening mark: the next character joins it
    bool breakAfter = false;  // the word ends with a character a line may break after
    for (uint32_t cp : utf8Decode(text)) {
        if (cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r' || cp == '\f') {
            // The pending word goes out before the space, so the callbacks come in text order.
            // Each whitespace character gets its own on_space call.
            flush();
            holdOpen = breakAfter = false;
            std::string space;
            utf8Append(space, cp);
            on_space(space.c_str());
        } else if (closingMark(cp)) {  // stays on the line of what it closes
            utf8Append(word, cp);
            holdOpen = false;
            // A full-width mark allows a break after it, an ASCII one does not, so "3.14" stays
            // one word.
            breakAfter = breaksAround(cp);
        } else if (openingMark(cp)) {  // goes to the line of what it opens
            if (breakAfter) flush();
            utf8Append(word, cp);
            holdOpen = true;
            breakAfter = false;
        } else if (breaksAround(cp)) {
            // Ends the word before this character, even a Latin one, unless an opening mark is
            // waiting for it.
            if (!holdOpen) flush();
            utf8Append(word, cp);
            holdOpen = false;
            breakAfter = true;
        } else {  // Latin letters and the like: a word runs to the next space or Chinese character
            if (breakAfter) flush();
            utf8Append(word, cp);
            holdOpen = breakAfter = false;
        }
    }
    // The text may end without a space, so the last word is still pending here.
    flush();
}

}  // namespace web
}  // namespace ui
}  // namespace stage
