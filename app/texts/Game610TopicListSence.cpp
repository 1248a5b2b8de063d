#include "app/texts/Game610TopicListSence.h"

#include <cstdlib>

#include "app/display/Game610GameSence.h"
#include "app/display/Game610GameSence2.h"
#include "app/shell/GameSetting.h"
#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "app/texts/DatabaseRetry.h"
#include "app/texts/Game610TopicUpdateSence.h"
#include "app/util/StringUtil.h"

int Game610TopicListSence::from = 1;

namespace {

constexpr const char* kItemBg = "game610_topiclist_itembg.png";
constexpr const char* kItemBgSelected = "game610_topiclist_itembg_selected.png";
constexpr const char* kItemBgPressed = "game610_topiclist_itembg_light.png";
constexpr const char* kErrorSound = "ef_wrong2.mp3";
constexpr float kEntryButtonScale = 0.45f;
constexpr float kBottomButtonScale = 0.7f;
// Over the title, clear of the entries.
constexpr float kNoticeY = 0.87f;
constexpr const char* kReadRetryKey = "read-retry";
constexpr const char* kDeleteRetryKey = "delete-retry";

}  // namespace

stage::Scene* Game610TopicListSence::createScene(int fromScene) {
    from = fromScene;
    return SceneFrame::createScene<Game610TopicListSence>();
}

Game610TopicListSence* Game610TopicListSence::create() { return SceneFrame::create<Game610TopicListSence>(); }

Game610TopicListSence::~Game610TopicListSence() { delete database; }

bool Game610TopicListSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;

    // The saved texts, newest first. While another program holds the file they are read on a
    // later frame and the entries added then; a list that cannot be read says so.
    database = new SqliteManager();
    DatabaseRetry::run(
        this, *database, kReadRetryKey,
        [this](SqliteManager& db) {
            rows = db.searchData("select * from t_topic_game610 order by id desc");
            return DatabaseRetry::resultOfSearch(db);
        },
        [this](bool read) {
            if (!read) {
                rows.clear();
                SceneFrame::showNotice(this, winSize, SceneFrame::getText("game610_read_failed"), kNoticeY);
            } else if (listView != nullptr) {
                for (size_t i = 0; i < rows.size(); ++i) addEntry(static_cast<int>(i) + 1, rows[i]);
            }
        });

    SceneFrame::addBackground(this, winSize, "game610_topiclist_bg.png");

    stage::Sprite* title = stage::Sprite::create("game610_topiclist_title.png");
    if (title != nullptr) {
        SceneFrame::place(title, winSize, 0.5f, 0.82f, 0.5f);
        addChild(title);
    }

    listView = stage::ui::ListView::create();
    if (listView != nullptr) {
        listView->setDirection(stage::ui::ListView::Direction::VERTICAL);
        listView->setBounceEnabled(true);
        listView->setContentSize(stage::Size(700.f, 270.f));
        listView->setItemsMargin(0.f);
        listView->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
        SceneFrame::place(listView, winSize, 0.525f, 0.44f);
        listView->setScrollBarPositionFromCorner(stage::Vec2(7.f, 7.f));
        listView->addEventListener(
            [this](stage::Ref* s, stage::ui::ListView::EventType t) { selectedItemEvent(s, t); });
        listView->addScrollViewEventListener([this](stage::Ref* s, int t) { selectedItemEventScrollView(s, t); });
        addChild(listView);
        for (size_t i = 0; i < rows.size(); ++i) addEntry(static_cast<int>(i) + 1, rows[i]);
    }

    auto addBottomButton = [this](const char* file, int tag, float fx) {
        stage::ui::Button* button = stage::ui::Button::create(file);
        if (button == nullptr) return;
        button->setTag(tag);
        SceneFrame::place(button, winSize, fx, 0.065f, kBottomButtonScale);
        button->addTouchEventListener([this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
        addChild(button);
    };
    addBottomButton("game610_topiclist_itembtn_back.png", kBackTag, 0.35f);
    addBottomButton("game610_topiclist_itembtn_add.png", kAddTag, 0.65f);

    return SceneFrame::finishInit(this, SceneFrame::kDefaultPeriod);
}

void Game610TopicListSence::addEntry(int entry, const Row& row) {
    rowsByEntry.emplace(entry, row);

    stage::ui::Button* background = stage::ui::Button::create(kItemBg, kItemBgPressed);
    auto* item = stage::ui::Layout::create();
    if (background == nullptr || item == nullptr) return;
    background->setScale9Enabled(true);
    background->setScale(1.f);
    const stage::Size size = background->getContentSize();
    item->setContentSize(size);
    background->setPosition(size.width / 2.f, size.height / 2.f);
    item->addChild(background);
    listView->pushBackCustomItem(item);
    entryBackgrounds.emplace(entry, background);

    auto content = row.find("d_content");
    stage::Label* text = stage::Label::createWithSystemFont(content != row.end() ? content->second : std::string(),
                                                            SceneFrame::kLabelFont, 40.f, stage::Size(1000.f, 114.f),
                                                            stage::TextHAlignment::LEFT, stage::TextVAlignment::TOP);
    if (text != nullptr) {
        text->setAnchorPoint(stage::Vec2(0.f, 1.f));
        text->setPosition(0.03f * size.width, 0.85f * size.height);
        text->setColor(stage::Color3B::BLACK);
        text->setScale(0.5f);
        // A text longer than the card shows the lines that fit and ends in an ellipsis.
        text->setEllipsis(true);
        item->addChild(text);
    }

    const std::string name = int2str(entry);
    auto addButton = [&](const char* file, int tag, float fy) -> stage::ui::Button* {
        stage::ui::Button* button = stage::ui::Button::create(file);
        if (button == nullptr) return nullptr;
        button->setTag(tag);
        button->setName(name);
        button->setScale(kEntryButtonScale);
        button->setPosition(0.9f * size.width, fy * size.height);
        button->addTouchEventListener([this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
        item->addChild(button);
        return button;
    };
    stage::ui::Button* use = addButton("game610_topiclist_itembtn_use.png", kUseTag, 0.82f);
    if (use != nullptr) useButtons.emplace(entry, use);
    addButton("game610_topiclist_itembtn_edit.png", kEditTag, 0.52f);
    addButton("game610_topiclist_itembtn_del.png", kDeleteTag, 0.22f);
}

void Game610TopicListSence::update(float /*dt*/) {}

void Game610TopicListSence::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type)) return;
    const int entry = str2int(SceneFrame::nameOf(sender));
    switch (SceneFrame::tagOf(sender)) {
        case kEditTag: {
            SceneFrame::playClickIfSoundOn();
            const int id = findDbIdFromListViewItemIndex(entry);
            if (id == 0) {
                SceneFrame::playEffectIfSoundOn(kErrorSound);
                return;
            }
            SceneFrame::replaceScene(Game610TopicUpdateSence::createScene(from, id), SceneFrame::Transition::FadeShort);
            break;
        }
        case kDeleteTag: {
            SceneFrame::playClickIfSoundOn();
            const int id = findDbIdFromListViewItemIndex(entry);
            if (id == 0) {
                SceneFrame::playEffectIfSoundOn(kErrorSound);
                return;
            }
            // A delete that waits for the database takes this press too.
            if (DatabaseRetry::waiting(this, kDeleteRetryKey)) return;
            DatabaseRetry::run(
                this, *database, kDeleteRetryKey,
                [id](SqliteManager& db) { return DatabaseRetry::resultOf(db, db.deleteTable_topic_game610(id)); },
                [this](bool deleted) {
                    if (!deleted) {
                        // The entry stays, and the list says that it could not go.
                        SceneFrame::showNotice(this, winSize, SceneFrame::getText("game610_delete_failed"), kNoticeY);
                        return;
                    }
                    // A fresh list of the same origin (create() leaves `from` as it is).
                    SceneFrame::replaceScene(SceneFrame::createScene<Game610TopicListSence>(),
                                             SceneFrame::Transition::FadeShort);
                });
            break;
        }
        case kAddTag:
            SceneFrame::playClickIfSoundOn();
            SceneFrame::replaceScene(Game610TopicUpdateSence::createScene(from, 0), SceneFrame::Transition::FadeShort);
            break;
        case kUseTag: {
            SceneFrame::playClickIfSoundOn();
            changeListViewItemBg(entry);
            changeListViewItemUseBtnState(entry);
            const std::string text = findDbContentFromListViewItemIndex(entry);
            if (from == 2) {
                GameSetting::set(GameSetting::userInputContentStr2, text);
            } else if (from == 1) {
                GameSetting::set(GameSetting::userInputContentStr, text);
            }
            chageToFromSence();
            break;
        }
        case kBackTag:
            SceneFrame::playClickIfSoundOn();
            chageToFromSence();
            break;
        default: break;
    }
}

int Game610TopicListSence::findDbIdFromListViewItemIndex(int entry) {
    auto row = rowsByEntry.find(entry);
    if (row == rowsByEntry.end()) return 0;
    auto id = row->second.find("id");
    return id != row->second.end() ? std::atoi(id->second.c_str()) : 0;
}

std::string Game610TopicListSence::findDbContentFromListViewItemIndex(int entry) {
    auto row = rowsByEntry.find(entry);
    if (row == rowsByEntry.end()) return {};
    auto content = row->second.find("d_content");
    return content != row->second.end() ? content->second : std::string();
}

void Game610TopicListSence::changeListViewItemBg(int entry) {
    for (auto& [k, background] : entryBackgrounds)
        background->loadTextureNormal(k == entry ? kItemBgSelected : kItemBg);
}

void Game610TopicListSence::changeListViewItemUseBtnState(int entry) {
    for (auto& [k, use] : useButtons) use->setEnabled(k != entry);
}

void Game610TopicListSence::chageToFromSence() {
    if (from == 2) {
        SceneFrame::replaceScene(Game610GameSence2::createScene(), SceneFrame::Transition::FadeShort);
    } else if (from == 1) {
        SceneFrame::replaceScene(Game610GameSence::createScene(), SceneFrame::Transition::FadeShort);
    }
}

void Game610TopicListSence::keyback() {
    SceneFrame::playClickIfSoundOn();
    chageToFromSence();
}

void Game610TopicListSence::selectedItemEvent(stage::Ref* /*sender*/, stage::ui::ListView::EventType /*type*/) {}

void Game610TopicListSence::selectedItemEventScrollView(stage::Ref* /*sender*/, int /*type*/) {}
