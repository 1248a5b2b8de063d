#pragma once
// The mode list: the three display modes as a horizontal, scrollable row of pictures. Touching a
// picture remembers the choice ("savedItemNo") and opens that mode: the scrolling text screen,
// the animated text screen or the colour screen. The back picture in the top right corner and the
// back key return to the menu. The list is built centred on the item its caller names (the last
// chosen one), so it reopens where the user left it.
#include "app/shell/SceneFrame.h"
#include "stage/ui/ListView.h"

namespace stage {
class Sprite;
}

class GateSence : public ScreenLayer {
public:
    // Stores the item to bring into view and the music flag, then builds the screen.
    static stage::Scene* createScene(int itemNo, bool changeBgMusic);
    static GateSence* create() { return SceneFrame::create<GateSence>(); }

    ~GateSence() override;
    bool init() override;
    void update(float dt) override;  // the periodic callback (every 0.2 s): nothing to do

    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;  // claims every touch
    void onTouchMoved(stage::Touch* touch, stage::Event* event) override;
    // A touch that ends inside the back picture returns to the menu.
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;
    void onTouchCancelled(stage::Touch* touch, stage::Event* event) override;

    // Back to the menu (fade of 1.0 s).
    void keyback() override;

    // The list's selection: on the ended event, stores the item's number and opens its mode.
    void selectedItemEvent(stage::Ref* sender, stage::ui::ListView::EventType type);
    // The list's scroll events: nothing to do.
    void selectedItemEventScrollView(stage::Ref* sender, int type);

    // Number (1-based) of the item to scroll into view when the list is built.
    static int itemNo;
    // Set by createScene; nothing reads it.
    static bool changeBgMusic;

    // The list's items: their pictures' scale, and the room between two of them.
    static constexpr float kItemScale = 0.65f;
    static constexpr float kItemsMargin = 10.f;

private:
    stage::Size winSize;
    stage::TextTable* texts = nullptr;
    char itemPicture[255] = {};  // "gate%d.png" of an item
    stage::Sprite* backPicture = nullptr;
    stage::ui::ListView* listView = nullptr;
};
