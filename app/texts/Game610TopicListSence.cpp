#include "app/texts/Game610TopicListSence.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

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
float Game610TopicListSence::resumeDistance = 0.f;

namespace {

constexpr const char* kItemBg = "game610_topiclist_itembg.png";
constexpr const char* kItemBgSelected = "game610_topiclist_itembg_selected.png";
constexpr const char* kItemBgPressed = "game610_topiclist_itembg_light.png";
constexpr const char* kErrorSound = "ef_wrong2.mp3";
constexpr float kEntryButtonScale = 0.45f;
constexpr float kBottomButtonScale = 0.7f;
// Over the title, clear of the entries.
constexpr float kNoticeY = 0.87f;
constexpr const char* kDeleteRetryKey = "delete-retry";
constexpr const char* kPagingKey = "paging";

}  // namespace

stage::Scene* Game610TopicListSence::createScene(int fromScene) {
    from = fromScene;
    return SceneFrame::createScene<Game610TopicListSence>();
}

Game610TopicListSence* Game610TopicListSence::create() { return SceneFrame::create<Game610TopicListSence>(); }

// The screen owns only the manager, whose destructor closes a connection that is still open. The
// pointer is null when init() stopped at beginInit, and deleting null does nothing.
Game610TopicListSence::~Game610TopicListSence() { delete database; }

bool Game610TopicListSence::init() {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;

    // How many texts are saved; their rows are read as their entries come into view.
    database = new SqliteManager();
    // The entry size is that of the entry background picture.
    stage::Size entrySize;
    if (stage::ui::Button* probe = stage::ui::Button::create(kItemBg, kItemBgPressed)) {
        probe->setScale9Enabled(true);
        entrySize = probe->getContentSize();
    }
    // A list that opens where an earlier one was counts at least as far as that place.
    const float resumeAt = resumeDistance;
    resumeDistance = 0.f;
    int firstCount = kFirstCount;
    if (resumeAt > 0.f && entrySize.height > 0.f)
        firstCount = std::max(kFirstCount, static_cast<int>(std::min(resumeAt / entrySize.height, 1e9f)) + kPageRows);
    const bool readable = countMore(firstCount);

    SceneFrame::addBackground(this, winSize, "game610_topiclist_bg.png");

    stage::Sprite* title = stage::Sprite::create("game610_topiclist_title.png");
    if (title != nullptr) {
        SceneFrame::place(title, winSize, 0.5f, 0.82f, 0.5f);
        addChild(title);
    }

    listView = SceneFrame::addList(this, winSize, false, stage::Size(700.f, 270.f), 0.f, 0.525f, 0.44f);
    if (listView != nullptr) {
        listView->addEventListener(
            [this](stage::Ref* s, stage::ui::ListView::EventType t) { selectedItemEvent(s, t); });
        listView->addScrollViewEventListener([this](stage::Ref* s, int t) { selectedItemEventScrollView(s, t); });
        listView->setItemSource(
            entrySize.height > 0.f ? entryCount : 0, entrySize, [this] { return makeEntry(); },
            [this](stage::ui::Widget* item, int index) { bindEntry(item, index); });
        if (resumeAt > 0.f) listView->setScrolledDistance(resumeAt);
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

    if (!SceneFrame::finishInit(this, SceneFrame::kDefaultPeriod)) return false;
    if (!readable) readFailed();
    if (!countDone) schedulePaging();
    return true;
}

// A database that cannot be opened at all is an empty list, as it always was; one that opens but
// cannot be counted (locked, damaged) is a failed read.
bool Game610TopicListSence::countMore(int limit) {
    // At the start the file is opened as every screen opens it when the quick open fails (a file
    // not there yet is made) or the count meets damage (the file is set aside, a fresh one made).
    const bool first = countedBelow == 0 && entryCount == 0;
    if (!database->openForPaging() && (!first || !database->openOrCreateSqliteDatebase())) {
        // A file another program holds is there: it is read on a later try.
        if (!first || SqliteManager::isBusy(database->getLastResultCode())) return false;
        countDone = true;  // no database at all: an empty list, as always
        return true;
    }
    int lastId = countedBelow;
    int count = database->countTable_topic_game610Below(countedBelow, limit, lastId);
    if (count < 0 && first && database->lastResultIsDamage() && database->openOrCreateSqliteDatebase())
        count = database->countTable_topic_game610Below(countedBelow, limit, lastId);
    database->closeDataBase();
    if (count < 0) return false;
    countDone = count < limit;
    countedBelow = lastId;
    if (count > 0) {
        entryCount += count;
        if (listView != nullptr && listView->hasItemSource()) listView->setItemCount(entryCount);
    }
    return true;
}

void Game610TopicListSence::readFailed() {
    if (!failed) showReadFailure();
    failed = true;
    retryIn = SceneFrame::kNoticeSeconds;
    schedulePaging();
}

stage::ui::Widget* Game610TopicListSence::makeEntry() {
    stage::ui::Button* background = stage::ui::Button::create(kItemBg, kItemBgPressed);
    auto* item = stage::ui::Layout::create();
    if (background == nullptr || item == nullptr) return nullptr;
    background->setScale9Enabled(true);
    background->setScale(1.f);
    const stage::Size size = background->getContentSize();
    item->setContentSize(size);
    background->setPosition(size.width / 2.f, size.height / 2.f);
    item->addChild(background);

    stage::Label* text =
        stage::Label::createWithSystemFont(std::string(), SceneFrame::kLabelFont, 40.f, stage::Size(1000.f, 114.f),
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

    auto addButton = [&](const char* file, int tag, float fy) {
        stage::ui::Button* button = stage::ui::Button::create(file);
        if (button == nullptr) return;
        button->setTag(tag);
        button->setScale(kEntryButtonScale);
        button->setPosition(0.9f * size.width, fy * size.height);
        button->addTouchEventListener([this](stage::Ref* s, TouchEventType t) { onButtonClicked(s, t); });
        item->addChild(button);
    };
    addButton("game610_topiclist_itembtn_use.png", kUseTag, 0.82f);
    addButton("game610_topiclist_itembtn_edit.png", kEditTag, 0.52f);
    addButton("game610_topiclist_itembtn_del.png", kDeleteTag, 0.22f);
    return item;
}

void Game610TopicListSence::bindEntry(stage::ui::Widget* item, int index) {
    const int entry = index + 1;
    const Row* row = rowOfEntry(entry);
    std::string content;
    if (row != nullptr) {
        auto found = row->find("d_content");
        if (found != row->end()) content = found->second;
    }
    const std::string name = int2str(entry);
    for (stage::Node* child : item->getChildren()) {
        if (auto* text = dynamic_cast<stage::Label*>(child)) {
            text->setString(content);
            continue;
        }
        auto* button = dynamic_cast<stage::ui::Button*>(child);
        if (button == nullptr) continue;
        if (button->getTag() == stage::Node::INVALID_TAG) {
            // The background: chosen by use, or plain.
            const char* picture = entry == chosenEntry ? kItemBgSelected : kItemBg;
            if (button->getNormalFile() != picture) button->loadTextureNormal(picture);
            continue;
        }
        button->setName(name);
        if (button->getTag() == kUseTag) button->setEnabled(entry != chosenEntry);
    }
}

const Row* Game610TopicListSence::rowOfEntry(int entry) {
    if (entry < 1 || entry > entryCount) return nullptr;
    const int page = (entry - 1) / kPageRows;
    auto found = pages.find(page);
    if (found == pages.end()) {
        if (failed) return nullptr;  // not before the next try
        if (!readPage(page)) readFailed();
        found = pages.find(page);
        if (found == pages.end()) return nullptr;
    }
    const size_t at = static_cast<size_t>((entry - 1) % kPageRows);
    return at < found->second.size() ? &found->second[at] : nullptr;
}

// A page starts below the last id of the nearest page before it that is known (keyset), skipping
// the rows of the pages in between; the first page starts at the newest text.
bool Game610TopicListSence::readPage(int page) {
    int belowId = 0, skip = page * kPageRows;
    auto known = pageLastId.lower_bound(page);
    if (known != pageLastId.begin()) {
        --known;
        belowId = known->second;
        skip = (page - known->first - 1) * kPageRows;
    }
    if (!database->openForPaging()) return false;
    RowList rows;
    const bool ok = database->pageTable_topic_game610(belowId, skip, kPageRows, rows);
    database->closeDataBase();
    if (rows.empty()) return ok;
    // What was read is shown, also when the read stopped part-way.
    auto lastId = rows.back().find("id");
    if (ok && lastId != rows.back().end() && rows.size() == static_cast<size_t>(kPageRows))
        pageLastId[page] = std::atoi(lastId->second.c_str());
    pages[page] = std::move(rows);
    while (pages.size() > kKeptPages) {
        auto first = pages.begin(), last = std::prev(pages.end());
        pages.erase(page - first->first > last->first - page ? first : last);
    }
    return ok;
}

void Game610TopicListSence::showReadFailure() {
    SceneFrame::showNotice(this, winSize, SceneFrame::getText("game610_read_failed"), 0.5f);
}

void Game610TopicListSence::update(float /*dt*/) {}

void Game610TopicListSence::schedulePaging() {
    if (!isScheduled(kPagingKey)) schedule([this](float dt) { pagingStep(dt); }, 0.f, kPagingKey);
}

void Game610TopicListSence::pagingStep(float dt) {
    if (failed) {
        retryIn -= dt;
        if (retryIn > 0.f) return;
        failed = false;
        // Pages cut short by the failure are read again, with those that were not read at all.
        for (auto it = pages.begin(); it != pages.end();)
            it = pageLastId.count(it->first) == 0 && (it->first + 1) * kPageRows <= entryCount ? pages.erase(it)
                                                                                               : std::next(it);
        if (listView != nullptr) listView->refreshItems();
    }
    if (!countDone && !failed && !countMore(kCountStep)) readFailed();
    if (countDone && !failed) unschedule(kPagingKey);
}

int Game610TopicListSence::pressedEntryId(int entry) {
    SceneFrame::playClickIfSoundOn();
    const int id = findDbIdFromListViewItemIndex(entry);
    if (id == 0) SceneFrame::playEffectIfSoundOn(kErrorSound);
    return id;
}

void Game610TopicListSence::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!SceneFrame::isButtonEnded(type)) return;
    const int entry = str2int(SceneFrame::nameOf(sender));
    switch (SceneFrame::tagOf(sender)) {
        case kEditTag: {
            const int id = pressedEntryId(entry);
            if (id == 0) return;
            keepPlace();
            SceneFrame::replaceScene(Game610TopicUpdateSence::createScene(from, id), SceneFrame::Transition::FadeShort);
            break;
        }
        case kDeleteTag: {
            const int id = pressedEntryId(entry);
            if (id == 0) return;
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
                    // A fresh list of the same origin (create() leaves `from` as it is), where this one is.
                    keepPlace();
                    SceneFrame::replaceScene(SceneFrame::createScene<Game610TopicListSence>(),
                                             SceneFrame::Transition::FadeShort);
                });
            break;
        }
        case kAddTag:
            SceneFrame::playClickIfSoundOn();
            resumeDistance = 0.f;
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
    const Row* row = rowOfEntry(entry);
    if (row == nullptr) return 0;
    auto id = row->find("id");
    return id != row->end() ? std::atoi(id->second.c_str()) : 0;
}

std::string Game610TopicListSence::findDbContentFromListViewItemIndex(int entry) {
    const Row* row = rowOfEntry(entry);
    if (row == nullptr) return {};
    auto content = row->find("d_content");
    return content != row->end() ? content->second : std::string();
}

// The highlight and the use buttons' state are one choice kept by entry: the entries made now show
// it at once, and an entry made later when it comes into view. The entries are bound again only
// when the choice changes, so the use press, which asks for both, binds them once.
void Game610TopicListSence::changeListViewItemBg(int entry) {
    if (entry == chosenEntry) return;
    chosenEntry = entry;
    if (listView != nullptr) listView->refreshItems();
}

void Game610TopicListSence::changeListViewItemUseBtnState(int entry) { changeListViewItemBg(entry); }

void Game610TopicListSence::keepPlace() {
    resumeDistance = listView != nullptr ? listView->getScrolledDistance() : 0.f;
}

void Game610TopicListSence::chageToFromSence() {
    if (from == 1 || from == 2) resumeDistance = 0.f;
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

// Entries react through their own buttons, so selecting or scrolling in the list needs no action.
void Game610TopicListSence::selectedItemEvent(stage::Ref* /*sender*/, stage::ui::ListView::EventType /*type*/) {}

void Game610TopicListSence::selectedItemEventScrollView(stage::Ref* /*sender*/, int /*type*/) {}
