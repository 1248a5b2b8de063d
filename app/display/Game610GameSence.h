#pragma once
// The scrolling text screen: one line of text moves across a full-screen coloured background,
// pass after pass, like an LED banner. An option panel over it chooses the direction, font size,
// speed, font colour and background colour, edits the text, saves it to the saved-text list or
// opens that list. Every choice is stored at once and read back on the next visit. Submitting a
// text hides the panel; a long horizontal swipe or the back key brings it back.
#include <map>
#include <memory>
#include <string>

#include "app/display/BannerEffects.h"
#include "app/display/OptionPanel.h"
#include "app/shell/SceneFrame.h"
#include "stage/base/RefPtr.h"
#include "stage/base/Types.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/Widget.h"

class BannerRecording;
class SqliteManager;

namespace stage {
class Label;
class SteppedMoveTo;
class Sprite;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace stage

class Game610GameSence : public ScreenLayer, public stage::ui::EditBoxDelegate {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    static stage::Scene* createScene();
    static Game610GameSence* create();

    Game610GameSence();
    ~Game610GameSence() override;
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;

    // Back key and back button: with the panel shown, back to the mode list at the stored item;
    // with the panel hidden, shows the panel.
    void keyback() override;

    // Built again at a new window size: the panel hidden, or the box's unsaved text, kept.
    Carried carryOver() const override { return options.carryOver(editBox); }
    void takeOver(const Carried& carried) override { options.takeOver(carried, editBox); }

    // One pass of the banner: where it starts and ends (x of its centre, scene coordinates), its
    // speed (scene units per second) and how long it lasts.
    struct Pass {
        float startX = 0.f;
        float endX = 0.f;
        float speed = 0.f;
        float duration = 0.f;
    };
    // The pass for a window of width winWidth and a banner of width bannerWidth (scene units).
    // Way 2 moves to the right, every other way to the left. A speed index of the speed table
    // gives its speed times winWidth / 800; any other index moves 4 units a second.
    static Pass computePass(float winWidth, float bannerWidth, int way, float speedIndex);
    // Design-space speed of each speed index (units per second at a width of 800).
    static const std::map<int, float>& speedTable();

    // (Re)starts the banner from the beginning of a pass with this text, way, font size index and
    // speed index. Stops whatever runs on the banner first, so it may be called from the
    // end-of-pass callback and from any handler in mid-pass.
    void startMove(std::string text, int way, int fontSizeIndex, float speedIndex);
    // End of a pass: starts the next one with the current text and choices.
    void startMoveCallback(stage::Node* sender);

    // The screen as it shows `seconds` into a fresh pass of the current text and choices, with
    // its option panel hidden and nothing running (for pictures of a pass made off screen).
    void showPassAt(double seconds);

    // The LED looks (dot-matrix, glow, mirror, blink) and the pass now running.
    BannerEffects& looks() { return effects; }
    const Pass& currentPass() const { return runningPass; }

    // Option button handlers (they act on the ended event, and only while the panel is shown).
    void onButtonWayClicked(stage::Ref* sender, TouchEventType type);
    void onButtonFontSizeClicked(stage::Ref* sender, TouchEventType type);
    void onButtonSpeedClicked(stage::Ref* sender, TouchEventType type);
    void onButtonFontColorClicked(stage::Ref* sender, TouchEventType type);
    void onButtonBgColorClicked(stage::Ref* sender, TouchEventType type);
    void onButtonTextSaveOrListClicked(stage::Ref* sender, TouchEventType type);
    // Submit (tag 1) and back (tag 2).
    void onButtonClicked(stage::Ref* sender, TouchEventType type);
    // Keeps one pass of the banner as it shows now as an animated picture in the data folder's
    // "exports/", a few frames each frame of the screen, with a progress line; the outcome is a
    // notice. A press while one is being made does nothing.
    void onButtonRecordClicked(stage::Ref* sender, TouchEventType type);

    // Selection state of the rows: the chosen button of the way, font size and speed rows is
    // disabled, the others enabled; the colour rows show the chosen colour's "_select" picture.
    void setButtonWayState();
    void setButtonFontSizeState();
    void setButtonSpeedState();
    void setButtonFontColorState();
    void setButtonBgColorState();

    // EditBoxDelegate
    void editBoxEditingDidBegin(stage::ui::EditBox* box) override;
    void editBoxTextChanged(stage::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(stage::ui::EditBox* box) override;

    // Tags.
    static constexpr int kWayLeft = 1;
    static constexpr int kWayRight = 2;
    static constexpr int kSaveTag = OptionPanel::kSaveTag;
    static constexpr int kListTag = OptionPanel::kListTag;
    static constexpr int kSubmitTag = OptionPanel::kSubmitTag;
    static constexpr int kBackTag = OptionPanel::kBackTag;

    // Edit box settings.
    static constexpr int kEditBoxFontSize = 41;
    static constexpr int kEditBoxMaxLength = 50;

private:
    // The panel's children in their drawing order, each row followed by its refresher.
    void buildOptionPanel();
    // A handler of this screen as a button listener.
    OptionPanel::Handler handler(void (Game610GameSence::*method)(stage::Ref*, TouchEventType));
    void applyBannerColor();
    void recordSomeFrames();
    void endRecording(bool ok);
    void showRecordNotice(const std::string& text);
    // The looks after the text, its size or a colour changed.
    void refreshLooks();
    // The font size of an index; an index the table lacks gets the default index's size.
    float fontSizeFor(int index) const;

    stage::Size winSize;
    stage::Configuration* texts = nullptr;
    stage::Sprite* background = nullptr;
    stage::Label* banner = nullptr;
    stage::ui::Layout* optionPanel = nullptr;
    int wayIndex = 1;
    int fontSizeIndex = 2;
    int speedIndex = 2;
    int fontColorIndex = 1;
    int bgColorIndex = 9;
    std::string contentText;
    stage::ui::Button* wayButtons[2] = {nullptr, nullptr};
    std::map<int, int> fontSizeTable;
    stage::ui::Button* fontSizeButtons[3] = {nullptr, nullptr, nullptr};
    stage::ui::Button* speedButtons[4] = {nullptr, nullptr, nullptr, nullptr};
    std::map<int, stage::Color3B> colorTable;
    std::map<int, stage::ui::Button*> fontColorButtons;
    std::map<int, stage::ui::Button*> bgColorButtons;
    stage::ui::EditBox* editBox = nullptr;
    int editBoxFontSize = kEditBoxFontSize;
    int editBoxMaxLength = kEditBoxMaxLength;
    stage::ui::Button* saveButton = nullptr;
    stage::ui::Button* listButton = nullptr;
    stage::ui::Button* submitButton = nullptr;
    SqliteManager* database = nullptr;
    float touchStartX = 0.f;
    float touchEndX = 0.f;
    OptionPanel options;  // builds and runs the option panel
    BannerEffects effects;
    Pass runningPass;
    stage::RefPtr<stage::SteppedMoveTo> move;    // the pass's move, whose step the looks set
    std::unique_ptr<BannerRecording> recording;  // while one is being made
    std::string recordFile;
    int recordShown = -1;  // the percentage the progress line shows
};
