#pragma once
// A push button: a picture for each state (normal, pressed, disabled) and an optional title.
// Pressed without a pressed picture shows the normal one; disabled without a disabled picture
// shows the normal picture in grey. The content size comes from the normal picture unless
// nine-slice scaling is on and a content size is set.
#include <string>

#include "stage/ui/Widget.h"

namespace stage {

class Label;
class Texture2D;

namespace ui {

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "");
    bool init() override;
    const char* kind() const override { return "button"; }
    // "text" (title), "picture" (the file of the picture shown now), "enabled".
    void describe(ValueFields& out) const override;

    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    const std::string& getNormalFile() const { return normalFile_; }
    // The picture file shown in the current state.
    std::string getCurrentPictureFile() const;

    // Nine-slice scaling: corners keep their size when the content size differs from the picture.
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return scale9_; }
    void setContentSize(const Size& size) override;

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const;
    void setTitleColor(const Color3B& color);
    Color3B getTitleColor() const;
    void setTitleFontName(const std::string& name);
    Label* getTitleRenderer() const { return title_; }

    void draw(Canvas& queue, const AffineTransform& world, float opacity) override;

protected:
    Button() = default;
    ~Button() override;
    void setPicture(RefPtr<Texture2D>& slot, std::string& fileSlot, const std::string& file);
    void refreshSize();
    Label* ensureTitle();
    const Texture2D* currentTexture(bool& gray) const;

    RefPtr<Texture2D> normal_;
    RefPtr<Texture2D> pressed_;
    RefPtr<Texture2D> disabled_;
    std::string normalFile_, pressedFile_, disabledFile_;
    bool scale9_ = false;
    bool customSize_ = false;
    Label* title_ = nullptr;  // child
};

}  // namespace ui
}  // namespace stage
