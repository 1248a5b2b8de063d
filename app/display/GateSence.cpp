/*
 * Builds a screen with a horizontal list of mode pictures and leads from it to the chosen mode or
 * back to the menu. The init method makes one list item per mode in ascending order, so mode n
 * sits at index n - 1, and the selection handler relies on that order to pick the scene. The
 * static item number carries the caller's choice into init, which scrolls the list to it. Touches
 * on the back picture end in keyback.
 */
#include "app/display/GateSence.h"

#include <cstdio>

#include "app/display/Game610GameSence.h"
#include "app/display/Game610GameSence2.h"
#include "app/display/Game610GameSence3.h"
#include "app/menu/MenuSence.h"
#include "app/shell/GameSetting.h"
#include "app/shell/LoadingSence.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"

int GateSence::itemNo = 1;
bool GateSence::changeBgMusic = true;

// The statics are set before the scene is built because init takes no arguments and reads itemNo
// when it positions the list.
stage::Scene* GateSence::createScene(int item, bool changeMusic) {
    itemNo = item;
    changeBgMusic = changeMusic;
    return SceneFrame::createScene<GateSence>();
}

GateSence::~GateSence() = default;

bool GateSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;

    // 1. The background.
    SceneFrame::addBackground(this, winSize, "gatebg.png");

    // 2. The back picture in the top right corner.
    backPicture = stage::Sprite::create("btn_fallback.png");
    // Without its picture the screen still opens; onTouchEnded checks the same pointer and then
    // ignores touches.
    if (backPicture != nullptr) {
        SceneFrame::place(backPicture, winSize, 0.93f, 0.90f);
        addChild(backPicture);
    }

    // 3. The list.
    listView = SceneFrame::addList(this, winSize, true, stage::Size(800.f, 320.f), kItemsMargin, 0.5f, 0.32f);
    if (listView != nullptr) {
        listView->addEventListener(
            [this](stage::Ref* s, stage::ui::ListView::EventType t) { selectedItemEvent(s, t); });
        listView->addScrollViewEventListener([this](stage::Ref* s, int t) { selectedItemEventScrollView(s, t); });

        // 4. One item per mode: its picture as a button, in a layout of the button's scaled size.
        for (int n = 1; n <= LoadingSence::objNum; ++n) {
            std::snprintf(itemPicture, sizeof itemPicture, "%s%d%s", "gate", n, ".png");
            stage::ui::Button* button = stage::ui::Button::create(itemPicture);
            auto* item = stage::ui::Layout::create();
            if (button == nullptr || item == nullptr) continue;
            button->setScale9Enabled(true);
            button->setScale(kItemScale);
            const stage::Size size = button->getContentSize();
            // The layout takes the scaled size, since the button's content size is read unscaled:
            // a 200 x 300 picture gives an item of 130 x 195, with the button placed at (65,
            // 97.5).
            item->setContentSize(stage::Size(size.width * kItemScale, size.height * kItemScale));
            button->setPosition(item->getContentSize().width / 2.f, item->getContentSize().height / 2.f);
            item->addChild(button);
            listView->pushBackCustomItem(item);
        }

        // 5. The item to bring into view, centred on the list's centre. An item the list does
        // not have (a damaged stored number, down to the smallest int) leaves it at its start.
        if (itemNo >= 1 && itemNo <= static_cast<int>(listView->getItems().size()))
            listView->jumpToItem(itemNo - 1, stage::Vec2(0.5f, 0.5f), stage::Vec2(0.5f, 0.5f));
    }

    // 6. Listeners, the periodic callback, done.
    return SceneFrame::finishInit(this, SceneFrame::kModeListPeriod);
}

void GateSence::update(float /*dt*/) {}

void GateSence::selectedItemEvent(stage::Ref* /*sender*/, stage::ui::ListView::EventType type) {
    if (type != stage::ui::ListView::EventType::ON_SELECTED_ITEM_END || listView == nullptr) return;
    // The index counts from 0 and the stored number from 1: the second picture has index 1, is
    // stored as 2 and opens Game610GameSence2. An index outside 0 to 2 opens nothing.
    const int index = static_cast<int>(listView->getCurSelectedIndex());
    SceneFrame::playClick();
    GameSetting::set(GameSetting::savedItemNo, index + 1);
    switch (index) {
        case 0: SceneFrame::replaceScene(Game610GameSence::createScene(), SceneFrame::Transition::Fade); break;
        case 1: SceneFrame::replaceScene(Game610GameSence2::createScene(), SceneFrame::Transition::Fade); break;
        case 2: SceneFrame::replaceScene(Game610GameSence3::createScene(), SceneFrame::Transition::Fade); break;
        default: break;
    }
}

void GateSence::selectedItemEventScrollView(stage::Ref* /*sender*/, int /*type*/) {}

// Returning true is what brings the later events of this touch here; with false, onTouchEnded
// would not run.
bool GateSence::onTouchBegan(stage::Touch* /*touch*/, stage::Event* /*event*/) { return true; }

void GateSence::onTouchMoved(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void GateSence::onTouchEnded(stage::Touch* touch, stage::Event* /*event*/) {
    if (backPicture == nullptr) return;
    // Only the end point counts, so a touch that began elsewhere and slid onto the picture also
    // goes back. The click sound comes from keyback.
    if (!backPicture->getBoundingBox().containsPoint(SceneFrame::touchPoint(touch))) return;
    keyback();
}

void GateSence::onTouchCancelled(stage::Touch* /*touch*/, stage::Event* /*event*/) {}

void GateSence::keyback() {
    SceneFrame::playClick();
    SceneFrame::replaceScene(MenuSence::createScene(), SceneFrame::Transition::Fade);
}
