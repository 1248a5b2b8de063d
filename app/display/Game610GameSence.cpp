#include "app/display/Game610GameSence.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "app/display/BannerRecording.h"
#include "app/shell/GameSetting.h"
#include "app/shell/HostActivity.h"
#include "stage/action/Action.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "app/texts/SqliteManager.h"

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
constexpr const char* kRecordKey = "record";

// Speed of an index outside the speed table, in scene units a second (not scaled).
constexpr float kFallbackSpeed = 4.f;

}  // namespace

stage::Scene* Game610GameSence::createScene() { return SceneFrame::createScene<Game610GameSence>(); }

Game610GameSence* Game610GameSence::create() { return SceneFrame::create<Game610GameSence>(); }

Game610GameSence::Game610GameSence() = default;

Game610GameSence::~Game610GameSence() { delete database; }

const std::map<int, float>& Game610GameSence::speedTable() {
    static const std::map<int, float> table = {{1, 60.f}, {2, 140.f}, {3, 300.f}, {4, 600.f}};
    return table;
}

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
    if (static_cast<float>(index) == speedIndex) {
        auto it = speedTable().find(index);
        if (it != speedTable().end()) pass.speed = it->second * winWidth / SceneFrame::kDesignWidth;
    }
    pass.duration = pass.speed > 0.f ? std::fabs(pass.startX - pass.endX) / pass.speed : 0.f;
    return pass;
}

bool Game610GameSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;

    // 1. The stored choices and text.
    wayIndex = GameSetting::get(GameSetting::userSelectdWayIndex);
    fontSizeIndex = GameSetting::get(GameSetting::userSelectdFontSizeIndex);
    speedIndex = GameSetting::get(GameSetting::userSelectdSpeedIndex);
    fontColorIndex = GameSetting::get(GameSetting::userSelectdFontColorIndex);
    bgColorIndex = GameSetting::get(GameSetting::userSelectdBgColorIndex);
    contentText = GameSetting::get(GameSetting::userInputContentStr);

    // 2. The tables.
    colorTable = OptionPanel::colorTable();
    fontSizeTable = {{1, 130}, {2, 220}, {3, 310}};

    // Only a damaged store holds an index outside its row; such a value counts as the key's
    // default for this visit (the store keeps it until the user chooses again).
    if (wayIndex != kWayLeft && wayIndex != kWayRight) wayIndex = GameSetting::userSelectdWayIndex.fallback;
    if (fontSizeTable.count(fontSizeIndex) == 0) fontSizeIndex = GameSetting::userSelectdFontSizeIndex.fallback;
    if (speedTable().count(speedIndex) == 0) speedIndex = GameSetting::userSelectdSpeedIndex.fallback;
    if (colorTable.count(fontColorIndex) == 0) fontColorIndex = GameSetting::userSelectdFontColorIndex.fallback;
    if (colorTable.count(bgColorIndex) == 0) bgColorIndex = GameSetting::userSelectdBgColorIndex.fallback;

    // 3. The saved-text table.
    database = OptionPanel::openTextDatabase();

    // 4. The background picture of the chosen background colour.
    background = SceneFrame::addBackground(this, winSize, OptionPanel::backgroundFile(bgColorIndex));
    effects.build(this, winSize, BannerEffects::scrollingKeys());

    // 5. The banner, then its first pass.
    banner = stage::Label::createWithSystemFont(contentText, SceneFrame::kLabelFont, fontSizeFor(fontSizeIndex),
                                                stage::Size(), stage::TextHAlignment::LEFT, stage::TextVAlignment::TOP);
    if (banner != nullptr) {
        banner->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
        banner->setSingleLine(true);  // one line across the screen: a line break shows as a space
        SceneFrame::place(banner, winSize, 0.5f, 0.5f);
        applyBannerColor();
        addChild(banner, 0);
    }
    effects.attach(background, banner);
    startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));

    // 6. The option panel, row by row.
    optionPanel = options.build(this, winSize);
    if (optionPanel != nullptr) buildOptionPanel();
    effects.attachPanel(optionPanel);

    // 7. Listeners, the periodic callback, done.
    return SceneFrame::finishInit(this, SceneFrame::kDefaultPeriod);
}

OptionPanel::Handler Game610GameSence::handler(void (Game610GameSence::*method)(stage::Ref*, TouchEventType)) {
    return [this, method](stage::Ref* sender, TouchEventType type) { (this->*method)(sender, type); };
}

void Game610GameSence::buildOptionPanel() {
    options.addTitle("game610_title1.png", kWayRowY);
    wayButtons[0] = options.addTextButton(SceneFrame::getText("game610_way_left"), kWayLeft, OptionPanel::optionX(0),
                                          kWayRowY, handler(&Game610GameSence::onButtonWayClicked));
    wayButtons[1] = options.addTextButton(SceneFrame::getText("game610_way_right"), kWayRight, OptionPanel::optionX(1),
                                          kWayRowY, handler(&Game610GameSence::onButtonWayClicked));
    setButtonWayState();

    options.addTitle("game610_title2.png", kFontSizeRowY);
    const std::string fontSizeTitles[3] = {SceneFrame::getText("game610_fontsize_1"),
                                           SceneFrame::getText("game610_fontsize_2"),
                                           SceneFrame::getText("game610_fontsize_3")};
    for (int i = 0; i < 3; ++i) {
        fontSizeButtons[i] = options.addTextButton(fontSizeTitles[i], i + 1, OptionPanel::optionX(i), kFontSizeRowY,
                                                   handler(&Game610GameSence::onButtonFontSizeClicked));
    }
    setButtonFontSizeState();

    options.addTitle("game610_title3.png", kSpeedRowY);
    const std::string speedTitles[4] = {SceneFrame::getText("game610_speed_1"), SceneFrame::getText("game610_speed_2"),
                                        SceneFrame::getText("game610_speed_3"), SceneFrame::getText("game610_speed_4")};
    for (int i = 0; i < 4; ++i) {
        speedButtons[i] = options.addTextButton(speedTitles[i], i + 1, OptionPanel::optionX(i), kSpeedRowY,
                                                handler(&Game610GameSence::onButtonSpeedClicked));
    }
    setButtonSpeedState();

    options.addTitle("game610_title4.png", OptionPanel::kFontColorRowY);
    options.addColorRow(OptionPanel::kFontColorRowY, handler(&Game610GameSence::onButtonFontColorClicked),
                        fontColorButtons);
    setButtonFontColorState();

    options.addTitle("game610_title5.png", OptionPanel::kBgColorRowY);
    options.addColorRow(OptionPanel::kBgColorRowY, handler(&Game610GameSence::onButtonBgColorClicked), bgColorButtons);
    setButtonBgColorState();

    options.addTitle("game610_title6.png", OptionPanel::kTextRowY);
    editBox = options.addEditBox(this, contentText, editBoxFontSize, editBoxMaxLength);
    saveButton = options.addSaveButton(handler(&Game610GameSence::onButtonTextSaveOrListClicked));
    listButton = options.addListButton(handler(&Game610GameSence::onButtonTextSaveOrListClicked));

    options.addTextButton(SceneFrame::getText("game610_record"), kRecordTag, kRecordX, kRecordY,
                          handler(&Game610GameSence::onButtonRecordClicked));

    // The looks: a change applies at once; the pass goes on, in whole LEDs while dot-matrix is on.
    effects.addControls(options, [this] {
        if (move) move->setStep(effects.step());
    });

    options.addBackButton(handler(&Game610GameSence::onButtonClicked));
    submitButton = options.addSubmitButton(handler(&Game610GameSence::onButtonClicked));
}

void Game610GameSence::update(float /*dt*/) {}

float Game610GameSence::fontSizeFor(int index) const {
    auto it = fontSizeTable.find(index);
    if (it == fontSizeTable.end()) it = fontSizeTable.find(GameSetting::userSelectdFontSizeIndex.fallback);
    return it != fontSizeTable.end() ? static_cast<float>(it->second) : 0.f;
}

void Game610GameSence::applyBannerColor() {
    if (banner == nullptr) return;
    auto it = colorTable.find(fontColorIndex);
    if (it != colorTable.end()) banner->setColor(it->second);
}

void Game610GameSence::refreshLooks() {
    if (banner == nullptr) return;
    auto bg = colorTable.find(bgColorIndex);
    effects.refresh(banner->getColor(), bg != colorTable.end() ? bg->second : stage::Color3B::BLACK);
}

// ---- Movement ----------------------------------------------------------------------------------

void Game610GameSence::startMove(std::string text, int way, int fontSizeIndexArg, float speedIndexArg) {
    if (banner == nullptr) return;
    banner->stopAllActions();
    banner->setString(text);
    banner->setSystemFontSize(fontSizeFor(fontSizeIndexArg));

    const float bannerWidth = banner->getBoundingBox().size.width;
    runningPass = computePass(winSize.width, bannerWidth, way, speedIndexArg);
    const Pass& pass = runningPass;
    const float y = banner->getPositionY();
    banner->setPosition(pass.startX, y);
    // The LEDs line up with the grid where the pass starts, and the text moves by whole LEDs.
    effects.setRest(banner->getPosition(), banner->getScaleX(), banner->getScaleY());
    refreshLooks();

    move = stage::RefPtr<stage::SteppedMoveTo>(
        stage::SteppedMoveTo::create(pass.duration, stage::Vec2(pass.endX, y), effects.step()));
    auto* next = stage::CallFuncN::create([this](stage::Node* sender) { startMoveCallback(sender); });
    banner->runAction(stage::Sequence::create({move.get(), next}));
}

void Game610GameSence::showPassAt(double seconds) {
    if (banner == nullptr) return;
    options.hide();
    if (move == nullptr || banner->getNumberOfRunningActions() != 0) {
        startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));
        banner->stopAllActions();
    }
    const Pass& pass = runningPass;
    const double t = pass.duration > 0.f ? std::min(1.0, seconds / pass.duration) : 1.0;
    float way = static_cast<float>((pass.endX - pass.startX) * t);
    const float step = effects.step();
    if (step > 0.f && t < 1.0) way = std::round(way / step) * step;  // as the pass's move takes it
    banner->setPosition(pass.startX + way, banner->getPositionY());
    effects.showBlinkAt(seconds);
}

void Game610GameSence::startMoveCallback(stage::Node* /*sender*/) {
    startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));
}

// ---- Selection state ---------------------------------------------------------------------------

void Game610GameSence::setButtonWayState() {
    if (wayIndex != kWayLeft && wayIndex != kWayRight) return;
    for (int i = 0; i < 2; ++i) {
        if (wayButtons[i] != nullptr) wayButtons[i]->setEnabled(i + 1 != wayIndex);
    }
}

void Game610GameSence::setButtonFontSizeState() {
    if (fontSizeIndex < 1 || fontSizeIndex > 3) return;
    for (int i = 0; i < 3; ++i) {
        if (fontSizeButtons[i] != nullptr) fontSizeButtons[i]->setEnabled(i + 1 != fontSizeIndex);
    }
}

void Game610GameSence::setButtonSpeedState() {
    if (speedIndex < 1 || speedIndex > 4) return;
    for (int i = 0; i < 4; ++i) {
        if (speedButtons[i] != nullptr) speedButtons[i]->setEnabled(i + 1 != speedIndex);
    }
}

void Game610GameSence::setButtonFontColorState() { OptionPanel::showChosenColor(fontColorButtons, fontColorIndex); }

void Game610GameSence::setButtonBgColorState() { OptionPanel::showChosenColor(bgColorButtons, bgColorIndex); }

// ---- Handlers ----------------------------------------------------------------------------------

void Game610GameSence::onButtonWayClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int tag = SceneFrame::tagOf(sender);
    if (tag != kWayLeft && tag != kWayRight) return;
    SceneFrame::playClick();
    wayIndex = tag;
    GameSetting::set(GameSetting::userSelectdWayIndex, wayIndex);
    setButtonWayState();
    startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));
}

void Game610GameSence::onButtonFontSizeClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int tag = SceneFrame::tagOf(sender);
    if (fontSizeTable.count(tag) == 0) return;
    SceneFrame::playClick();
    fontSizeIndex = tag;
    GameSetting::set(GameSetting::userSelectdFontSizeIndex, fontSizeIndex);
    setButtonFontSizeState();
    startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));
}

void Game610GameSence::onButtonSpeedClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int tag = SceneFrame::tagOf(sender);
    if (speedTable().count(tag) == 0) return;
    SceneFrame::playClick();
    speedIndex = tag;
    GameSetting::set(GameSetting::userSelectdSpeedIndex, speedIndex);
    setButtonSpeedState();
    startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));
}

void Game610GameSence::onButtonFontColorClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int chosen = OptionPanel::chooseColor(sender, fontColorIndex, GameSetting::userSelectdFontColorIndex);
    if (chosen == 0) return;
    fontColorIndex = chosen;
    setButtonFontColorState();
    applyBannerColor();  // the pass goes on where it is
    refreshLooks();
}

void Game610GameSence::onButtonBgColorClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int chosen = OptionPanel::chooseColor(sender, bgColorIndex, GameSetting::userSelectdBgColorIndex);
    if (chosen == 0) return;
    bgColorIndex = chosen;
    setButtonBgColorState();
    if (background != nullptr) background->setTexture(OptionPanel::backgroundFile(bgColorIndex));
    refreshLooks();
}

void Game610GameSence::onButtonTextSaveOrListClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const std::string text = editBox != nullptr ? editBox->getText() : std::string();
    OptionPanel::saveOrList(sender, text, GameSetting::userInputContentStr, database, 1);
}

void Game610GameSence::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int tag = SceneFrame::tagOf(sender);
    if (tag == kSubmitTag) {
        SceneFrame::playClick();
        const std::string text = editBox != nullptr ? editBox->getText() : std::string();
        GameSetting::set(GameSetting::userInputContentStr, text);
        contentText = text;
        startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));
        options.hide();
    } else if (tag == kBackTag) {
        keyback();
    }
}

// ---- Recording ---------------------------------------------------------------------------------

void Game610GameSence::onButtonRecordClicked(stage::Ref* /*sender*/, TouchEventType type) {
    if (!options.takesPress(type) || recording) return;
    SceneFrame::playClick();
    char stamp[32] = "banner";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "banner-%Y%m%d-%H%M%S", &local);
    recordFile = BannerRecording::exportsFolder() + stamp + ".webp";
    recording = std::make_unique<BannerRecording>();
    std::string error;
    if (!recording->begin(recordFile, error)) {
        endRecording(false);
        return;
    }
    recordShown = -1;
    schedule([this](float) { recordSomeFrames(); }, 0.f, kRecordKey);
    recordSomeFrames();
}

void Game610GameSence::recordSomeFrames() {
    if (!recording) return;
    std::string error;
    if (!recording->step(kRecordFramesPerStep, error)) {
        endRecording(false);
        return;
    }
    const int percent = recording->total() > 0 ? recording->done() * 100 / recording->total() : 100;
    if (recordShown < 0 || percent / 5 != recordShown / 5) {  // the first step's line, then every 5 %
        recordShown = percent;
        showRecordNotice(SceneFrame::getText("game610_record_progress") + " " + std::to_string(percent) + "%");
    }
    if (recording->framesDone()) endRecording(recording->finish(error));
}

void Game610GameSence::endRecording(bool ok) {
    unschedule(kRecordKey);
    recording.reset();
    // On the phone the activity offers it to share; elsewhere the call only reports itself.
    if (ok) HostActivity::shareFile(recordFile);
    showRecordNotice(SceneFrame::getText(ok ? "game610_record_done" : "game610_record_failed"));
}

void Game610GameSence::showRecordNotice(const std::string& text) { SceneFrame::showNotice(this, winSize, text, 0.62f); }

// ---- Edit box ----------------------------------------------------------------------------------

void Game610GameSence::editBoxEditingDidBegin(stage::ui::EditBox* box) {
    if (box != nullptr) box->setFontSize(editBoxFontSize);
}

void Game610GameSence::editBoxTextChanged(stage::ui::EditBox* /*box*/, const std::string& text) {
    if (submitButton != nullptr) submitButton->setEnabled(!text.empty());
}

void Game610GameSence::editBoxReturn(stage::ui::EditBox* /*box*/) {}

// ---- Back and touches --------------------------------------------------------------------------

void Game610GameSence::keyback() { options.back(); }

bool Game610GameSence::onTouchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    touchStartX = SceneFrame::touchPoint(touch).x;
    return true;
}

void Game610GameSence::onTouchMoved(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void Game610GameSence::onTouchEnded(stage::Touch* touch, stage::Event* /*event*/) {
    touchEndX = SceneFrame::touchPoint(touch).x;
    if (options.isSwipe(touchStartX, touchEndX)) keyback();
}

void Game610GameSence::onTouchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {}
