#pragma once
// The list of saved texts, newest first. Each entry offers use (the text becomes the banner of
// the display screen that opened the list, and the app returns there), edit and delete; below the
// list, add opens the editor for a new text and back returns to the display screen. While another
// program holds the database, the read and a delete are tried again on later frames
// (DatabaseRetry); one that cannot be done shows the notice "game610_read_failed" or
// "game610_delete_failed".
#include <map>
#include <string>

#include "app/shell/SceneFrame.h"
#include "stage/ui/ListView.h"
#include "stage/ui/Widget.h"
#include "app/texts/SqliteManager.h"

namespace stage::ui {
class Button;
}

class Game610TopicListSence : public ScreenLayer {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    // Which display screen the list belongs to: 1 = scrolling text, 2 = animated text. Set only by
    // createScene(int); it survives the trips to the editor and back.
    static int from;

    static stage::Scene* createScene(int fromScene);
    static Game610TopicListSence* create();

    ~Game610TopicListSence() override;
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    // Back key and back button: click sound, then back to the display screen.
    void keyback() override;

    // Every button of the screen, told apart by tag; entry buttons carry their entry number
    // (1 = top) as their name.
    void onButtonClicked(stage::Ref* sender, TouchEventType type);

    // The saved text's id of an entry (0 when there is no such entry or its id is not a number).
    int findDbIdFromListViewItemIndex(int entry);
    // The saved text of an entry ("" when there is no such entry).
    std::string findDbContentFromListViewItemIndex(int entry);
    // Highlights the entry's background and un-highlights the others.
    void changeListViewItemBg(int entry);
    // Disables the entry's use button and enables the others.
    void changeListViewItemUseBtnState(int entry);
    // Back to the display screen named by `from`, fade of 0.5 s; other values stay here.
    void chageToFromSence();

    void selectedItemEvent(stage::Ref* sender, stage::ui::ListView::EventType type);
    void selectedItemEventScrollView(stage::Ref* sender, int type);

    // Tags.
    static constexpr int kEditTag = 1;
    static constexpr int kDeleteTag = 2;
    static constexpr int kAddTag = 3;
    static constexpr int kUseTag = 4;
    static constexpr int kBackTag = 5;

private:
    void addEntry(int entry, const Row& row);

    stage::Size winSize;
    stage::Configuration* texts = nullptr;
    stage::ui::ListView* listView = nullptr;
    SqliteManager* database = nullptr;
    RowList rows;
    std::map<int, Row> rowsByEntry;
    std::map<int, stage::ui::Button*> entryBackgrounds;
    std::map<int, stage::ui::Button*> useButtons;
};
