#include "display/Game610GameSence.h"

#include <cmath>

#include "display/GateSence.h"
#include "shell/GameSetting.h"
#include "stage/action/Action.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "texts/Game610TopicListSence.h"
#include "texts/SqliteManager.h"
#include "util/StringUtil.h"

namespace {

// Row heights of the option panel (fractions of 480).
constexpr float kWayRowY = 0.80f;
constexpr float kFontSizeRowY = 0.68f;
constexpr float kSpeedRowY = 0.56f;
constexpr float kFontColorRowY = 0.44f;
constexpr float kBgColorRowY = 0.32f;
constexpr float kTextRowY = 0.20f;
constexpr float kBottomRowY = 0.08f;
// Column of the row titles and the first three option columns (fractions of 800).
constexpr float kTitleX = 0.09f;
constexpr float kOptionX[4] = {0.22f, 0.35f, 0.48f, 0.61f};

constexpr float kTitleScale = 0.35f;
constexpr float kColorButtonScale = 0.4f;
constexpr float kTextButtonScaleX = 0.5f;
constexpr float kTextButtonScaleY = 0.6f;
constexpr float kTextButtonTitleSize = 25.f;
constexpr float kBottomButtonScale = 0.5f;
constexpr float kEditBoxScale = 0.7f;

// A swipe this long (design units, times W / 800) brings the hidden panel back.
constexpr float kSwipeDistance = 90.f;
// Speed of an index outside the speed table, in scene units a second (not scaled).
constexpr float kFallbackSpeed = 4.f;

std::string backgroundFile(int index) { return "game610_bg" + int2str(index) + ".png"; }

std::string colorButtonFile(int index, bool chosen) {
    return "game610_btn_color" + int2str(index) + (chosen ? "_select.png" : ".png");
}

}  // namespace

stage::Scene* Game610GameSence::createScene() { return SceneFrame::createScene<Game610GameSence>(); }

Game610GameSence* Game610GameSence::create() { return SceneFrame::create<Game610GameSence>(); }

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
    colorTable = {
        {1, stage::Color3B(255, 0, 0)},      {2, stage::Color3B(12, 254, 1)},  {3, stage::Color3B(245, 254, 1)},
        {4, stage::Color3B(1, 144, 254)},    {5, stage::Color3B(1, 251, 254)}, {6, stage::Color3B(197, 1, 254)},
        {7, stage::Color3B(254, 179, 1)},    {8, stage::Color3B(254, 1, 150)}, {9, stage::Color3B(0, 0, 0)},
        {10, stage::Color3B(255, 255, 255)},
    };
    fontSizeTable = {{1, 130}, {2, 220}, {3, 310}};

    // Only a damaged store holds an index outside its row; such a value counts as the key's
    // default for this visit (the store keeps it until the user chooses again).
    if (wayIndex != kWayLeft && wayIndex != kWayRight) wayIndex = GameSetting::userSelectdWayIndex.fallback;
    if (fontSizeTable.count(fontSizeIndex) == 0) fontSizeIndex = GameSetting::userSelectdFontSizeIndex.fallback;
    if (speedTable().count(speedIndex) == 0) speedIndex = GameSetting::userSelectdSpeedIndex.fallback;
    if (colorTable.count(fontColorIndex) == 0) fontColorIndex = GameSetting::userSelectdFontColorIndex.fallback;
    if (colorTable.count(bgColorIndex) == 0) bgColorIndex = GameSetting::userSelectdBgColorIndex.fallback;

    // 3. The saved-text table (creating it again when it exists fails harmlessly).
    database = new (std::nothrow) SqliteManager();
    if (database != nullptr && database->openOrCreateSqliteDatebase()) {
        database->createTable_topic_game610();
        database->closeDataBase();
    }

    // 4. The background picture of the chosen background colour.
    background = SceneFrame::addBackground(this, winSize, backgroundFile(bgColorIndex));

    // 5. The banner, then its first pass.
    banner = stage::Label::createWithSystemFont(contentText, SceneFrame::kLabelFont, fontSizeFor(fontSizeIndex), stage::Size(),
                                                stage::TextHAlignment::LEFT, stage::TextVAlignment::TOP);
    if (banner != nullptr) {
        banner->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
        SceneFrame::place(banner, winSize, 0.5f, 0.5f);
        applyBannerColor();
        addChild(banner, 0);
    }
    startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));

    // 6. The option panel, row by row.
    optionPanel = SceneFrame::addPanel(this, winSize);
    if (optionPanel != nullptr) buildOptionPanel();

    // 7. Listeners, the periodic callback, done.
    return SceneFrame::finishInit(this, SceneFrame::kDefaultPeriod);
}

void Game610GameSence::buildOptionPanel() {
    auto addTitle = [this](const char* file, float fy) {
        stage::Sprite* title = stage::Sprite::create(file);
        if (title == nullptr) return;
        SceneFrame::placeInPanel(title, kTitleX, fy, kTitleScale);
        optionPanel->addChild(title);
    };

    addTitle("game610_title1.png", kWayRowY);
    wayButtons[0] = makeTextButton(SceneFrame::getText("game610_way_left"), kWayLeft, kOptionX[0], kWayRowY,
                                   &Game610GameSence::onButtonWayClicked);
    wayButtons[1] = makeTextButton(SceneFrame::getText("game610_way_right"), kWayRight, kOptionX[1], kWayRowY,
                                   &Game610GameSence::onButtonWayClicked);
    setButtonWayState();

    addTitle("game610_title2.png", kFontSizeRowY);
    const std::string fontSizeTitles[3] = {SceneFrame::getText("game610_fontsize_1"),
                                           SceneFrame::getText("game610_fontsize_2"),
                                           SceneFrame::getText("game610_fontsize_3")};
    for (int i = 0; i < 3; ++i) {
        fontSizeButtons[i] = makeTextButton(fontSizeTitles[i], i + 1, kOptionX[i], kFontSizeRowY,
                                            &Game610GameSence::onButtonFontSizeClicked);
    }
    setButtonFontSizeState();

    addTitle("game610_title3.png", kSpeedRowY);
    const std::string speedTitles[4] = {SceneFrame::getText("game610_speed_1"), SceneFrame::getText("game610_speed_2"),
                                        SceneFrame::getText("game610_speed_3"), SceneFrame::getText("game610_speed_4")};
    for (int i = 0; i < 4; ++i) {
        speedButtons[i] =
            makeTextButton(speedTitles[i], i + 1, kOptionX[i], kSpeedRowY, &Game610GameSence::onButtonSpeedClicked);
    }
    setButtonSpeedState();

    addTitle("game610_title4.png", kFontColorRowY);
    for (const auto& entry : colorTable) {
        stage::ui::Button* button =
            makeColorButton(entry.first, kFontColorRowY, &Game610GameSence::onButtonFontColorClicked);
        if (button != nullptr) fontColorButtons.emplace(entry.first, button);
    }
    setButtonFontColorState();

    addTitle("game610_title5.png", kBgColorRowY);
    for (const auto& entry : colorTable) {
        stage::ui::Button* button =
            makeColorButton(entry.first, kBgColorRowY, &Game610GameSence::onButtonBgColorClicked);
        if (button != nullptr) bgColorButtons.emplace(entry.first, button);
    }
    setButtonBgColorState();

    addTitle("game610_title6.png", kTextRowY);
    editBox = stage::ui::EditBox::create(stage::Size(598.f, 60.f), "game610_editbox.png");
    if (editBox != nullptr) {
        editBox->setFont(SceneFrame::kEditBoxFont, editBoxFontSize);
        editBox->setFontColor(stage::Color3B::BLACK);
        editBox->setPlaceHolder(SceneFrame::getText("please_input"));
        editBox->setPlaceholderFontColor(stage::Color3B::GRAY);
        editBox->setPlaceholderFontSize(editBoxFontSize);
        editBox->setMaxLength(editBoxMaxLength);
        editBox->setInputMode(stage::ui::EditBox::InputMode::SINGLE_LINE);
        editBox->setDelegate(this);
        editBox->setText(contentText);
        SceneFrame::placeInPanel(editBox, 0.43f, kTextRowY, kEditBoxScale);
        optionPanel->addChild(editBox);
    }
    saveButton = makeTextButton(SceneFrame::getText("game610_save_text"), kSaveTag, 0.77f, kTextRowY,
                                &Game610GameSence::onButtonTextSaveOrListClicked);
    listButton = makeTextButton(SceneFrame::getText("game610_text_list"), kListTag, 0.90f, kTextRowY,
                                &Game610GameSence::onButtonTextSaveOrListClicked);

    stage::ui::Button* backButton = stage::ui::Button::create("game610_button_back.png");
    if (backButton != nullptr) {
        backButton->setTag(kBackTag);
        SceneFrame::placeInPanel(backButton, 0.30f, kBottomRowY, kBottomButtonScale);
        backButton->addTouchEventListener([this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
        optionPanel->addChild(backButton);
    }
    submitButton = stage::ui::Button::create("game610_button_submit.png");
    if (submitButton != nullptr) {
        submitButton->setTag(kSubmitTag);
        SceneFrame::placeInPanel(submitButton, 0.70f, kBottomRowY, kBottomButtonScale);
        submitButton->addTouchEventListener([this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
        optionPanel->addChild(submitButton);
    }
}

void Game610GameSence::update(float /*dt*/) {}

stage::ui::Button* Game610GameSence::makeTextButton(const std::string& title, int tag, float fx, float fy,
                                                    void (Game610GameSence::*handler)(stage::Ref*, TouchEventType)) {
    stage::ui::Button* button = stage::ui::Button::create("game610_btn_bg.png", "game610_btn_bg_select.png");
    if (button == nullptr || optionPanel == nullptr) return nullptr;
    button->setTag(tag);
    button->setTitleText(title);
    button->setTitleFontSize(kTextButtonTitleSize);
    SceneFrame::placeInPanel(button, fx, fy, kTextButtonScaleX, kTextButtonScaleY);
    button->addTouchEventListener([this, handler](stage::Ref* s, TouchEventType t) { (this->*handler)(s, t); });
    optionPanel->addChild(button);
    return button;
}

stage::ui::Button* Game610GameSence::makeColorButton(int index, float fy,
                                                     void (Game610GameSence::*handler)(stage::Ref*, TouchEventType)) {
    stage::ui::Button* button = stage::ui::Button::create(colorButtonFile(index, false));
    if (button == nullptr || optionPanel == nullptr) return nullptr;
    button->setTag(index);
    // Column i sits at (5 i + 14) % of the panel's width.
    SceneFrame::placeInPanel(button, (5.f * static_cast<float>(index) + 14.f) / 100.f, fy, kColorButtonScale);
    button->addTouchEventListener([this, handler](stage::Ref* s, TouchEventType t) { (this->*handler)(s, t); });
    optionPanel->addChild(button);
    return button;
}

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

void Game610GameSence::loadBackgroundPicture() {
    if (background != nullptr && colorTable.count(bgColorIndex) != 0)
        background->setTexture(backgroundFile(bgColorIndex));
}

bool Game610GameSence::panelShown() const { return optionPanel != nullptr && optionPanel->isVisible(); }

// ---- Movement ----------------------------------------------------------------------------------

void Game610GameSence::startMove(std::string text, int way, int fontSizeIndexArg, float speedIndexArg) {
    if (banner == nullptr) return;
    banner->stopAllActions();
    banner->setString(text);
    banner->setSystemFontSize(fontSizeFor(fontSizeIndexArg));

    const float bannerWidth = banner->getBoundingBox().size.width;
    const Pass pass = computePass(winSize.width, bannerWidth, way, speedIndexArg);
    const float y = banner->getPositionY();
    banner->setPosition(pass.startX, y);

    auto* move = stage::MoveTo::create(pass.duration, stage::Vec2(pass.endX, y));
    auto* next = stage::CallFuncN::create([this](stage::Node* sender) { startMoveCallback(sender); });
    banner->runAction(stage::Sequence::create({move, next}));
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

void Game610GameSence::setButtonFontColorState() {
    for (int i = 1; i <= static_cast<int>(colorTable.size()); ++i) {
        auto it = fontColorButtons.find(i);
        if (it != fontColorButtons.end()) it->second->loadTextureNormal(colorButtonFile(i, i == fontColorIndex));
    }
}

void Game610GameSence::setButtonBgColorState() {
    for (int i = 1; i <= static_cast<int>(colorTable.size()); ++i) {
        auto it = bgColorButtons.find(i);
        if (it != bgColorButtons.end()) it->second->loadTextureNormal(colorButtonFile(i, i == bgColorIndex));
    }
}

// ---- Handlers ----------------------------------------------------------------------------------

void Game610GameSence::onButtonWayClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type) || !panelShown()) return;
    const int tag = SceneFrame::tagOf(sender);
    if (tag != kWayLeft && tag != kWayRight) return;
    SceneFrame::playClick();
    wayIndex = tag;
    GameSetting::set(GameSetting::userSelectdWayIndex, wayIndex);
    setButtonWayState();
    startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));
}

void Game610GameSence::onButtonFontSizeClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type) || !panelShown()) return;
    const int tag = SceneFrame::tagOf(sender);
    if (fontSizeTable.count(tag) == 0) return;
    SceneFrame::playClick();
    fontSizeIndex = tag;
    GameSetting::set(GameSetting::userSelectdFontSizeIndex, fontSizeIndex);
    setButtonFontSizeState();
    startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));
}

void Game610GameSence::onButtonSpeedClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type) || !panelShown()) return;
    const int tag = SceneFrame::tagOf(sender);
    if (speedTable().count(tag) == 0) return;
    SceneFrame::playClick();
    speedIndex = tag;
    GameSetting::set(GameSetting::userSelectdSpeedIndex, speedIndex);
    setButtonSpeedState();
    startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));
}

void Game610GameSence::onButtonFontColorClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type) || !panelShown()) return;
    const int tag = SceneFrame::tagOf(sender);
    if (colorTable.count(tag) == 0) return;
    if (tag == fontColorIndex) {
        SceneFrame::playWrong();
        return;
    }
    SceneFrame::playClick();
    GameSetting::set(GameSetting::userSelectdFontColorIndex, tag);
    fontColorIndex = tag;
    setButtonFontColorState();
    applyBannerColor();  // the pass goes on where it is
}

void Game610GameSence::onButtonBgColorClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type) || !panelShown()) return;
    const int tag = SceneFrame::tagOf(sender);
    if (colorTable.count(tag) == 0) return;
    if (tag == bgColorIndex) {
        SceneFrame::playWrong();
        return;
    }
    SceneFrame::playClick();
    GameSetting::set(GameSetting::userSelectdBgColorIndex, tag);
    bgColorIndex = tag;
    setButtonBgColorState();
    loadBackgroundPicture();
}

void Game610GameSence::onButtonTextSaveOrListClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type) || !panelShown()) return;
    const int tag = SceneFrame::tagOf(sender);
    if (tag == kSaveTag) {
        SceneFrame::playClick();
        const std::string text = editBox != nullptr ? editBox->getText() : std::string();
        GameSetting::set(GameSetting::userInputContentStr, text);
        if (database != nullptr && database->openOrCreateSqliteDatebase()) {
            database->insertTable_topic_game610(text);
            database->closeDataBase();
        }
        SceneFrame::replaceScene(Game610TopicListSence::createScene(1), SceneFrame::Transition::Fade);
    } else if (tag == kListTag) {
        SceneFrame::playClick();
        SceneFrame::replaceScene(Game610TopicListSence::createScene(1), SceneFrame::Transition::FadeShort);
    }
}

void Game610GameSence::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type) || !panelShown()) return;
    const int tag = SceneFrame::tagOf(sender);
    if (tag == kSubmitTag) {
        SceneFrame::playClick();
        const std::string text = editBox != nullptr ? editBox->getText() : std::string();
        GameSetting::set(GameSetting::userInputContentStr, text);
        contentText = text;
        startMove(contentText, wayIndex, fontSizeIndex, static_cast<float>(speedIndex));
        optionPanel->setVisible(false);
    } else if (tag == kBackTag) {
        keyback();
    }
}

// ---- Edit box ----------------------------------------------------------------------------------

void Game610GameSence::editBoxEditingDidBegin(stage::ui::EditBox* box) {
    if (box != nullptr) box->setFontSize(editBoxFontSize);
}

void Game610GameSence::editBoxTextChanged(stage::ui::EditBox* /*box*/, const std::string& text) {
    if (submitButton != nullptr) submitButton->setEnabled(!text.empty());
}

void Game610GameSence::editBoxReturn(stage::ui::EditBox* /*box*/) {}

// ---- Back and touches --------------------------------------------------------------------------

void Game610GameSence::keyback() {
    SceneFrame::playClick();
    if (panelShown()) {
        const int item = GameSetting::get(GameSetting::savedItemNo);
        SceneFrame::replaceScene(GateSence::createScene(item, true), SceneFrame::Transition::Fade);
    } else if (optionPanel != nullptr) {
        optionPanel->setVisible(true);
    }
}

bool Game610GameSence::onTouchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    touchStartX = SceneFrame::touchPoint(touch).x;
    return true;
}

void Game610GameSence::onTouchMoved(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void Game610GameSence::onTouchEnded(stage::Touch* touch, stage::Event* /*event*/) {
    touchEndX = SceneFrame::touchPoint(touch).x;
    if (optionPanel == nullptr || optionPanel->isVisible()) return;
    if (std::fabs(touchEndX - touchStartX) > kSwipeDistance * SceneFrame::scaleX(winSize)) keyback();
}

void Game610GameSence::onTouchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {}
