// The editor's OK: insert for a new text, update for an existing one, and a text whose row has
// gone meanwhile is kept as a new text instead of being dropped. Runs the screen in the process,
// typing through the text input and tapping the buttons.
#include "tests/support/DatabaseLock.h"
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/app/display/InProcessScreen.h"
#include "tests/app/shell/ShellTestSupport.h"
#include "stage/node/Label.h"
#include "stage/platform/storage/FileUtils.h"
#include "app/util/GameUtil.h"
#include "stage/ui/Button.h"
#include "stage/ui/EditBox.h"
#include "app/texts/Game610TopicListSence.h"
#include "app/texts/Game610TopicUpdateSence.h"
#include "app/texts/SqliteManager.h"
#include "app/shell/SceneFrame.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;  // (id, text), newest first

class EditorOk : public ::testing::Test {
protected:
    EditorOk() : screens(stage::Size(800, 480)) {}

    void seed(const std::vector<std::string>& texts) {
        ASSERT_TRUE(db.openOrCreateSqliteDatebase());
        db.createTable_topic_game610();
        for (const auto& t : texts) ASSERT_TRUE(db.insertTable_topic_game610(t));
        db.closeDataBase();
    }
    Rows rows() {
        Rows out;
        if (!db.openOrCreateSqliteDatebase()) return out;
        for (const Row& r : db.searchData("select * from t_topic_game610 order by id desc"))
            out.emplace_back(r.at("id"), r.at("d_content"));
        db.closeDataBase();
        return out;
    }
    // Opens the editor and returns its edit box and OK button.
    std::pair<stage::ui::EditBox*, stage::ui::Button*> openEditor(int from, int id) {
        layer = screens.open<Game610TopicUpdateSence>(Game610TopicUpdateSence::createScene(from, id));
        stage::ui::Button* ok = nullptr;
        if (layer != nullptr) {
            for (stage::Node* child : layer->getChildren())
                if (auto* b = dynamic_cast<stage::ui::Button*>(child);
                    b && b->getTag() == Game610TopicUpdateSence::kOkTag)
                    ok = b;
        }
        return {inprocess::Screens::childOfKind<stage::ui::EditBox>(layer, "edit_box"), ok};
    }

    inprocess::Screens screens;
    SqliteManager db;
    Game610TopicUpdateSence* layer = nullptr;
};

TEST_F(EditorOk, NewTextIsInserted) {
    seed({"A"});
    auto [box, ok] = openEditor(2, 0);
    ASSERT_TRUE(box && ok);
    EXPECT_EQ(box->getText(), "");
    EXPECT_FALSE(ok->isEnabled());
    // The empty box shows the hint, in size 30.
    auto* shown = inprocess::Screens::childOfKind<stage::Label>(box, "label");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getString(), box->getPlaceHolder());
    EXPECT_FALSE(shown->getString().empty());
    EXPECT_FLOAT_EQ(shown->getSystemFontSize(), 30.f);
    screens.tap(box);
    inprocess::Screens::type("Brand new");
    EXPECT_TRUE(ok->isEnabled());
    screens.tap(ok);
    // Pressed once, OK takes no second press while the list fades in.
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_EQ(rows(), (Rows{{"2", "Brand new"}, {"1", "A"}}));
    // The list opens next, with the origin handed back.
    EXPECT_TRUE(inprocess::Screens::director()->isSceneChangePending());
    EXPECT_EQ(Game610TopicListSence::from, 2);
}

TEST_F(EditorOk, ExistingTextIsUpdatedInPlace) {
    seed({"A", "B"});
    auto [box, ok] = openEditor(1, 1);
    ASSERT_TRUE(box && ok);
    EXPECT_EQ(box->getText(), "A");
    EXPECT_FALSE(ok->isEnabled()) << "unchanged text must not be confirmable";
    screens.tap(ok);
    EXPECT_FALSE(inprocess::Screens::director()->isSceneChangePending());
    screens.tap(box);
    inprocess::Screens::type("'s");
    EXPECT_TRUE(ok->isEnabled());
    screens.tap(ok);
    EXPECT_EQ(rows(), (Rows{{"2", "B"}, {"1", "A's"}}));
    EXPECT_FALSE(box->isEnabled());
}

// The row behind the edited id was deleted while the editor was open, or never existed: OK keeps
// the typed text as a new saved text.
TEST_F(EditorOk, TextOfAMissingRowIsKeptAsNew) {
    struct Case {
        const char* name;
        int id;
        bool deleteWhileOpen;
        const char* shown;  // what the box starts with
        const char* typed;
        Rows after;
    };
    const Case cases[] = {
        {"deleted while open", 2, true, "B", " kept", {{"3", "B kept"}, {"1", "A"}}},
        {"never existed", 99, false, "", "typed anew", {{"4", "typed anew"}, {"3", "B kept"}, {"1", "A"}}},
    };
    seed({"A", "B"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [box, ok] = openEditor(1, c.id);
        ASSERT_TRUE(box && ok);
        EXPECT_EQ(box->getText(), c.shown);
        if (c.deleteWhileOpen) {
            ASSERT_TRUE(db.openOrCreateSqliteDatebase());
            ASSERT_TRUE(db.deleteTable_topic_game610(c.id));
            db.closeDataBase();
        }
        screens.tap(box);
        inprocess::Screens::type(c.typed);
        screens.tap(ok);
        EXPECT_EQ(rows(), c.after);
    }
}

// The text to edit while another connection keeps others from reading the file: the box shows
// nothing and takes no typing until the text is read on a later frame, once the lock goes; a lock
// past the 2 s of tries leaves the box empty and usable, with the notice that the text could not
// be read.
TEST_F(EditorOk, TextIsReadOnALaterFrameOnceAnotherConnectionLetsGo) {
    seed({"A", "B"});
    const std::string unread = SceneFrame::getText("game610_read_failed");
    ASSERT_FALSE(unread.empty());
    auto notice = [this]() -> std::string {
        auto* band = layer != nullptr ? layer->getChildByName(SceneFrame::kNoticeName) : nullptr;
        auto* label = band != nullptr ? inprocess::Screens::childOfKind<stage::Label>(band, "label") : nullptr;
        return label != nullptr ? label->getString() : std::string();
    };
    for (const bool lockGoes : {true, false}) {
        SCOPED_TRACE(lockGoes ? "the lock goes" : "the lock stays");
        testsupport::DatabaseLock holder(stage::FileUtils::instance().getWritablePath() + "user_record.db3",
                                         "exclusive");
        ASSERT_TRUE(holder.held());
        auto [box, ok] = openEditor(1, 2);
        ASSERT_TRUE(box && ok);
        EXPECT_EQ(box->getText(), "");
        EXPECT_FALSE(box->isEnabled());
        screens.frames(20);  // 0.5 s
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(notice(), "");
        if (lockGoes) holder.release();
        screens.frames(70);  // past the 2 s
        holder.release();
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(box->getText(), lockGoes ? "B" : "");
        EXPECT_EQ(notice(), lockGoes ? "" : unread);
        EXPECT_FALSE(ok->isEnabled());
    }
}

// The editor's sounds follow the sound switch: cancel and the back key click only with it on.
class EditorSounds : public shelltest::ShellTest {
protected:
    void SetUp() override {
        shelltest::ShellTest::SetUp();
        show(Game610TopicUpdateSence::createScene(1, 0));
        layer = runningLayer<Game610TopicUpdateSence>();
        ASSERT_NE(layer, nullptr);
    }
    void press(int tag) {
        stage::ui::Button* button = stage::ui::Button::create();
        ASSERT_NE(button, nullptr);
        button->setTag(tag);
        layer->onButtonClicked(button, stage::ui::Widget::TouchEventType::ENDED);
    }
    Game610TopicUpdateSence* layer = nullptr;
};

TEST_F(EditorSounds, ClickOnlyWithTheSwitchOn) {
    enum class Way { Cancel, BackKey };
    for (const Way way : {Way::Cancel, Way::BackKey}) {
        for (const bool soundOn : {false, true}) {
            SCOPED_TRACE(testing::Message() << "way " << static_cast<int>(way) << " sound " << soundOn);
            sounds_.clear();
            GameUtil::isSoundOpen = soundOn;
            if (way == Way::BackKey)
                layer->keyback();
            else
                press(Game610TopicUpdateSence::kCancelTag);
            std::vector<std::string> heard;
            for (const auto& sound : sounds_) heard.push_back(sound.file);
            EXPECT_EQ(heard, soundOn ? std::vector<std::string>{"ef_btn.mp3"} : std::vector<std::string>{});
        }
    }
    GameUtil::isSoundOpen = true;
}

}  // namespace
