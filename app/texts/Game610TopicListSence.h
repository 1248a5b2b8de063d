#pragma once
// The list of saved texts, newest first. Each entry offers use (the text becomes the banner of
// the display screen that opened the list, and the app returns there), edit and delete; below the
// list, add opens the editor for a new text and back returns to the display screen.
//
// The list costs what it shows, however many texts are saved: it counts the saved texts, the list
// view makes entries only for those in view (handing an entry that scrolls out to the next one
// that comes in), and the texts are read from the database a page at a time, newest first, as
// their entries come into view. A few pages are kept; a text is read again when it comes back.
//
// A delete while another program holds the database is tried again on later frames
// (DatabaseRetry); one that cannot be done shows the notice "game610_delete_failed".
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
    // Where a list that hands over to the editor, or is built again after a delete, was scrolled
    // to (the distance from its first entry's end): the next list opens there. Going back to a
    // display screen, and add (whose new text is the first entry), start the next list at the top.
    static float resumeDistance;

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

    // Rows read a page at a time.
    static constexpr int kPageRows = 64;
    // Pages kept at once; the one farthest from the page asked for goes first.
    static constexpr size_t kKeptPages = 8;
    // Counting a long table takes time of its own: the list opens with the first kFirstCount
    // texts counted, and each frame after counts kCountStep more until all are.
    static constexpr int kFirstCount = 2000;
    static constexpr int kCountStep = 20000;

    // The number of saved texts the list shows.
    int getEntryCount() const { return entryCount; }

private:
    // A press on an entry's edit or delete: the click sound, then the entry's saved text id, or 0
    // with the error sound when the entry has none.
    int pressedEntryId(int entry);
    stage::ui::Widget* makeEntry();
    // Shows entry `index + 1` in an entry made by makeEntry.
    void bindEntry(stage::ui::Widget* item, int index);
    // The row of an entry (1 = top), its page read when needed; null when there is none or it
    // cannot be read.
    const Row* rowOfEntry(int entry);
    bool readPage(int page);
    // Remembers where the list is for the next list (resumeDistance).
    void keepPlace();
    // What the screen does when the saved texts cannot be read: a notice for a moment.
    void showReadFailure();
    // A read failed: the notice, and no more reads until the next try.
    void readFailed();
    // The work left for the frames to come: counting the rest, and after a failed read the next
    // try (once the notice has gone), which shows what it reads then. Runs every frame while
    // there is such work.
    void pagingStep(float dt);
    void schedulePaging();
    // Counts up to `limit` more saved texts (below those counted so far); false when they cannot
    // be counted.
    bool countMore(int limit);

    stage::Size winSize;
    stage::TextTable* texts = nullptr;
    stage::ui::ListView* listView = nullptr;
    SqliteManager* database = nullptr;
    int entryCount = 0;
    std::map<int, RowList> pages;   // page number -> its rows, newest first
    std::map<int, int> pageLastId;  // page number -> the id of its last row, where the next page starts
    int chosenEntry = 0;            // the entry that use highlighted; 0: none
    bool countDone = false;         // entryCount is what the database holds
    int countedBelow = 0;           // the id of the oldest text counted so far
    bool failed = false;            // a read failed; the next try is after retryIn seconds
    float retryIn = 0.f;
};
