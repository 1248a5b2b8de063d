#include "app/display/Game610GameSence2.h"

#include "app/shell/GameSetting.h"
#include "stage/action/Action.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "app/texts/SqliteManager.h"

namespace {

// Rows of the option panel that only this screen has (fractions of 480). The top row of the
// scrolling text screen (80 %) stays empty here.
constexpr float kActionRowY = 0.68f;
constexpr float kFontSizeRowY = 0.56f;

// The saved-text list hands its text back to this screen under this origin.
constexpr int kListOrigin = 2;

}  // namespace

stage::Scene* Game610GameSence2::createScene() { return SceneFrame::createScene<Game610GameSence2>(); }

Game610GameSence2* Game610GameSence2::create() { return SceneFrame::create<Game610GameSence2>(); }

Game610GameSence2::~Game610GameSence2() { delete database; }

bool Game610GameSence2::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;

    // 1. The stored choices and text.
    actionIndex = GameSetting::get(GameSetting::userSelectdFontActionIndex2);
    fontSizeIndex = GameSetting::get(GameSetting::userSelectdFontSizeIndex2);
    fontColorIndex = GameSetting::get(GameSetting::userSelectdFontColorIndex2);
    bgColorIndex = GameSetting::get(GameSetting::userSelectdBgColorIndex2);
    contentText = GameSetting::get(GameSetting::userInputContentStr2);

    // 2. The tables.
    colorTable = OptionPanel::colorTable();
    fontSizeTable = {{1, 100}, {2, 200}, {3, 300}, {4, 440}};

    // Only a damaged store holds an index outside its row. An action outside 1 to 6 shows the
    // text still and leaves every action button enabled; the other indexes count as their key's
    // default for this visit (the store keeps them until the user chooses again).
    if (fontSizeTable.count(fontSizeIndex) == 0) fontSizeIndex = GameSetting::userSelectdFontSizeIndex2.fallback;
    if (!OptionPanel::isColorIndex(fontColorIndex)) fontColorIndex = GameSetting::userSelectdFontColorIndex2.fallback;
    if (!OptionPanel::isColorIndex(bgColorIndex)) bgColorIndex = GameSetting::userSelectdBgColorIndex2.fallback;

    // 3. The saved-text table.
    database = OptionPanel::openTextDatabase();

    // 4. The background picture of the chosen background colour.
    background = SceneFrame::addBackground(this, winSize, OptionPanel::backgroundFile(bgColorIndex));
    effects.build(this, winSize, BannerEffects::animatedKeys());

    // 5. The text, wrapped and centred in its box, then its action.
    text = stage::Label::createWithSystemFont(contentText, SceneFrame::kLabelFont, fontSizeFor(fontSizeIndex),
                                              stage::Size(kTextWidth, kTextHeight), stage::TextHAlignment::CENTER,
                                              stage::TextVAlignment::CENTER);
    if (text != nullptr) {
        text->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
        SceneFrame::place(text, winSize, 0.5f, 0.5f, kTextScale);
        applyTextColor();
        addChild(text, 0);
    }
    effects.attach(background, text);
    startAction(actionIndex);

    // 6. The option panel, row by row.
    optionPanel = options.build(this, winSize);
    if (optionPanel != nullptr) buildOptionPanel();
    effects.attachPanel(optionPanel);

    // 7. Listeners, the periodic callback, done.
    return SceneFrame::finishInit(this, SceneFrame::kDefaultPeriod);
}

OptionPanel::Handler Game610GameSence2::handler(void (Game610GameSence2::*method)(stage::Ref*, TouchEventType)) {
    return [this, method](stage::Ref* sender, TouchEventType type) { (this->*method)(sender, type); };
}

void Game610GameSence2::buildOptionPanel() {
    options.addTitle("game610_title7.png", kActionRowY);
    const std::string actionTitles[kActionCount] = {
        SceneFrame::getText("game610_action_1"), SceneFrame::getText("game610_action_2"),
        SceneFrame::getText("game610_action_3"), SceneFrame::getText("game610_action_4"),
        SceneFrame::getText("game610_action_5"), SceneFrame::getText("game610_action_6")};
    for (int i = 1; i <= kActionCount; ++i) {
        stage::ui::Button* button =
            options.addTextButton(actionTitles[i - 1], i, OptionPanel::optionX(i - 1), kActionRowY,
                                  handler(&Game610GameSence2::onButtonFontActionClicked));
        if (button != nullptr) actionButtons.emplace(i, button);
    }
    setButtonFontActionState();

    options.addTitle("game610_title2.png", kFontSizeRowY);
    const std::string fontSizeTitles[4] = {
        SceneFrame::getText("game610_fontsize_1"), SceneFrame::getText("game610_fontsize_2"),
        SceneFrame::getText("game610_fontsize_3"), SceneFrame::getText("game610_fontsize_4")};
    for (int i = 0; i < 4; ++i) {
        fontSizeButtons[i] = options.addTextButton(fontSizeTitles[i], i + 1, OptionPanel::optionX(i), kFontSizeRowY,
                                                   handler(&Game610GameSence2::onButtonFontSizeClicked));
    }
    setButtonFontSizeState();

    options.addTitle("game610_title4.png", OptionPanel::kFontColorRowY);
    options.addColorRow(OptionPanel::kFontColorRowY, handler(&Game610GameSence2::onButtonFontColorClicked),
                        fontColorButtons);
    setButtonFontColorState();

    options.addTitle("game610_title5.png", OptionPanel::kBgColorRowY);
    options.addColorRow(OptionPanel::kBgColorRowY, handler(&Game610GameSence2::onButtonBgColorClicked), bgColorButtons);
    setButtonBgColorState();

    options.addTitle("game610_title6.png", OptionPanel::kTextRowY);
    editBox = options.addEditBox(this, contentText, editBoxFontSize, editBoxMaxLength);
    saveButton = options.addSaveButton(handler(&Game610GameSence2::onButtonTextSaveOrListClicked));
    listButton = options.addListButton(handler(&Game610GameSence2::onButtonTextSaveOrListClicked));

    // The looks: a change applies at once, the text's action goes on.
    effects.addControls(options, nullptr);

    options.addBackButton(handler(&Game610GameSence2::onButtonClicked));
    submitButton = options.addSubmitButton(handler(&Game610GameSence2::onButtonClicked));
}

void Game610GameSence2::update(float /*dt*/) {}

float Game610GameSence2::fontSizeFor(int index) const {
    auto it = fontSizeTable.find(index);
    if (it == fontSizeTable.end()) it = fontSizeTable.find(GameSetting::userSelectdFontSizeIndex2.fallback);
    return it != fontSizeTable.end() ? static_cast<float>(it->second) : 0.f;
}

void Game610GameSence2::applyTextColor() {
    if (text == nullptr) return;
    auto it = colorTable.find(fontColorIndex);
    if (it != colorTable.end()) text->setColor(it->second);
}

void Game610GameSence2::refreshLooks() {
    if (text == nullptr) return;
    auto bg = colorTable.find(bgColorIndex);
    effects.refresh(text->getColor(), bg != colorTable.end() ? bg->second : stage::Color3B::BLACK);
}

// ---- Animation ---------------------------------------------------------------------------------

stage::FiniteTimeAction* Game610GameSence2::makeAction(int action, float winHeight, const stage::Vec2& centre) {
    switch (action) {
        case kBlink: return stage::Blink::create(kBlinkSeconds, kBlinks);
        case kPulse: {
            stage::ScaleBy* grow = stage::ScaleBy::create(kPulseSeconds, kPulseScale, kPulseScale);
            if (grow == nullptr) return nullptr;
            return stage::Sequence::create({grow, grow->reverse()});
        }
        case kSpin: return stage::RotateBy::create(kSpinSeconds, kSpinDegrees);
        case kHop:
            return stage::JumpTo::create(kHopSeconds, centre, kHopHeight * winHeight / SceneFrame::kDesignHeight, 1);
        case kFade:
            return stage::Sequence::create({stage::FadeOut::create(kFadeSeconds), stage::FadeIn::create(kFadeSeconds)});
        default: return nullptr;  // still
    }
}

void Game610GameSence2::startAction(int action) {
    if (text == nullptr) return;
    text->stopAllActions();
    // Whatever the previous action left (turned, scaled, faded, hidden, off its place) goes.
    text->setOpacity(255);
    text->setVisible(true);
    SceneFrame::place(text, winSize, 0.5f, 0.5f, kTextScale);
    text->setRotation(0.f);
    effects.setRest(text->getPosition(), text->getScaleX(), text->getScaleY());
    refreshLooks();
    stage::FiniteTimeAction* cycle = makeAction(action, winSize.height, text->getPosition());
    if (cycle == nullptr) return;
    if (auto* forever = stage::RepeatForever::create(cycle)) text->runAction(forever);
}

// ---- Selection state ---------------------------------------------------------------------------

void Game610GameSence2::setButtonFontActionState() {
    for (int i = 1; i <= static_cast<int>(actionButtons.size()); ++i) {
        auto it = actionButtons.find(i);
        if (it != actionButtons.end()) it->second->setEnabled(it->second->getTag() != actionIndex);
    }
}

void Game610GameSence2::setButtonFontSizeState() {
    if (fontSizeIndex < 1 || fontSizeIndex > 4) return;
    for (int i = 0; i < 4; ++i) {
        if (fontSizeButtons[i] != nullptr) fontSizeButtons[i]->setEnabled(i + 1 != fontSizeIndex);
    }
}

void Game610GameSence2::setButtonFontColorState() { OptionPanel::showChosenColor(fontColorButtons, fontColorIndex); }

void Game610GameSence2::setButtonBgColorState() { OptionPanel::showChosenColor(bgColorButtons, bgColorIndex); }

// ---- Handlers ----------------------------------------------------------------------------------

void Game610GameSence2::onButtonFontActionClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int tag = SceneFrame::tagOf(sender);
    if (tag < 1 || tag > kActionCount) return;
    SceneFrame::playClick();
    GameSetting::set(GameSetting::userSelectdFontActionIndex2, tag);
    actionIndex = tag;
    setButtonFontActionState();
    startAction(actionIndex);
}

void Game610GameSence2::onButtonFontSizeClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int tag = SceneFrame::tagOf(sender);
    if (fontSizeTable.count(tag) == 0) return;
    SceneFrame::playClick();
    GameSetting::set(GameSetting::userSelectdFontSizeIndex2, tag);
    fontSizeIndex = tag;
    setButtonFontSizeState();
    if (text != nullptr) text->setSystemFontSize(fontSizeFor(fontSizeIndex));  // the action goes on
    refreshLooks();
}

void Game610GameSence2::onButtonFontColorClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int chosen = OptionPanel::chooseColor(sender, fontColorIndex, GameSetting::userSelectdFontColorIndex2);
    if (chosen == 0) return;
    fontColorIndex = chosen;
    setButtonFontColorState();
    applyTextColor();
    refreshLooks();
}

void Game610GameSence2::onButtonBgColorClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int chosen = OptionPanel::chooseColor(sender, bgColorIndex, GameSetting::userSelectdBgColorIndex2);
    if (chosen == 0) return;
    bgColorIndex = chosen;
    setButtonBgColorState();
    if (background != nullptr) background->setTexture(OptionPanel::backgroundFile(bgColorIndex));
    refreshLooks();
}

void Game610GameSence2::onButtonTextSaveOrListClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const std::string typed = editBox != nullptr ? editBox->getText() : std::string();
    OptionPanel::saveOrList(sender, typed, GameSetting::userInputContentStr2, database, kListOrigin);
}

void Game610GameSence2::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int tag = SceneFrame::tagOf(sender);
    if (tag == kSubmitTag) {
        // Typing has already changed the text; nothing is stored.
        SceneFrame::playClick();
        options.hide();
    } else if (tag == kBackTag) {
        keyback();
    }
}

// ---- Edit box ----------------------------------------------------------------------------------

void Game610GameSence2::editBoxEditingDidBegin(stage::ui::EditBox* box) {
    if (box != nullptr) box->setFontSize(editBoxFontSize);
}

void Game610GameSence2::editBoxTextChanged(stage::ui::EditBox* /*box*/, const std::string& typed) {
    if (submitButton != nullptr) submitButton->setEnabled(!typed.empty());
    if (text != nullptr) text->setString(typed);  // shown at once, stored on return
    refreshLooks();
}

void Game610GameSence2::editBoxReturn(stage::ui::EditBox* box) {
    const std::string typed = box != nullptr ? box->getText() : std::string();
    GameSetting::set(GameSetting::userInputContentStr2, typed);
    contentText = typed;
    if (text != nullptr) text->setString(contentText);
    refreshLooks();
}

// ---- Back and touches --------------------------------------------------------------------------

void Game610GameSence2::keyback() { options.back(); }

bool Game610GameSence2::onTouchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    touchStartX = SceneFrame::touchPoint(touch).x;
    return true;
}

void Game610GameSence2::onTouchMoved(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void Game610GameSence2::onTouchEnded(stage::Touch* touch, stage::Event* /*event*/) {
    touchEndX = SceneFrame::touchPoint(touch).x;
    if (options.isSwipe(touchStartX, touchEndX)) keyback();
}

void Game610GameSence2::onTouchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {}
