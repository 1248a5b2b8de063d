/*
 * Runs a line of text across the screen, pass after pass, and lets the option panel change its
 * way, size, speed and looks. restart() feeds the current choices to startMove(), which measures
 * the text, computes the pass and runs a move whose end calls restart() again. The way, font size
 * and speed handlers also go through restart(), so their change begins a new pass. showPassAt()
 * poses the text at a given time with no move running; BannerRecording uses it on a second screen
 * of this class, while this one drives the recording in small steps from a scheduled callback.
 */
#include "app/display/Game610GameSence.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/display/BannerRecording.h"
#include "app/shell/GameSetting.h"
#include "app/shell/HostActivity.h"
#include "stage/action/Action.h"
#include "stage/node/Label.h"
#include "stage/ui/Button.h"
#include "stage/node/Sprite.h"

namespace {

// Rows of the option panel that only this screen has (fractions of 480).
constexpr float kWayRowY = 0.80f;
constexpr float kFontSizeRowY = 0.68f;
constexpr float kSpeedRowY = 0.56f;
// The record button: at the end of the looks row.
constexpr float kRecordX = 0.87f;
constexpr float kRecordY = 0.92f;
constexpr int kRecordTag = 9;
// Frames of the picture made in each frame of the screen while recording.
constexpr int kRecordFramesPerStep = 6;
// Names the scheduled callback: endRecording() must unschedule under the same key that
// onButtonRecordClicked() scheduled.
constexpr const char* kRecordKey = "record";

// Speed of an index outside the speed table, in scene units a second (not scaled).
constexpr float kFallbackSpeed = 4.f;

// The saved-text list hands its text back to this screen under this origin.
constexpr int kListOrigin = 1;

}  // namespace

stage::Scene* Game610GameSence::createScene() { return SceneFrame::createScene<Game610GameSence>(); }

Game610GameSence* Game610GameSence::create() { return SceneFrame::create<Game610GameSence>(); }

Game610GameSence::Game610GameSence()
    : TextScreen({GameSetting::userSelectdFontSizeIndex, GameSetting::userSelectdFontColorIndex,
                  GameSetting::userSelectdBgColorIndex, GameSetting::userInputContentStr, kListOrigin,
                  BannerEffects::scrollingKeys()}) {}

Game610GameSence::~Game610GameSence() = default;

// Units a second at the design width; computePass() scales them to the window. The indices run
// from 1 without gaps, so the table's size is also its highest index, which onButtonSpeedClicked()
// relies on.
const std::map<int, float>& Game610GameSence::speedTable() {
    static const std::map<int, float> table = {{1, 60.f}, {2, 140.f}, {3, 300.f}, {4, 600.f}};
    return table;
}

// The text starts and ends half its width beyond the window's edges, so it travels the window plus
// itself. With a window of 800 and a banner of 400, the way left runs from 1000 to -200, a
// distance of 1200, which takes 4 s at a speed of 300. Any way other than kWayRight counts as
// left.
Game610GameSence::Pass Game610GameSence::computePass(float winWidth, float bannerWidth, int way, float speedIndex) {
    Pass pass;
    if (way == kWayRight) {
        pass.startX = -bannerWidth / 2.f;
        pass.endX = winWidth + bannerWidth / 2.f;
    } else {
        pass.startX = winWidth + bannerWidth / 2.f;
        pass.endX = -bannerWidth / 2.f;
    }
    pass.speed = kFallbackSpeed;
    const int index = static_cast<int>(speedIndex);
    // An index with a fraction, such as 2.5, doesn't survive the cast and keeps the fallback
    // speed, as does a whole one that the table lacks.
    if (static_cast<float>(index) == speedIndex) {
        auto it = speedTable().find(index);
        // Scaled with the window, so the same index crosses a wide and a narrow window in the same
        // time, apart from the text's own width.
        if (it != speedTable().end()) pass.speed = it->second * winWidth / SceneFrame::kDesignWidth;
    }
    // A window of width 0 scales the speed to 0; the pass then has no length instead of dividing
    // by zero.
    pass.duration = pass.speed > 0.f ? std::fabs(pass.startX - pass.endX) / pass.speed : 0.f;
    return pass;
}

bool Game610GameSence::init() {
    // 1. to 4. The stored choices and text, the tables, the saved-text table, the background.
    if (!beginScreen({{1, 130}, {2, 220}, {3, 310}})) return false;
    wayIndex = GameSetting::get(GameSetting::userSelectdWayIndex);
    speedIndex = GameSetting::get(GameSetting::userSelectdSpeedIndex);
    // Only a damaged store holds an index outside its row: it counts as the key's default.
    if (wayIndex != kWayLeft && wayIndex != kWayRight) wayIndex = GameSetting::userSelectdWayIndex.fallback;
    if (speedTable().count(speedIndex) == 0) speedIndex = GameSetting::userSelectdSpeedIndex.fallback;

    // 5. The banner, then its first pass.
    stage::Label* banner =
        stage::Label::createWithSystemFont(contentText, SceneFrame::kLabelFont, fontSizeFor(fontSizeIndex),
                                           stage::Size(), stage::TextHAlignment::LEFT, stage::TextVAlignment::TOP);
    if (banner != nullptr) banner->setSingleLine(true);  // one line across the screen: a line break shows as a space
    addText(banner, 1.f);
    // The indices must have been checked by now, since the pass is computed from them.
    restart();

    // 6. The option panel, row by row.
    addOptionPanel();

    // 7. Listeners, the periodic callback, done.
    return SceneFrame::finishInit(this, SceneFrame::kDefaultPeriod);
}

// Each row's buttons are kept so that its state method can mark the chosen one, here for the
// stored choice and later after a press.
void Game610GameSence::buildOptionPanel() {
    wayButtons = addOptionRow("game610_title1.png", kWayRowY,
                              {SceneFrame::getText("game610_way_left"), SceneFrame::getText("game610_way_right")},
                              handler(&Game610GameSence::onButtonWayClicked));
    setButtonWayState();

    fontSizeButtons =
        addOptionRow("game610_title2.png", kFontSizeRowY,
                     {SceneFrame::getText("game610_fontsize_1"), SceneFrame::getText("game610_fontsize_2"),
                      SceneFrame::getText("game610_fontsize_3")},
                     handler(&Game610GameSence::onButtonFontSizeClicked));
    setButtonFontSizeState();

    speedButtons = addOptionRow("game610_title3.png", kSpeedRowY,
                                {SceneFrame::getText("game610_speed_1"), SceneFrame::getText("game610_speed_2"),
                                 SceneFrame::getText("game610_speed_3"), SceneFrame::getText("game610_speed_4")},
                                handler(&Game610GameSence::onButtonSpeedClicked));
    setButtonSpeedState();

    addColorAndTextRows();

    options.addTextButton(SceneFrame::getText("game610_record"), kRecordTag, kRecordX, kRecordY,
                          handler(&Game610GameSence::onButtonRecordClicked));

    // The looks: a change applies at once; the pass goes on, in whole LEDs while dot-matrix is on.
    effects.addControls(options, [this] {
        // The running move takes the new step in place, 0 meaning smooth. It is null as long as no
        // pass has begun.
        if (move) move->setStep(effects.step());
    });

    addBottomRow();
}

// Reads the members afresh for every pass, so whatever changed meanwhile shows from the next pass
// on.
void Game610GameSence::restart() { startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex)); }

// ---- Movement ----------------------------------------------------------------------------------

void Game610GameSence::startMove(std::string text, int way, int fontSizeIndexArg, float speedIndexArg) {
    if (textLabel == nullptr) return;
    // Stops the old move together with the callback behind it; otherwise two passes would pull at
    // the same text.
    textLabel->stopAllActions();
    textLabel->setString(text);
    textLabel->setSystemFontSize(fontSizeFor(fontSizeIndexArg));

    // Measured only after the string and font size are set, because the width decides the start,
    // the end and the duration.
    const float bannerWidth = textLabel->getBoundingBox().size.width;
    // Kept as a member because showPassAt() works out its places from it after this method has
    // returned.
    runningPass = computePass(winSize.width, bannerWidth, way, speedIndexArg);
    const Pass& pass = runningPass;
    const float y = textLabel->getPositionY();
    textLabel->setPosition(pass.startX, y);
    // The LEDs line up with the grid where the pass starts, and the text moves by whole LEDs.
    effects.setRest(textLabel->getPosition(), textLabel->getScaleX(), textLabel->getScaleY());
    // Comes after setRest(), since the looks line up with the resting place, and before step() is
    // read below, since the grid's pitch depends on the font size just set.
    refreshLooks();

    // The reference is kept so that a change of the looks can reach the move while it runs.
    move = stage::RefPtr<stage::SteppedMoveTo>(
        stage::SteppedMoveTo::create(pass.duration, stage::Vec2(pass.endX, y), effects.step()));
    // Runs when the move ends and starts the next pass, so the text goes round until its actions
    // are stopped.
    auto* next = stage::CallFuncN::create([this](stage::Node* sender) { startMoveCallback(sender); });
    textLabel->runAction(stage::Sequence::create({move.get(), next}));
}

void Game610GameSence::showPassAt(double seconds) {
    if (textLabel == nullptr) return;
    options.hide();
    // On a screen whose pass is running, the first call lays the pass out afresh and stops it.
    // Later calls find no action on the text and only place it, so a recording doesn't measure the
    // text again for every frame.
    if (move == nullptr || textLabel->getNumberOfRunningActions() != 0) {
        restart();
        textLabel->stopAllActions();
    }
    const Pass& pass = runningPass;
    // A time past the end is held at the end, and a pass of no length shows its end at once.
    const double t = pass.duration > 0.f ? std::min(1.0, seconds / pass.duration) : 1.0;
    float way = static_cast<float>((pass.endX - pass.startX) * t);
    const float step = effects.step();
    // The distance is signed, negative to the left, and is rounded to whole steps from the start:
    // with a step of 8, -21 becomes -24. The end itself is left exact, as it need not be a whole
    // number of steps away.
    if (step > 0.f && t < 1.0) way = std::round(way / step) * step;  // as the pass's move takes it
    textLabel->setPosition(pass.startX + way, textLabel->getPositionY());
    effects.showBlinkAt(seconds);
}

void Game610GameSence::startMoveCallback(stage::Node* /*sender*/) { restart(); }

// ---- Selection state ---------------------------------------------------------------------------

void Game610GameSence::setButtonWayState() { showChosenOption(wayButtons, wayIndex); }

void Game610GameSence::setButtonSpeedState() { showChosenOption(speedButtons, speedIndex); }

// ---- Handlers ----------------------------------------------------------------------------------

void Game610GameSence::onButtonWayClicked(stage::Ref* sender, TouchEventType type) {
    // A press that takeOption() turns down leaves the row and the running pass alone.
    if (!takeOption(sender, type, kWayRight, wayIndex, GameSetting::userSelectdWayIndex)) return;
    setButtonWayState();
    restart();
}

void Game610GameSence::onButtonFontSizeClicked(stage::Ref* sender, TouchEventType type) {
    if (!takeOption(sender, type, static_cast<int>(fontSizeTable.size()), fontSizeIndex, keys.fontSize)) return;
    setButtonFontSizeState();
    restart();
}

void Game610GameSence::onButtonSpeedClicked(stage::Ref* sender, TouchEventType type) {
    if (!takeOption(sender, type, static_cast<int>(speedTable().size()), speedIndex,
                    GameSetting::userSelectdSpeedIndex))
        return;
    setButtonSpeedState();
    // A move's duration is fixed when it is created, so a new speed needs a new pass, from the
    // starting edge.
    restart();
}

void Game610GameSence::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int tag = SceneFrame::tagOf(sender);
    if (tag == kSubmitTag) {
        SceneFrame::playClick();
        // Set before restart(), which takes the text from this member; storing it also lets a
        // recording's own screen show it.
        contentText = typedText();
        GameSetting::set(GameSetting::userInputContentStr, contentText);
        restart();
        options.hide();
    } else if (tag == kBackTag) {
        keyback();
    }
}

// ---- Recording ---------------------------------------------------------------------------------

void Game610GameSence::onButtonRecordClicked(stage::Ref* /*sender*/, TouchEventType type) {
    // While a recording exists, further presses are ignored; endRecording() clears it and so makes
    // the button work again.
    if (!options.takesPress(type) || recording) return;
    SceneFrame::playClick();
    // Stays the plain name if the local time can't be had. The dated form takes 22 characters and
    // fits.
    char stamp[32] = "banner";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "banner-%Y%m%d-%H%M%S", &local);
    recordFile = BannerRecording::exportsFolder() + stamp + ".webp";
    recording = std::make_unique<BannerRecording>();
    std::string error;
    // Builds a second screen from the stored settings, so the visible one keeps scrolling
    // undisturbed.
    if (!recording->begin(recordFile, error)) {
        endRecording(false);
        return;
    }
    // Below 0 means nothing shown yet, so the first step shows its line whatever its percentage.
    recordShown = -1;
    // Scheduled before the first batch below: a pass of six frames or fewer ends in that batch,
    // and endRecording() must find the callback there to remove it.
    schedule([this](float) { recordSomeFrames(); }, 0.f, kRecordKey);
    recordSomeFrames();
}

void Game610GameSence::recordSomeFrames() {
    if (!recording) return;
    std::string error;
    // A pass of 101 frames takes 17 calls, the last one adding 5.
    if (!recording->step(kRecordFramesPerStep, error)) {
        endRecording(false);
        return;
    }
    const int percent = recording->total() > 0 ? recording->done() * 100 / recording->total() : 100;
    // Compares steps of five: with 300 frames the first call shows 2 %, the second stays quiet at
    // 4 %, and the third shows 6 %.
    if (recordShown < 0 || percent / 5 != recordShown / 5) {  // the first step's line, then every 5 %
        recordShown = percent;
        showRecordNotice(SceneFrame::getText("game610_record_progress") + " " + std::to_string(percent) + "%");
    }
    // The file is written in the same call that adds the last frame, and finish() has returned
    // before endRecording() destroys the recording.
    if (recording->framesDone()) endRecording(recording->finish(error));
}

void Game610GameSence::endRecording(bool ok) {
    unschedule(kRecordKey);
    // Frees the second screen, its renderer and the encoder.
    recording.reset();
    // On the phone the activity offers it to share; elsewhere the call only reports itself.
    if (ok) HostActivity::shareFile(recordFile);
    showRecordNotice(SceneFrame::getText(ok ? "game610_record_done" : "game610_record_failed"));
}

void Game610GameSence::showRecordNotice(const std::string& text) { SceneFrame::showNotice(this, winSize, text, 0.62f); }

// ---- Edit box ----------------------------------------------------------------------------------

void Game610GameSence::editBoxTextChanged(stage::ui::EditBox* /*box*/, const std::string& text) {
    // An empty box disables the submit button. The null test covers a change of text while there
    // is no such button.
    if (submitButton != nullptr) submitButton->setEnabled(!text.empty());
}

// Return applies nothing: the text is taken in onButtonClicked() when the submit button is
// pressed.
void Game610GameSence::editBoxReturn(stage::ui::EditBox* /*box*/) {}
