// The saved-text list's sounds: they follow the sound switch, and an entry without a saved text
// answers edit and delete with the error sound and stays where it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/shell/ShellTestSupport.h"
#include "stage/ui/Button.h"
#include "app/texts/Game610TopicListSence.h"
#include "app/texts/SqliteManager.h"

namespace {

using TouchEventType = Game610TopicListSence::TouchEventType;

class ListSounds : public shelltest::ShellTest {
protected:
    void SetUp() override {
        shelltest::ShellTest::SetUp();
        SqliteManager db;
        ASSERT_TRUE(db.openOrCreateSqliteDatebase());
        db.createTable_topic_game610();
        ASSERT_TRUE(db.insertTable_topic_game610("one"));
        db.closeDataBase();
        show(Game610TopicListSence::createScene(1));
        layer = runningLayer<Game610TopicListSence>();
        ASSERT_NE(layer, nullptr);
    }

    // Presses a button of this tag and entry name, as the list's own buttons would.
    void press(int tag, const std::string& name) {
        stage::ui::Button* button = stage::ui::Button::create();
        ASSERT_NE(button, nullptr);
        button->setTag(tag);
        button->setName(name);
        layer->onButtonClicked(button, TouchEventType::ENDED);
    }

    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& s : sounds_) out.push_back(s.file);
        return out;
    }

    Game610TopicListSence* layer = nullptr;
};

TEST_F(ListSounds, EntryWithoutATextPlaysTheErrorSoundOnlyWithTheSwitchOn) {
    struct Case {
        int tag;
        bool soundOn;
        std::vector<std::string> heard;
    };
    const std::vector<std::string> clickThenError = {"ef_btn.mp3", "ef_wrong2.mp3"};
    const Case cases[] = {
        {Game610TopicListSence::kEditTag, true, clickThenError},
        {Game610TopicListSence::kEditTag, false, {}},
        {Game610TopicListSence::kDeleteTag, true, clickThenError},
        {Game610TopicListSence::kDeleteTag, false, {}},
    };
    for (const Case& c : cases) {
        sounds_.clear();
        GameUtil::isSoundOpen = c.soundOn;
        press(c.tag, "2");  // the list holds one entry
        frames(2);
        EXPECT_EQ(files(), c.heard) << "tag " << c.tag << " sound " << c.soundOn;
        EXPECT_EQ(runningLayer<Game610TopicListSence>(), layer) << "tag " << c.tag;
        EXPECT_EQ(layer->findDbIdFromListViewItemIndex(1), 1);
    }
}

TEST_F(ListSounds, BackClicksOnlyWithTheSwitchOn) {
    for (bool soundOn : {false, true}) {
        sounds_.clear();
        GameUtil::isSoundOpen = soundOn;
        layer->keyback();
        EXPECT_EQ(files(), soundOn ? std::vector<std::string>{"ef_btn.mp3"} : std::vector<std::string>{});
    }
}

}  // namespace
