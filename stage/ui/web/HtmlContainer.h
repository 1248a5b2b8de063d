#pragma once
// The bridge between litehtml and the engine: fonts come from the engine's font library
// (Chinese included), text is measured with its metrics and split into words (and between
// Chinese characters), and what litehtml draws is recorded into a PageDisplayList. Pictures come
// from PageImages. Coordinates are CSS pixels; the web view maps them to the screen.
//
// Supported drawing: background colours and pictures, solid borders (dotted, dashed, double and
// the 3-D styles are drawn solid, rounded corners square), text in any colour with underline and
// line-through, bold (drawn twice, slightly offset), list markers, pictures and clipping.
// Not supported: italic faces, background gradients, box shadows, transforms, scripts, external
// style sheets.
#include <litehtml/litehtml.h>

#include <memory>
#include <string>
#include <vector>

#include "stage/base/RefPtr.h"
#include "stage/base/Types.h"

namespace stage {

class Texture2D;

namespace ui {
namespace web {

class PageDisplayList;
class PageImages;

class HtmlContainer : public litehtml::document_container {
public:
    HtmlContainer(PageImages& images, std::string pageAddress);
    virtual ~HtmlContainer();
    HtmlContainer(const HtmlContainer&) = delete;
    HtmlContainer& operator=(const HtmlContainer&) = delete;

    // The view's size in CSS pixels: the width the page is laid out at and the visible height.
    void setViewport(int width, int height);
    // Where draw calls go (null: nowhere).
    void setRecorder(PageDisplayList* list);
    const std::string& caption() const { return caption_; }
    // The colour of the root element's background, when the page gave one.
    bool rootBackground(Color4B& out) const;

    // litehtml::document_container
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name,
                                                      const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;

    // An address written in the page, made absolute against the page's base.
    std::string resolve(const char* src, const char* baseurl) const;

    // Background tiles drawn for one page at most.
    static constexpr long long kMaxTiles = 1 << 16;
    // The tiles of a background along one axis: the first tile's edge and how many reach into the
    // clip box [clipStart, clipStart + clipSize). Without repeat, the one tile at position (when
    // it shows).
    struct Tiles {
        long long first = 0;
        long long count = 0;
    };
    static Tiles tiles(int position, int size, int clipStart, int clipSize, bool repeat);

private:
    struct Font {
        int fontId = -1;
        float size = 0.f;
        bool bold = false;
        unsigned decoration = 0;
        float ascent = 0.f, descent = 0.f;
    };
    const Font* font(litehtml::uint_ptr h) const;
    float advance(const Font& f, uint32_t cp) const;

    PageImages& images_;
    std::string address_;
    std::string base_;
    std::string caption_;
    std::vector<std::unique_ptr<Font>> fonts_;  // handle = index + 1; deleted slots are null
    PageDisplayList* recorder_ = nullptr;
    long long tilesLeft_ = kMaxTiles;
    int width_ = 0, height_ = 0;
    bool hasRootBackground_ = false;
    Color4B rootBackground_;
    RefPtr<Texture2D> disc_;  // list markers, white, tinted when drawn
    RefPtr<Texture2D> circle_;
};

}  // namespace web
}  // namespace ui
}  // namespace stage
