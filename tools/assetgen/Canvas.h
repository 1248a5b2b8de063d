#pragma once
// A small anti-aliased raster canvas for the asset generator. Shapes are signed distance
// functions (negative inside) with a bounding box; text is drawn with SDL_ttf from the CJK
// system font that fontconfig finds. Colours are straight RGBA in 0..1; the canvas keeps
// premultiplied values and composites "source over".
#include <functional>
#include <string>
#include <vector>

struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace assetgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba hex(unsigned rgb, float alpha = 1.0f);
Rgba mix(const Rgba& a, const Rgba& b, float t);
Rgba withAlpha(Rgba c, float a);

using Paint = std::function<Rgba(float x, float y)>;
Paint solid(const Rgba& c);
// Vertical gradient: `top` at y0, `bottom` at y1, clamped outside.
Paint vgrad(float y0, const Rgba& top, float y1, const Rgba& bottom);
// Radial gradient from the centre colour to the edge colour at radius r.
Paint rgrad(float cx, float cy, float r, const Rgba& centre, const Rgba& edge);

struct Shape {
    std::function<float(float, float)> sdf;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bounding box (the drawing area of the shape)
};

Shape roundRect(float x, float y, float w, float h, float r);
Shape circle(float cx, float cy, float r);
Shape segment(float ax, float ay, float bx, float by, float halfWidth);
Shape polyline(const std::vector<std::pair<float, float>>& pts, float halfWidth);
Shape polygon(const std::vector<std::pair<float, float>>& pts);
Shape star(float cx, float cy, float outer, float inner, int points, float rotationDeg);
Shape outline(const Shape& s, float halfWidth);  // the band |d| < halfWidth
Shape unite(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);
Shape intersect(const Shape& a, const Shape& b);
Shape offset(const Shape& s, float dx, float dy);

enum class Align { Left, Centre, Right };

class Canvas {
public:
    // Every canvas made afterwards holds `scale` pixels per unit: coordinates, sizes and font
    // sizes stay in units (the picture's design size), so one drawing makes a picture at 1x or at
    // 3x with the same layout. Text is measured at 1x for layout and drawn at the pixel size.
    static void setPixelScale(int scale);
    static int pixelScale();

    Canvas(int w, int h);  // in units
    int width() const { return w_ / s_; }
    int height() const { return h_ / s_; }

    void fill(const Paint& p);
    // Draws a shape; `soft` widens the anti-aliased edge (used for shadows and glows).
    void draw(const Shape& s, const Paint& p, float opacity = 1.0f, float soft = 0.0f);
    void draw(const Shape& s, const Rgba& c, float opacity = 1.0f, float soft = 0.0f) {
        draw(s, solid(c), opacity, soft);
    }
    // Text centred on (cx, cy) per line (Align::Centre) or starting at cx (Left); '\n' breaks.
    // Returns the drawn width of the widest line.
    int text(const std::string& utf8, float cx, float cy, int px, const Rgba& c, bool bold = true,
             Align align = Align::Centre, int outlinePx = 0, const Rgba& outlineColour = {});
    // Wraps text character by character inside `width` from (left, top); returns the lines used.
    int textBox(const std::string& utf8, float left, float top, float width, int px, const Rgba& c, bool bold = false);
    // Copies another canvas in with its top left at (x, y), scaled by (sx, sy) (box filter).
    void blit(const Canvas& src, float x, float y, float sx, float sy);
    void blit(const Canvas& src, float x, float y, float scale = 1.0f) { blit(src, x, y, scale, scale); }

    bool savePng(const std::string& path) const;
    bool loadPng(const std::string& path);

private:
    void blend(int x, int y, const Rgba& c, float cover);
    int s_;                  // pixels per unit
    int w_, h_;              // pixels
    std::vector<float> px_;  // premultiplied RGBA
};

// Text measuring and fitting, shared with the picture code.
int textWidth(const std::string& utf8, int px, bool bold = true);
int fitPx(const std::string& utf8, int px, int maxWidth, bool bold = true);
int lineSkip(int px, bool bold = false);
bool initFonts();  // finds the CJK font through fontconfig and starts SDL_ttf
void closeFonts();

}  // namespace assetgen
