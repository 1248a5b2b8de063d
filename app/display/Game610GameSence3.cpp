#include "app/display/Game610GameSence3.h"

#include "app/shell/GameSetting.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"

stage::Scene* Game610GameSence3::createScene() { return SceneFrame::createScene<Game610GameSence3>(); }

Game610GameSence3* Game610GameSence3::create() { return SceneFrame::create<Game610GameSence3>(); }

Game610GameSence3::~Game610GameSence3() = default;

stage::Vec2 Game610GameSence3::colorButtonPosition(int index) {
    const int row = (index - 1) / 2;  // 0 on top
    const float x = (index % 2 == 1) ? 0.15f : 0.25f;
    const float y = (80.f - 15.f * static_cast<float>(row)) / 100.f;
    return stage::Vec2(x, y);
}

bool Game610GameSence3::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;

    // 1. The stored colour. Only a damaged store holds an index outside the table: it counts as
    // the default for this visit, so a picture that exists is shown and one button is marked.
    bgColorIndex = GameSetting::get(GameSetting::userSelectdBgColorIndex3);
    if (!OptionPanel::isColorIndex(bgColorIndex)) bgColorIndex = GameSetting::userSelectdBgColorIndex3.fallback;

    // 2. The colour table (only its size is used: the colour comes from the picture).
    colorTable = OptionPanel::colorTable();

    // 3. The colour picture.
    background = SceneFrame::addBackground(this, winSize, OptionPanel::backgroundFile(bgColorIndex));

    // 4. The close button, on the screen itself so that it stays while the panel is hidden.
    if (stage::ui::Button* close = stage::ui::Button::create("game610_button_close.png")) {
        close->setTag(kCloseTag);
        SceneFrame::place(close, winSize, 0.9f, 0.5f, kCloseButtonScale);
        close->addTouchEventListener([this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
        addChild(close);
    }

    // 5. The panel, without a background: the colour shows behind the buttons.
    optionPanel = options.build(this, winSize);

    // 6. One button per colour, then 7. the chosen one marked.
    for (int i = 1; i <= static_cast<int>(colorTable.size()); ++i) {
        const stage::Vec2 at = colorButtonPosition(i);
        stage::ui::Button* button =
            options.addColorButton(i, at.x, at.y, kColorButtonScale,
                                   [this](stage::Ref* s, TouchEventType t) { onButtonBgColorClicked(s, t); });
        if (button != nullptr) colorButtons.emplace(i, button);
    }
    setButtonBgColorState();

    // 8. Listeners, the periodic callback, done.
    return SceneFrame::finishInit(this, SceneFrame::kDefaultPeriod);
}

void Game610GameSence3::setButtonBgColorState() { OptionPanel::showChosenColor(colorButtons, bgColorIndex); }

void Game610GameSence3::onButtonBgColorClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int tag = SceneFrame::tagOf(sender);
    if (!OptionPanel::isColorIndex(tag)) return;
    SceneFrame::playClick();
    GameSetting::set(GameSetting::userSelectdBgColorIndex3, tag);
    bgColorIndex = tag;
    setButtonBgColorState();
    if (background != nullptr) background->setTexture(OptionPanel::backgroundFile(bgColorIndex));
    options.hide();
}

void Game610GameSence3::onButtonClicked(stage::Ref* /*sender*/, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type)) return;
    keyback();
}
