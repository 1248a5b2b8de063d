#pragma once
// Plays a frame's DrawList into pixels in memory (ARGB8888 rows, top to bottom), over the areas it
// is given: each area is cleared to the clear colour and every command that reaches into it is
// drawn again, clipped to it, so that the pixels there are those of drawing the whole frame from
// scratch. Drawing the whole frame is the case of one area, the whole view.
//
// The hot paths bypass the generic rasteriser: an opaque axis-aligned picture is copied row by
// row from a copy scaled once to its on-screen size, text is blended glyph by glyph from coverage
// bitmaps rasterised at the on-screen pixel size (turned text too, mapped pixel by pixel), and an
// area whose first command is an opaque picture over all of it is not cleared first (see
// SoftwareRaster). Turned or mirrored pictures and rectangles go through SDL's software
// rasteriser, only ever with uploads no larger than PictureCache::kMaxTextureSide: a picture
// larger than that on screen and upright is copied from its visible part scaled on its own, and a
// turned one is drawn from its reduced upload.
//
// The copies it keeps (PictureCache: pictures by texture id; TextCache: colour glyphs) are kept
// while their commands stay in the list, played or not, and go a while after.
#include <cstdint>
#include <vector>

#include "stage/base/Types.h"
#include "stage/render/DrawList.h"
#include "stage/render/PictureCache.h"
#include "stage/render/SoftwareRaster.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace stage {

class TextCache;
struct GlyphBitmap;
struct TextScale;

class CpuPlayer {
public:
    explicit CpuPlayer(TextCache& text) : text_(text) {}
    ~CpuPlayer();
    CpuPlayer(const CpuPlayer&) = delete;
    CpuPlayer& operator=(const CpuPlayer&) = delete;

    // The pixels played into (width x height, `pitch` bytes a row), which the caller owns and
    // keeps from frame to frame. False when the generic rasteriser cannot be set up over them.
    bool setTarget(uint32_t* pixels, int width, int height, int pitch);
    // The frame that uses what follows (copies unused for a while go in trim()).
    void setFrame(uint64_t frame);

    // Draws `list` over each of `areas` (view pixels, inside the target) from `clear` up.
    void play(const DrawList& list, const std::vector<PixelRect>& areas, const Color4B& clear);
    // Where the only change from `before` (the list last played here) to `now` is text that moved
    // over one plain colour, plays `now` by moving that text's glyphs: only the pixels whose
    // value changes are written, and the pixels are those play() gives. False, with nothing
    // drawn, when the lists differ otherwise (then play() the changed areas). Such a text is in
    // one opaque colour, upright and drawn at its on-screen size, in the same colour and clip
    // in both lists, its glyphs in order along one line and apart, none in colour; under it
    // within its reach lies one opaque fill or one-colour picture covering all of it, or nothing
    // (the clear colour), and nothing lies over it.
    // `differences`: the commands that differ, as DrawList::differences gives them.
    bool playMovedText(const DrawList& before, const DrawList& now, const std::vector<DrawList::Pair>& differences,
                       const Color4B& clear);
    // Ends a frame: pictures still in `list` keep their copies; copies unused for a while go.
    void endFrame(const DrawList& list);

    void textureReleased(unsigned textureId) { pictures_.dropTexture(textureId); }
    size_t cachedBytes() const { return pictures_.bytes(); }

private:
    // Plays the commands of band_ (those reaching into the area's rows, at least) over the area.
    void playArea(const DrawList& list, const PixelRect& area, const Color4B& clear);
    void ensureCleared(const PixelRect* opaqueCover);
    void flushGeneric();
    void useGenericClip();
    void fill(const DrawCommand& c, size_t index);
    void picture(const DrawCommand& c, size_t index);
    void text(const TextRun& run, const DrawCommand& c, size_t index);
    void dropTarget();
    // Whether a rectangle or picture command paints all of its box (within its clip) in one
    // opaque colour, and that colour.
    bool paintsOneColour(const DrawCommand& c, const PixelRect& box, Color4B& colour) const;
    // The glyphs of a moved text's command as play() draws them, into `out`; false when they
    // are not in order along one line and apart, or one is in colour.
    bool placeMovedGlyphs(const DrawList& list, const DrawCommand& c, const PixelRect& clip,
                          std::vector<PlacedBitmap>& out) const;
    PixelTarget target() const { return PixelTarget{reinterpret_cast<uint8_t*>(pixels_), pitch_, height_}; }

    TextCache& text_;
    PictureCache pictures_;
    MappedGlyphScratch glyphScratch_;
    uint32_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0, pitch_ = 0;
    SDL_Surface* surface_ = nullptr;   // over pixels_, for the generic rasteriser
    SDL_Renderer* generic_ = nullptr;  // SDL's software renderer drawing into surface_
    bool genericDirty_ = false;        // generic calls not yet flushed into the pixels
    PixelRect genericClip_{-1, -1, -1, -1};
    // The areas being played, cut to the view, and the commands that reach into the rows of
    // those of the current band, in drawing order.
    std::vector<PixelRect> areas_;
    std::vector<uint32_t> band_;
    // While an area is played:
    PixelRect area_;
    PixelRect clip_;  // the command's clip within the area
    // The glyph cells of the text commands played so far in this play() (GlyphPlacement's
    // glyphCell), by command: cellStart_[command] into cells_, or -1.
    std::vector<int64_t> cellStart_;
    std::vector<PixelRect> cells_;
    // Per glyph of those cells: its bitmap and font once looked up (looked_).
    std::vector<const GlyphBitmap*> glyphs_;
    std::vector<int> glyphFonts_;
    std::vector<uint8_t> looked_;
    // The snapped screen box of each rectangle and picture command, once worked out (boxKnown_).
    const PixelRect& screenBox(const DrawCommand& c, size_t index);
    std::vector<PixelRect> boxes_;
    std::vector<uint8_t> boxKnown_;
    // The on-screen copy of each picture command once asked for (pictureAsked_).
    std::vector<const PictureCache::Scaled*> pictureCopies_;
    std::vector<uint8_t> pictureAsked_;
    Color4B clear_;
    bool needsClear_ = false;
    // A moved text: its glyphs before and now, its colour, what lies under it and its clip.
    struct MovedText {
        std::vector<PlacedBitmap> was, is;
        Color4B color, background;
        PixelRect clip;
    };
    std::vector<MovedText> moved_;
    MovedGlyphScratch movedScratch_;
};

}  // namespace stage
