#pragma once
// The LED looks of a text screen (the scrolling and the animated text): dot-matrix with one of
// three LED sizes, glow, mirror and blink, each stored under its own key and applied at once,
// without restarting what the text does.
//
// Everything is made of what the engine draws anyway, so every renderer shows it unchanged, and
// the screen's nodes stay where they are (background and text are the screen's own children):
// - mirror turns the whole screen over (a horizontal flip of its transform) and the option panel
//   back again, so the panel stays readable and its buttons where they are;
// - the other looks hang a holder node under the text node (so the LEDs and the glow move,
//   scale, turn and fade with the text): blink shows and hides the holder with a timed action
//   (seconds, whatever the frame rate), so while it blinks the text is drawn by a copy of the
//   text node in the holder instead of by the text node itself;
// - dot-matrix hides the background under an opaque picture of unlit LEDs (the background colour
//   with a faint dot at every LED of the screen's grid) and the text's glyphs; its lit LEDs are
//   pictures (LedPainter) in the holder. The grid's pitch comes from the LED size and the font
//   size, and it lines up with the text where it rests (see step(): the scrolling text moves by
//   whole LEDs);
// - glow is a blurred picture of the text in its colour, behind it in the holder.
// The pictures are made once for a text, size, colour and place, and kept while those hold.
//
// A fresh install has every look off: the screen is then drawn exactly as without them.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "app/shell/GameSetting.h"
#include "stage/base/Types.h"

class OptionPanel;

namespace stage {
class Label;
class Node;
class Sprite;
namespace ui {
class Button;
}
}  // namespace stage

class BannerEffects {
public:
    // The stored keys of one screen.
    struct Keys {
        GameSetting::IntKey dotMatrix, ledSize, glow, mirror, blink;
    };
    static const Keys& scrollingKeys();  // the scrolling text
    static const Keys& animatedKeys();   // the animated text

    // What is chosen. Read from the store, a value outside its range counts as off (a LED size
    // outside 1 to 3 as the middle one).
    struct Choice {
        bool dotMatrix = false;
        int ledSize = 2;  // 1 small, 2 middle, 3 large
        bool glow = false;
        bool mirror = false;
        int blink = 0;  // 0 off, 1 slow, 2 fast
    };
    static Choice read(const Keys& keys);

    // Blink: one blink (hidden for the first half, shown for the second) lasts this long.
    static constexpr float kSlowBlinkSeconds = 1.0f;
    static constexpr float kFastBlinkSeconds = 0.4f;
    static float blinkSeconds(int blink);  // 0 for off
    // LEDs per font size (design units) of each LED size, and the fewest pixels a LED takes.
    static float ledsPerFontUnit(int ledSize);
    static constexpr int kMinPitch = 3;
    // The pitch (window pixels) of the LED grid for a text whose font is fontPixels high on screen.
    static int pitchFor(int ledSize, float fontPixels);

    // The screen the looks are on; reads the choice from keys.
    void build(stage::Node* screen, const stage::Size& winSize, const Keys& keys);

    // The screen's background and text, once made (either may be null).
    void attach(stage::Sprite* background, stage::Label* text);
    // The option panel, once made: mirror turns it back.
    void attachPanel(stage::Node* panel);
    // The node that blinks (null while no look needs it): under the text node.
    stage::Node* holder() const { return holder_; }
    // The text's place and scale at rest, before any action moves it: the LEDs line up with the
    // grid there.
    void setRest(const stage::Vec2& position, float scaleX, float scaleY);
    // After a change of the text (its string, font size or colour) or of the background colour,
    // or of a choice: makes again what no longer fits, and applies every choice.
    void refresh(const stage::Color3B& textColour, const stage::Color3B& background);

    // Shows the text as blink shows it `seconds` after it began, with the blink's action stopped
    // (for pictures of a pass made off screen).
    void showBlinkAt(double seconds);

    // The step the text moves by: the grid's pitch while dot-matrix is on, else 0 (smoothly).
    float step() const;
    int pitch() const;

    // The controls on the panel: the looks row at the top (dot-matrix, glow, mirror) and, on the
    // right, the LED sizes and the blink rates. `changed` is called after every choice made.
    void addControls(OptionPanel& panel, std::function<void()> changed);

    // A choice made (also by the controls): stored, applied at once.
    void setDotMatrix(bool on);
    void setLedSize(int size);
    void setGlow(bool on);
    void setMirror(bool on);
    void setBlink(int blink);

    // Tags of the controls.
    static constexpr int kDotMatrixTag = 1;
    static constexpr int kGlowTag = 2;
    static constexpr int kMirrorTag = 3;

private:
    // A choice made: stored under key, applied, shown on the controls, and `changed` told.
    void store(const GameSetting::IntKey& key, int value);
    void storeSwitch(bool& choice, const GameSetting::IntKey& key, bool on);
    // An index outside lo to hi changes nothing.
    void storeIndex(int& choice, const GameSetting::IntKey& key, int value, int lo, int hi);
    void apply();
    void makeLit();
    void makeGlow();
    void makeGrid();
    void makeTwin(bool needed);
    void clear(std::vector<stage::Sprite*>& sprites);
    void showChoiceButtons();

    Keys keys_{};
    Choice choice_;
    stage::Size winSize_;
    stage::Node* screen_ = nullptr;
    stage::Node* panel_ = nullptr;
    float panelScaleX_ = 1.f;
    stage::Node* holder_ = nullptr;
    stage::Label* twin_ = nullptr;
    stage::Sprite* background_ = nullptr;
    stage::Label* text_ = nullptr;
    stage::Vec2 rest_;
    float restScaleX_ = 1.f;
    float restScaleY_ = 1.f;
    stage::Color3B textColour_;
    stage::Color3B bgColour_;

    // What the pictures were made for (a change makes them again).
    std::string litMadeFor_;
    std::string glowMadeFor_;
    std::string gridMadeFor_;
    std::vector<stage::Sprite*> lit_;
    std::vector<stage::Sprite*> glow_;
    stage::Sprite* grid_ = nullptr;
    float blinkRunning_ = -1.f;

    stage::ui::Button* dotMatrixButton_ = nullptr;
    stage::ui::Button* glowButton_ = nullptr;
    stage::ui::Button* mirrorButton_ = nullptr;
    stage::ui::Button* ledSizeButtons_[3] = {nullptr, nullptr, nullptr};
    stage::ui::Button* blinkButtons_[3] = {nullptr, nullptr, nullptr};
    std::function<void()> changed_;
};
