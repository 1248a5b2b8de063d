#include "app/texts/Game610TopicUpdateSence.h"

#include "stage/ui/Button.h"
#include "app/texts/DatabaseRetry.h"
#include "app/texts/Game610TopicListSence.h"
#include "app/util/StringUtil.h"

int Game610TopicUpdateSence::from = 1;
int Game610TopicUpdateSence::updateDbId = 0;

namespace {

constexpr const char* kSelectById = "select * from t_topic_game610 where id =";
constexpr float kScale = 0.75f;
// Over the title, clear of the text being edited.
constexpr float kNoticeY = 0.87f;
constexpr const char* kLoadRetryKey = "load-retry";
constexpr const char* kWriteRetryKey = "write-retry";

}  // namespace

// Both statics must be set before the scene is built, because init() takes no arguments and reads
// updateDbId to decide what to load.
stage::Scene* Game610TopicUpdateSence::createScene(int fromScene, int id) {
    from = fromScene;
    updateDbId = id;
    return SceneFrame::createScene<Game610TopicUpdateSence>();
}

Game610TopicUpdateSence* Game610TopicUpdateSence::create() { return SceneFrame::create<Game610TopicUpdateSence>(); }

Game610TopicUpdateSence::~Game610TopicUpdateSence() { delete database; }

bool Game610TopicUpdateSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;

    database = new SqliteManager();

    SceneFrame::addBackground(this, winSize, "game610_topicupdate_bg.png");

    editBox = SceneFrame::makeEditBox(stage::Size(516.f, 216.f), "game610_topicupdate_editbox_contentbg.png", fontSize,
                                      SceneFrame::getText("game610_hit_content"), 30, kMaxLength, false, this);
    if (editBox != nullptr) {
        SceneFrame::place(editBox, winSize, 0.5f, 0.5f, kScale);
        addChild(editBox);
    }
    // The stored row of the text being edited. While another program holds the file it is read on
    // a later frame, the box taking no typing until then; a text that cannot be read says so.
    if (updateDbId > 0) {
        if (editBox != nullptr) editBox->setEnabled(false);
        DatabaseRetry::run(
            this, *database, kLoadRetryKey,
            [this](SqliteManager& db) {
                RowList found = db.searchData(kSelectById + int2str(updateDbId));
                if (!found.empty()) loadedRow = found.front();
                return DatabaseRetry::resultOfSearch(db);
            },
            [this](bool read) {
                if (!read) SceneFrame::showNotice(this, winSize, SceneFrame::getText("game610_read_failed"), kNoticeY);
                if (editBox == nullptr) return;
                editBox->setEnabled(true);
                auto content = loadedRow.find("d_content");
                editBox->setText(content != loadedRow.end() ? content->second : std::string());
            });
    }

    stage::ui::Button* cancel = stage::ui::Button::create("game610_topicupdate_btn_cancel.png");
    if (cancel != nullptr) {
        cancel->setTag(kCancelTag);
        SceneFrame::place(cancel, winSize, 0.30f, 0.12f, kScale);
        cancel->addTouchEventListener([this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
        addChild(cancel);
    }
    // OK stays disabled until the text changes.
    okButton = stage::ui::Button::create("game610_topicupdate_btn_ok.png");
    if (okButton != nullptr) {
        okButton->setTag(kOkTag);
        SceneFrame::place(okButton, winSize, 0.70f, 0.12f, kScale);
        okButton->addTouchEventListener([this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
        okButton->setEnabled(false);
        addChild(okButton);
    }

    return SceneFrame::finishInit(this, SceneFrame::kDefaultPeriod);
}

void Game610TopicUpdateSence::update(float /*dt*/) {}

void Game610TopicUpdateSence::backToList() {
    // Passing `from` back sets the list's own origin again, so its use and back buttons still lead
    // to the right display screen.
    SceneFrame::replaceScene(Game610TopicListSence::createScene(from), SceneFrame::Transition::FadeShort);
}

DatabaseRetry::Result Game610TopicUpdateSence::writeText(SqliteManager& db, const std::string& text) const {
    if (updateDbId < 1) return DatabaseRetry::resultOf(db, db.insertTable_topic_game610(text));
    // A text that is no longer there is saved anew rather than lost.
    const bool gone = db.searchData(kSelectById + int2str(updateDbId)).empty();
    const DatabaseRetry::Result searched = DatabaseRetry::resultOfSearch(db);
    if (searched != DatabaseRetry::Result::Done) return searched;
    if (gone) return DatabaseRetry::resultOf(db, db.insertTable_topic_game610(text));
    return DatabaseRetry::resultOf(db, db.updateTable_topic_game610(updateDbId, text));
}

void Game610TopicUpdateSence::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type)) return;
    const int tag = SceneFrame::tagOf(sender);
    if (tag == kCancelTag) {
        SceneFrame::playClickIfSoundOn();
        backToList();
    } else if (tag == kOkTag) {
        SceneFrame::playClickIfSoundOn();
        if (okButton != nullptr) okButton->setEnabled(false);
        std::string text;
        if (editBox != nullptr) {
            editBox->setEnabled(false);
            text = editBox->getText();
        }
        // While another program holds the database the write is tried again on later frames, OK
        // and the box staying disabled meanwhile.
        DatabaseRetry::run(
            this, *database, kWriteRetryKey, [this, text](SqliteManager& db) { return writeText(db, text); },
            [this](bool written) {
                if (written) {
                    backToList();
                    return;
                }
                // The list would not have the text: the user stays here with it, and may try again.
                if (editBox != nullptr) editBox->setEnabled(true);
                if (okButton != nullptr) okButton->setEnabled(true);
                SceneFrame::showNotice(this, winSize, SceneFrame::getText("game610_save_failed"), kNoticeY);
            });
    }
}

// Nothing is written here, so typing that was not confirmed with OK is dropped.
void Game610TopicUpdateSence::keyback() {
    SceneFrame::playClickIfSoundOn();
    backToList();
}

void Game610TopicUpdateSence::editBoxEditingDidBegin(stage::ui::EditBox* box) {
    if (box != nullptr) box->setFontSize(fontSize);
}

void Game610TopicUpdateSence::editBoxTextChanged(stage::ui::EditBox* /*box*/, const std::string& text) {
    // Only emptiness counts, with no comparison to the stored text: clearing the box disables OK,
    // while a single space enables it, and so does typing the old text again.
    if (okButton != nullptr) okButton->setEnabled(!text.empty());
}

// Finishing input in the box saves nothing; only the OK button writes.
void Game610TopicUpdateSence::editBoxReturn(stage::ui::EditBox* /*box*/) {}
