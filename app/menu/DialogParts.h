#pragma once
// The building blocks the menu's dialogs share: dimmed backgrounds, panels and buttons as sprites,
// black "Arial" labels at half scale, the widget buttons of the age dialog and the parent notice,
// and the hit test of the menu's touch dispatcher. Positions are fractions of the window and
// scales are factors of (W / 800, H / 480), as everywhere in the app.
#include <string>

#include "stage/base/Types.h"
#include "stage/ui/Widget.h"

namespace stage {
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
}
}  // namespace stage

class DialogParts {
public:
    // The dim layer and the panel picture every dialog starts with.
    static constexpr const char* kDimPicture = "yszc_blackbg.png";
    static constexpr const char* kPanelPicture = "yszc_bg.png";
    // z-order of the consent dialogs, the age dialog and the parent notice.
    static constexpr int kDialogZ = 5;

    // A hidden sprite of `file` at (fx, fy) of the window, scaled (factorX, factorY), added to
    // parent at z. Null when the picture cannot be made (nothing is added).
    static stage::Sprite* addSprite(stage::Node* parent, const stage::Size& winSize, const std::string& file, float fx,
                                    float fy, float factorX, float factorY, int z);
    static stage::Sprite* addSprite(stage::Node* parent, const stage::Size& winSize, const std::string& file, float fx,
                                    float fy, float factor, int z) {
        return addSprite(parent, winSize, file, fx, fy, factor, factor, z);
    }

    // A hidden "Arial" label of `text` at font size `size`, at (fx, fy), scale factor 0.5, black
    // unless said. With dimensions the text wraps inside them, left and top aligned.
    static stage::Label* addLabel(stage::Node* parent, const stage::Size& winSize, const std::string& text, float size,
                                  float fx, float fy, int z, const stage::Size& dimensions = stage::Size(),
                                  const stage::Color3B& color = stage::Color3B(0, 0, 0));

    // A hidden widget button made from "my_btn_bg.png" only, titled `title` at font size 46,
    // scale factor 0.4, tagged, at (fx, fy), with the handler, added to parent at z.
    static stage::ui::Button* addButton(stage::Node* parent, const stage::Size& winSize, const std::string& title,
                                        int tag, float fx, float fy, int z, stage::ui::Widget::TouchCallback handler);

    // A node is hit while it is visible and its box (in its parent's space) holds the scene point.
    static bool isHit(const stage::Node* node, const stage::Vec2& scenePoint);
    // Only the box decides.
    static bool boxHolds(const stage::Node* node, const stage::Vec2& scenePoint);

    // Shows or hides each non-null node.
    static void setVisible(stage::Node* const* nodes, int count, bool visible);
};
