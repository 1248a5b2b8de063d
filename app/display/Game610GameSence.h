#pragma once
// The scrolling text screen: one line of text moves across a full-screen coloured background,
// pass after pass, like an LED banner. An option panel over it chooses the direction, font size,
// speed, font colour and background colour, edits the text, saves it to the saved-text list or
// opens that list. Every choice is stored at once and read back on the next visit. Submitting a
// text hides the panel; a long horizontal swipe or the back key brings it back.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/display/TextScreen.h"
#include "stage/base/RefPtr.h"
#include "stage/base/Types.h"

class BannerRecording;

namespace stage {
class SteppedMoveTo;
}  // namespace stage

class Game610GameSence : public TextScreen {
public:
    static stage::Scene* createScene();
    static Game610GameSence* create();

    Game610GameSence();
    ~Game610GameSence() override;
    bool init() override;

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

    // The pass now running.
    const Pass& currentPass() const { return runningPass; }

    // Option button handlers of this screen's own rows (they act on the ended event, and only
    // while the panel is shown).
    void onButtonWayClicked(stage::Ref* sender, TouchEventType type);
    void onButtonFontSizeClicked(stage::Ref* sender, TouchEventType type);
    void onButtonSpeedClicked(stage::Ref* sender, TouchEventType type);
    // Submit (tag 1): stores the typed text, restarts the banner with it and hides the panel;
    // back (tag 2).
    void onButtonClicked(stage::Ref* sender, TouchEventType type) override;
    // Keeps one pass of the banner as it shows now as an animated picture in the data folder's
    // "exports/", a few frames each frame of the screen, with a progress line; the outcome is a
    // notice. A press while one is being made does nothing.
    void onButtonRecordClicked(stage::Ref* sender, TouchEventType type);

    // Selection state of the way and speed rows: the chosen button is disabled, the others enabled.
    void setButtonWayState();
    void setButtonSpeedState();

    // EditBoxDelegate: typing enables submit for a text that is not empty.
    void editBoxTextChanged(stage::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(stage::ui::EditBox* box) override;

    // Tags.
    static constexpr int kWayLeft = 1;
    static constexpr int kWayRight = 2;

private:
    // The panel's children in their drawing order, each row followed by its refresher.
    void buildOptionPanel() override;
    void restart();  // startMove with the current text and choices
    void recordSomeFrames();
    void endRecording(bool ok);
    void showRecordNotice(const std::string& text);

    int wayIndex = 1;
    int speedIndex = 2;
    std::vector<stage::ui::Button*> wayButtons;
    std::vector<stage::ui::Button*> speedButtons;
    Pass runningPass;
    stage::RefPtr<stage::SteppedMoveTo> move;    // the pass's move, whose step the looks set
    std::unique_ptr<BannerRecording> recording;  // while one is being made
    std::string recordFile;
    int recordShown = -1;  // the percentage the progress line shows
};
