/*
 * Builds the controls that lie over a display screen and carries out the presses, swipes and state
 * hand-over that go with them. build() has to come first: it sets the layout and window size that
 * the rest works from, and while there is no layout the adding methods do nothing. Buttons pass
 * through attach(), which gives each its tag, place and handler; the screen's handlers then call
 * back into chooseColor(), saveOrList() or back(), where the sender's tag tells which button was
 * pressed. Whether the layout is visible is the only shown or hidden state, and back(), isSwipe()
 * and carryOver() branch on it.
 */
#include "app/display/OptionPanel.h"

#include <cmath>

#include "app/display/GateSence.h"
#include "stage/director/Director.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "app/texts/Game610TopicListSence.h"
#include "app/texts/DatabaseRetry.h"
#include "app/texts/SqliteManager.h"
#include "app/util/StringUtil.h"

namespace {

constexpr float kTitleScale = 0.35f;
constexpr float kColorRowScale = 0.4f;
constexpr float kTextButtonScaleX = 0.5f;
constexpr float kTextButtonScaleY = 0.6f;
constexpr float kTextButtonTitleSize = 25.f;
constexpr float kBottomButtonScale = 0.5f;
constexpr float kEditBoxScale = 0.7f;
// The X values are fractions of the panel's width: 0.43 of 800 is 344 design units.
constexpr float kEditBoxX = 0.43f;
constexpr float kSaveX = 0.77f;
constexpr float kListX = 0.90f;
constexpr float kBackX = 0.30f;
constexpr float kSubmitX = 0.70f;

// A swipe this long (design units, times W / 800) brings the hidden panel back.
constexpr float kSwipeDistance = 90.f;

}  // namespace

// Built at the first call and shared from then on, so callers may keep the reference. The map is
// ordered by index, which makes addColorRow() create its buttons from left to right. Keys have to
// stay consecutive from 1, because showChosenColor() counts from 1 to the table's size, and 0 has
// to stay free, because chooseColor() returns it for "no change".
const std::map<int, stage::Color3B>& OptionPanel::colorTable() {
    static const std::map<int, stage::Color3B> table = {
        {1, stage::Color3B(255, 0, 0)},      {2, stage::Color3B(12, 254, 1)},  {3, stage::Color3B(245, 254, 1)},
        {4, stage::Color3B(1, 144, 254)},    {5, stage::Color3B(1, 251, 254)}, {6, stage::Color3B(197, 1, 254)},
        {7, stage::Color3B(254, 179, 1)},    {8, stage::Color3B(254, 1, 150)}, {9, stage::Color3B(0, 0, 0)},
        {10, stage::Color3B(255, 255, 255)},
    };
    return table;
}

std::string OptionPanel::backgroundFile(int index) { return "game610_bg" + int2str(index) + ".png"; }

// Index 3 gives "game610_btn_color3_select.png" when chosen and "game610_btn_color3.png"
// otherwise.
std::string OptionPanel::colorButtonFile(int index, bool chosen) {
    return "game610_btn_color" + int2str(index) + (chosen ? "_select.png" : ".png");
}

// ---- Building ------------------------------------------------------------------------------------

stage::ui::Layout* OptionPanel::build(stage::Node* screen, const stage::Size& winSize) {
    // Kept for isSwipe(), which scales its distance by the window's width.
    winSize_ = winSize;
    // The node tree owns the layout, so this pointer is good only as long as the screen's nodes
    // live.
    layout_ = SceneFrame::addPanel(screen, winSize);
    return layout_;
}

void OptionPanel::addTitle(const char* file, float fy) {
    if (layout_ == nullptr) return;
    stage::Sprite* title = stage::Sprite::create(file);
    if (title == nullptr) return;
    SceneFrame::placeInPanel(title, kTitleX, fy, kTitleScale);
    layout_->addChild(title);
}

// The common last step for every button. The handler is moved along the chain of add methods and
// ends up in the button's listener. Null means that nothing was added to the panel, so callers
// have to check before they use the result.
stage::ui::Button* OptionPanel::attach(stage::ui::Button* button, int tag, float fx, float fy, float scaleX,
                                       float scaleY, Handler handler) {
    if (button == nullptr || layout_ == nullptr) return nullptr;
    button->setTag(tag);
    SceneFrame::placeInPanel(button, fx, fy, scaleX, scaleY);
    button->addTouchEventListener(std::move(handler));
    layout_->addChild(button);
    return button;
}

stage::ui::Button* OptionPanel::addTitled(const char* normal, const char* pressed, const std::string& title, int tag,
                                          float fx, float fy, Handler handler) {
    // Checked before the button is created, so that none is made without a panel to hold it.
    if (layout_ == nullptr) return nullptr;
    stage::ui::Button* button = stage::ui::Button::create(normal, pressed);
    if (button == nullptr) return nullptr;
    button->setTitleText(title);
    button->setTitleFontSize(kTextButtonTitleSize);
    return attach(button, tag, fx, fy, kTextButtonScaleX, kTextButtonScaleY, std::move(handler));
}

stage::ui::Button* OptionPanel::addTextButton(const std::string& title, int tag, float fx, float fy, Handler handler) {
    return addTitled("game610_btn_bg.png", "game610_btn_bg_select.png", title, tag, fx, fy, std::move(handler));
}

stage::ui::Button* OptionPanel::addSmallButton(const std::string& title, int tag, float fx, float fy, Handler handler) {
    return addTitled("game610_btn_fx.png", "game610_btn_fx_select.png", title, tag, fx, fy, std::move(handler));
}

// Only the normal picture is swapped; the pressed one stays. Off puts back the picture that
// addTextButton() uses, so this suits those buttons and not the ones from addSmallButton(), whose
// normal picture is another.
void OptionPanel::showToggle(stage::ui::Button* button, bool on) {
    if (button != nullptr) button->loadTextureNormal(on ? "game610_btn_bg_on.png" : "game610_btn_bg.png");
}

stage::ui::Button* OptionPanel::addPictureButton(const std::string& file, int tag, float fx, float fy, float scale,
                                                 Handler handler) {
    if (layout_ == nullptr) return nullptr;
    return attach(stage::ui::Button::create(file), tag, fx, fy, scale, scale, std::move(handler));
}

stage::ui::Button* OptionPanel::addColorButton(int index, float fx, float fy, float scale, Handler handler) {
    // The tag is the colour index itself, which chooseColor() reads back from the sender.
    return addPictureButton(colorButtonFile(index, false), index, fx, fy, scale, std::move(handler));
}

void OptionPanel::addColorRow(float fy, const Handler& handler, std::map<int, stage::ui::Button*>& buttons) {
    for (const auto& entry : colorTable()) {
        // The handler is copied for each button. Index 1 lands at 19 % of the width and index 10
        // at 64 %.
        stage::ui::Button* button = addColorButton(entry.first, colorRowX(entry.first), fy, kColorRowScale, handler);
        // An index already in the map keeps its old button, so a row that is built anew needs an
        // emptied map.
        if (button != nullptr) buttons.emplace(entry.first, button);
    }
}

void OptionPanel::showChosenColor(const std::map<int, stage::ui::Button*>& buttons, int chosen) {
    // Goes over every index and not just the chosen one, so the button chosen before gets its
    // plain picture back. Indexes without a button are skipped.
    for (int i = 1; i <= static_cast<int>(colorTable().size()); ++i) {
        auto it = buttons.find(i);
        if (it != buttons.end() && it->second != nullptr)
            it->second->loadTextureNormal(colorButtonFile(i, i == chosen));
    }
}

stage::ui::EditBox* OptionPanel::addEditBox(stage::ui::EditBoxDelegate* delegate, const std::string& text, int fontSize,
                                            int maxLength) {
    if (layout_ == nullptr) return nullptr;
    stage::ui::EditBox* box =
        SceneFrame::makeEditBox(stage::Size(598.f, 60.f), "game610_editbox.png", fontSize,
                                SceneFrame::getText("please_input"), fontSize, maxLength, true, delegate);
    if (box == nullptr) return nullptr;
    box->setText(text);
    SceneFrame::placeInPanel(box, kEditBoxX, kTextRowY, kEditBoxScale);
    layout_->addChild(box);
    return box;
}

stage::ui::Button* OptionPanel::addSaveButton(Handler handler) {
    // Save shares tag 1 with submit, and list shares tag 2 with back, so the text row and the
    // bottom row need separate handlers.
    return addTextButton(SceneFrame::getText("game610_save_text"), kSaveTag, kSaveX, kTextRowY, std::move(handler));
}

stage::ui::Button* OptionPanel::addListButton(Handler handler) {
    return addTextButton(SceneFrame::getText("game610_text_list"), kListTag, kListX, kTextRowY, std::move(handler));
}

stage::ui::Button* OptionPanel::addBackButton(Handler handler) {
    return addPictureButton("game610_button_back.png", kBackTag, kBackX, kBottomRowY, kBottomButtonScale,
                            std::move(handler));
}

stage::ui::Button* OptionPanel::addSubmitButton(Handler handler) {
    return addPictureButton("game610_button_submit.png", kSubmitTag, kSubmitX, kBottomRowY, kBottomButtonScale,
                            std::move(handler));
}

// ---- Handling ------------------------------------------------------------------------------------

bool OptionPanel::shown() const { return layout_ != nullptr && layout_->isVisible(); }

void OptionPanel::show() {
    if (layout_ != nullptr) layout_->setVisible(true);
}

void OptionPanel::hide() {
    if (layout_ != nullptr) layout_->setVisible(false);
}

bool OptionPanel::takesPress(TouchEventType type) const { return SceneFrame::isButtonEnded(type) && shown(); }

// Returns the new index only when the colour really changes, so a caller can take any nonzero
// result as the signal to redraw. The tag is checked against the table before anything is stored.
int OptionPanel::chooseColor(stage::Ref* sender, int current, const GameSetting::IntKey& key) {
    const int tag = SceneFrame::tagOf(sender);
    if (!isColorIndex(tag)) return 0;
    if (tag == current) {
        SceneFrame::playWrong();
        return 0;
    }
    SceneFrame::playClick();
    GameSetting::set(key, tag);
    return tag;
}

// The caller receives the manager and owns it. It is returned even when the database did not open,
// so a result that is not null does not mean that the table exists.
SqliteManager* OptionPanel::openTextDatabase() {
    auto* database = new SqliteManager();
    if (database->openOrCreateSqliteDatebase()) {
        database->createTable_topic_game610();
        database->closeDataBase();
    }
    return database;
}

// For a save, `database` must not be null and has to outlive the wait, since the insert may run on
// a later frame.
void OptionPanel::saveOrList(stage::Ref* sender, const std::string& text, const GameSetting::StringKey& key,
                             SqliteManager* database, int listFrom) {
    const int tag = SceneFrame::tagOf(sender);
    if (tag == kSaveTag) {
        auto* button = dynamic_cast<stage::Node*>(sender);
        // A save that waits for the database already takes this text's place.
        if (DatabaseRetry::waiting(button, kSaveRetryKey)) return;
        SceneFrame::playClick();
        // Stored before the insert is tried, so the setting keeps the text even when the insert
        // fails.
        GameSetting::set(key, text);
        // The text is captured by value because the caller's string may be gone when a later
        // attempt runs.
        DatabaseRetry::run(
            button, *database, kSaveRetryKey,
            [text](SqliteManager& db) {
                // The screen made the table when it opened; a file that was locked then has none yet.
                db.createTable_topic_game610();
                return DatabaseRetry::resultOf(db, db.insertTable_topic_game610(text));
            },
            [sender, listFrom](bool saved) {
                if (!saved) {
                    // The list would not show the text: the user stays here with it still in the box.
                    showNotSaved(sender);
                    return;
                }
                SceneFrame::replaceScene(Game610TopicListSence::createScene(listFrom), SceneFrame::Transition::Fade);
            });
    } else if (tag == kListTag) {
        SceneFrame::playClick();
        SceneFrame::replaceScene(Game610TopicListSence::createScene(listFrom), SceneFrame::Transition::FadeShort);
    }
}

// Being static, this has no layout_ or winSize_ to use: it climbs from the button to the screen
// and asks the director for the window size. That relies on the button being a direct child of the
// panel, as attach() makes it.
void OptionPanel::showNotSaved(stage::Ref* sender) {
    // The save button sits on the panel, and the panel on the screen.
    auto* button = dynamic_cast<stage::Node*>(sender);
    stage::Node* panel = button != nullptr ? button->getParent() : nullptr;
    stage::Node* screen = panel != nullptr ? panel->getParent() : nullptr;
    // Over the size and speed rows, clear of the text row and of the banner's middle.
    SceneFrame::showNotice(screen, stage::Director::instance().getWinSize(), SceneFrame::getText("game610_save_failed"),
                           0.62f);
}

void OptionPanel::back() {
    SceneFrame::playClick();
    if (shown()) {
        const int item = GameSetting::get(GameSetting::savedItemNo);
        SceneFrame::replaceScene(GateSence::createScene(item, true), SceneFrame::Transition::Fade);
    } else {
        show();
    }
}

// A hidden panel carries nothing but that fact: text in the box is then left out. "editing" is
// present only while the box is being edited, and takeOver() looks for the key, not its value.
ScreenLayer::Carried OptionPanel::carryOver(const stage::ui::EditBox* box) const {
    ScreenLayer::Carried out;
    if (!shown()) {
        out["panel"] = "hidden";
    } else if (box != nullptr) {
        out["typed"] = box->getText();
        if (box->isEditing()) out["editing"] = "1";
    }
    return out;
}

void OptionPanel::takeOver(const ScreenLayer::Carried& carried, stage::ui::EditBox* box) {
    if (auto it = carried.find("panel"); it != carried.end() && it->second == "hidden") {
        hide();
        return;
    }
    if (box == nullptr) return;
    // Equal text is skipped, so the delegate hears only of a real change.
    if (auto it = carried.find("typed"); it != carried.end() && it->second != box->getText()) {
        box->setText(it->second);
        if (stage::ui::EditBoxDelegate* d = box->getDelegate()) d->editBoxTextChanged(box, box->getText());
    }
    // Comes after the text is restored, so editing resumes on the carried text.
    if (carried.count("editing") != 0) box->openKeyboard();
}

bool OptionPanel::isSwipe(float startX, float endX) const {
    if (layout_ == nullptr || layout_->isVisible()) return false;
    // Either direction counts, and the distance must be exceeded, not just met. On a window 1600
    // wide the factor is 2, so a move of 180 is not yet a swipe.
    return std::fabs(endX - startX) > kSwipeDistance * SceneFrame::scaleX(winSize_);
}
