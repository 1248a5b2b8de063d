// The saved-text list's sounds: they follow the sound switch, and an entry without a saved text
// answers edit and delete with the error sound and stays where it is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/shell/ShellTestSupport.h"
#include "tests/support/DatabaseLock.h"
#include "app/shell/SceneFrame.h"
#include "stage/node/Label.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/ui/Button.h"
#include "stage/ui/ListView.h"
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

// ---- Long lists, and a database that fails while the list reads it -------------------------------

class LongList : public shelltest::ShellTest {
protected:
    std::string file() const { return stage::FileUtils::instance().getWritablePath() + "user_record.db3"; }
    // `count` texts "text 1" ... through the app's database class; the text of `longId` is long
    // enough to be kept in overflow pages of its own.
    void seed(int count, int longId = 0) {
        SqliteManager db;
        ASSERT_TRUE(db.openOrCreateSqliteDatebase());
        db.createTable_topic_game610();
        db.searchData(
            "insert into t_topic_game610(d_content) with recursive n(i) as (select 1 union all select i + 1 "
            "from n where i < " +
            std::to_string(count) + ") select 'text ' || i || case when i = " + std::to_string(longId) +
            " then ' ' || printf('%.20000c', 'x') else '' end from n");
        int lastId = 0;
        ASSERT_EQ(db.countTable_topic_game610Below(0, count + 1, lastId), count);
        db.closeDataBase();
    }
    Game610TopicListSence* open() {
        stage::Scene* scene = Game610TopicListSence::createScene(1);
        EXPECT_NE(scene, nullptr);
        if (scene == nullptr) return nullptr;
        opened = dynamic_cast<Game610TopicListSence*>(scene->getChildren().front());
        show(scene);
        return runningLayer<Game610TopicListSence>();
    }
    stage::ui::ListView* listOf(Game610TopicListSence* layer) {
        for (stage::Node* child : layer->getChildren())
            if (auto* list = dynamic_cast<stage::ui::ListView*>(child)) return list;
        return nullptr;
    }
    // The notices the screen shows.
    static std::vector<std::string> notices(stage::Node* layer) {
        std::vector<std::string> out;
        for (stage::Node* child : layer->getChildren()) {
            if (child->getName() != SceneFrame::kNoticeName) continue;
            for (stage::Node* part : child->getChildren())
                if (auto* label = dynamic_cast<stage::Label*>(part)) out.push_back(label->getString());
        }
        return out;
    }
    Game610TopicListSence* opened = nullptr;
};

// The list opens with the first part of a long table counted and counts the rest over the next
// frames; it makes nodes only for the entries in view and a few more.
TEST_F(LongList, ALongTableIsCountedOverTheFirstFrames) {
    seed(50000);
    Game610TopicListSence* layer = open();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_LT(layer->getEntryCount(), 50000);
    frames(5);
    EXPECT_EQ(layer->getEntryCount(), 50000);
    stage::ui::ListView* list = listOf(layer);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItemCount(), 50000);
    EXPECT_LE(list->madeItemCount(), 8u);
    EXPECT_EQ(layer->findDbContentFromListViewItemIndex(1), "text 50000");
    EXPECT_EQ(layer->findDbContentFromListViewItemIndex(50000), "text 1");
    EXPECT_EQ(layer->findDbIdFromListViewItemIndex(30001), 20000);
    EXPECT_EQ(layer->findDbIdFromListViewItemIndex(50001), 0);
    EXPECT_TRUE(notices(layer).empty());
}

// A text whose pages are damaged: the list shows every text read before it, says that it could not
// read the rest for a moment, reads the texts after it, and leaves the file as it is.
TEST_F(LongList, DamageMetWhileReadingShowsWhatWasReadAndTheNoticeAndKeepsTheFile) {
    seed(200, 100);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "select pageno from dbstat where name = 't_topic_game610' and pagetype = 'overflow' "
                                 "order by pageno limit 1",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    const long overflowPage = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    {
        // The overflow page's link to the next one points far past the end of the file.
        std::FILE* f = std::fopen(file().c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fseek(f, (overflowPage - 1) * 4096, SEEK_SET), 0);
        const unsigned char far[4] = {0x7f, 0xff, 0xff, 0xff};
        ASSERT_EQ(std::fwrite(far, 1, 4, f), 4u);
        std::fclose(f);
    }
    const auto size = std::filesystem::file_size(file());

    Game610TopicListSence* layer = open();
    ASSERT_NE(layer, nullptr);
    frames(2);
    EXPECT_EQ(layer->getEntryCount(), 200);
    EXPECT_TRUE(notices(layer).empty());
    // Entry 101 is the text of id 100, on the second page (entries 65 to 128).
    EXPECT_EQ(layer->findDbContentFromListViewItemIndex(100), "text 101");
    EXPECT_EQ(notices(layer), std::vector<std::string>{SceneFrame::getText("game610_read_failed")});
    EXPECT_EQ(layer->findDbContentFromListViewItemIndex(65), "text 136");
    EXPECT_EQ(layer->findDbContentFromListViewItemIndex(101), "");
    EXPECT_EQ(layer->findDbIdFromListViewItemIndex(101), 0);
    frames(100);  // the notice goes, and the next read may try again
    EXPECT_TRUE(notices(layer).empty());
    EXPECT_EQ(layer->findDbContentFromListViewItemIndex(150), "text 51");
    EXPECT_EQ(layer->findDbContentFromListViewItemIndex(200), "text 1");
    EXPECT_EQ(layer->findDbContentFromListViewItemIndex(1), "text 200");
    // Nothing was set aside, cut or written.
    EXPECT_EQ(std::filesystem::file_size(file()), size);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(file()).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
}

// Another program holds the database while the list reads a page: the notice, an empty entry, and
// the text once the hold is over.
TEST_F(LongList, ALockMetWhileReadingShowsTheNoticeAndTheTextsOnceItIsOver) {
    seed(200);
    Game610TopicListSence* layer = open();
    ASSERT_NE(layer, nullptr);
    frames(2);
    ASSERT_EQ(layer->getEntryCount(), 200);
    testsupport::DatabaseLock other(file(), "exclusive");
    ASSERT_TRUE(other.held());
    EXPECT_EQ(layer->findDbContentFromListViewItemIndex(150), "");
    EXPECT_EQ(notices(layer), std::vector<std::string>{SceneFrame::getText("game610_read_failed")});
    other.release();
    frames(100);
    EXPECT_EQ(layer->findDbContentFromListViewItemIndex(150), "text 51");
    EXPECT_EQ(layer->findDbContentFromListViewItemIndex(1), "text 200");
}

}  // namespace
