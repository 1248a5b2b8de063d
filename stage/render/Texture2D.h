#pragma once
// A decoded picture: RGBA pixels (8 bits per channel, rows top to bottom) kept in memory. The
// drawing backend uploads it lazily and keeps its own copies per texture id, until the texture
// goes (every renderer is told: Renderer::textureReleased). A missing or broken file gives an
// empty 0 x 0 texture, which draws nothing.
//
// A picture drawn at several times its size for large screens has a content scale: its pixels
// per unit. Its content size, the size layout uses, is the design size (pixels / scale); source
// rectangles given to the renderer stay in pixels.
#include <cstdint>
#include <string>
#include <vector>

#include "stage/base/Ref.h"
#include "stage/base/RefPtr.h"
#include "stage/base/Types.h"

namespace stage {

class Texture2D : public Ref {
public:
    // Takes width * height * 4 bytes of RGBA; a size that does not match gives an empty texture.
    static Texture2D* createWithRGBA(int width, int height, std::vector<uint8_t> rgba, const std::string& path = "",
                                     float contentScale = 1.f);
    static Texture2D* createEmpty(const std::string& path = "");
    // Decodes a file (a bare name is looked up in the assets). Never null: empty when unreadable.
    static Texture2D* createWithFile(const std::string& file);
    // Decodes fullPath (pixels at `contentScale` per unit) as the texture of `file`.
    static Texture2D* createWithFile(const std::string& file, const std::string& fullPath, float contentScale);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // The design size: pixels divided by the content scale.
    Size getContentSize() const { return Size(float(width_) / scale_, float(height_) / scale_); }
    float getContentScale() const { return scale_; }
    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    // Every pixel has alpha 255: the backend may copy it without blending.
    bool isOpaque() const { return opaque_; }
    // Every pixel is the same colour (getOneColor(), RGBA): however the picture is scaled or
    // filtered, it shows that colour throughout, and a backend may draw it as a fill.
    bool isOneColor() const { return oneColor_; }
    Color4B getOneColor() const { return color_; }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    // Process-unique, never reused; the backend keys its uploaded copies by it.
    unsigned getName() const { return id_; }
    // The file this texture was decoded from ("" for generated ones).
    const std::string& getPath() const { return path_; }

    // A grey (luminance) copy, made once on first use and kept with this texture: the look of a
    // disabled widget.
    Texture2D* getGrayscale() const;

    size_t byteSize() const { return pixels_.size(); }

protected:
    Texture2D() = default;
    ~Texture2D() override;

private:
    int width_ = 0;
    int height_ = 0;
    bool opaque_ = false;
    bool oneColor_ = false;
    Color4B color_;  // the one colour, when oneColor_
    float scale_ = 1.f;
    unsigned id_ = 0;
    std::string path_;
    std::vector<uint8_t> pixels_;
    mutable RefPtr<Texture2D> gray_;  // made on first use
};

// Decodes a picture file into RGBA (SDL2_image). Safe on any thread. False when unreadable.
bool decodeImageFile(const std::string& fullPath, int& width, int& height, std::vector<uint8_t>& rgba);

}  // namespace stage
