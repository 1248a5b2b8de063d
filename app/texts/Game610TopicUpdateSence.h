#pragma once
// The editor of one saved text: an edit box with OK and cancel. Opened from the saved-text list
// for an existing text (its id) or a new one (id 0); it returns to the list, handing back the
// list's origin, except after an OK whose text could not be written: then it stays with the text
// and shows the notice "game610_save_failed". A text that cannot be read shows the notice
// "game610_read_failed". While another program holds the database, the read and the write are
// tried again on later frames (DatabaseRetry), the screen going on meanwhile.
#include <string>

#include "app/shell/SceneFrame.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/Widget.h"
#include "app/texts/DatabaseRetry.h"
#include "app/texts/SqliteManager.h"

namespace stage::ui {
class Button;
}

class Game610TopicUpdateSence : public ScreenLayer, public stage::ui::EditBoxDelegate {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;

    // The list's origin (1 = scrolling text, 2 = animated text), handed back on leaving.
    static int from;
    // Id of the text being edited; below 1 means a new text.
    static int updateDbId;

    static stage::Scene* createScene(int fromScene, int id);
    static Game610TopicUpdateSence* create();

    ~Game610TopicUpdateSence() override;
    bool init() override;
    void update(float dt) override;  // the periodic callback: nothing to do

    // Back key: click sound, then back to the list (as cancel).
    void keyback() override;
    // OK (tag 1) and cancel (tag 2).
    void onButtonClicked(stage::Ref* sender, TouchEventType type);

    // EditBoxDelegate
    void editBoxEditingDidBegin(stage::ui::EditBox* box) override;
    void editBoxTextChanged(stage::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(stage::ui::EditBox* box) override;

    static constexpr int kOkTag = 1;
    static constexpr int kCancelTag = 2;
    static constexpr int kFontSize = 40;
    static constexpr int kMaxLength = 50;

private:
    void backToList();
    // One try of OK's write: a new row for a new text, else the edited row; when the edited row
    // is gone (deleted meanwhile), the text is kept as a new row rather than dropped.
    DatabaseRetry::Result writeText(SqliteManager& db, const std::string& text) const;

    stage::Size winSize;
    stage::TextTable* texts = nullptr;
    SqliteManager* database = nullptr;
    Row loadedRow;
    int fontSize = kFontSize;
    stage::ui::EditBox* editBox = nullptr;
    stage::ui::Button* okButton = nullptr;
};
