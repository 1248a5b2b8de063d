#pragma once
// A picture node. Its content size is the picture's size in pixels; colour and opacity tint it.
// The picture comes from the texture cache by file name; a missing file shows nothing.
#include <string>

#include "stage/base/RefPtr.h"
#include "stage/node/Node.h"

namespace stage {

class Texture2D;

class Sprite : public Node {
public:
    static Sprite* create();  // no picture yet
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture2D* texture);

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* texture);

    const char* kind() const override { return "sprite"; }
    void describe(ValueFields& out) const override;  // "picture": the file name

    // Loads through the texture cache; the content size follows the new picture.
    void setTexture(const std::string& file);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    const std::string& getFileName() const { return file_; }

    // Frame animation shows another picture file.
    void setDisplayFrameName(const std::string& file) override { setTexture(file); }
    std::string getDisplayFrameName() const override { return file_; }

    void draw(Canvas& queue, const AffineTransform& world, float opacity) override;

protected:
    Sprite();
    ~Sprite() override;

    RefPtr<Texture2D> texture_;
    std::string file_;
};

}  // namespace stage
