/*
 * Turns stored indices into a background, a coloured label and option rows, and turns presses on
 * those rows back into indices. beginScreen has to succeed first, because addText and the row
 * builders read the window size, tables, indices and text it loads. A press then goes through
 * takeOption or takeColor, which write the choice into the index member passed by reference, and
 * the colour handlers repaint from that member. The looks are refreshed last, since they read the
 * colour from the label itself.
 */
#include "app/display/TextScreen.h"

#include "stage/node/Label.h"
#include "stage/node/Sprite.h"
#include "stage/ui/Button.h"
#include "stage/ui/Layout.h"
#include "app/texts/SqliteManager.h"

TextScreen::TextScreen(const Keys& screenKeys) : keys(screenKeys) {}

// This object owns the database that beginScreen opens. If beginScreen returned early the pointer
// is still null, and deleting null does nothing. SqliteManager is only forward declared in the
// header, so its include here is what lets delete run the destructor.
TextScreen::~TextScreen() { delete database; }

bool TextScreen::beginScreen(std::map<int, int> fontSizes) {
    if (!SceneFrame::beginInit(this, winSize, texts)) return false;

    fontSizeIndex = GameSetting::get(keys.fontSize);
    fontColorIndex = GameSetting::get(keys.fontColor);
    bgColorIndex = GameSetting::get(keys.bgColor);
    contentText = GameSetting::get(keys.content);

    colorTable = OptionPanel::colorTable();
    // The parameter is moved from here, so the check on the next line has to look in the member
    // table. With sizes for 1 to 4, a stored 7 is replaced by the key's fallback.
    fontSizeTable = std::move(fontSizes);
    if (fontSizeTable.count(fontSizeIndex) == 0) fontSizeIndex = keys.fontSize.fallback;
    if (!OptionPanel::isColorIndex(fontColorIndex)) fontColorIndex = keys.fontColor.fallback;
    if (!OptionPanel::isColorIndex(bgColorIndex)) bgColorIndex = keys.bgColor.fallback;

    database = OptionPanel::openTextDatabase();

    // The picture is looked up by bgColorIndex, so this has to come after the range check above.
    background = SceneFrame::addBackground(this, winSize, OptionPanel::backgroundFile(bgColorIndex));
    effects.build(this, winSize, keys.looks);
    return true;
}

// Call after beginScreen, which sets winSize, the colour index and the background used here. The
// member is set before applyTextColor because that method works on textLabel, not on the argument.
// The looks are attached even when the label is null.
void TextScreen::addText(stage::Label* label, float scale) {
    textLabel = label;
    if (textLabel != nullptr) {
        textLabel->setAnchorPoint(stage::Vec2(0.5f, 0.5f));
        SceneFrame::place(textLabel, winSize, 0.5f, 0.5f, scale);
        applyTextColor();
        addChild(textLabel, 0);
    }
    effects.attach(background, textLabel);
}

void TextScreen::addOptionPanel() {
    // The member is set before buildOptionPanel runs. That method is virtual and pure here, so
    // this must not be reached from the constructor. Without a panel no rows are built, but
    // attachPanel is still told.
    optionPanel = options.build(this, winSize);
    if (optionPanel != nullptr) buildOptionPanel();
    effects.attachPanel(optionPanel);
}

std::vector<stage::ui::Button*> TextScreen::addOptionRow(const char* titleFile, float fy,
                                                         const std::vector<std::string>& titles,
                                                         const OptionPanel::Handler& handler) {
    options.addTitle(titleFile, fy);
    std::vector<stage::ui::Button*> buttons;
    for (size_t i = 0; i < titles.size(); ++i) {
        const int column = static_cast<int>(i);
        // The tag is the position plus one, so three titles get tags 1, 2 and 3 at optionX(0) to
        // optionX(2). A null button is kept in the vector too, so that position and tag stay in
        // step for showChosenOption.
        buttons.push_back(options.addTextButton(titles[i], column + 1, OptionPanel::optionX(column), fy, handler));
    }
    return buttons;
}

void TextScreen::showChosenOption(const std::vector<stage::ui::Button*>& buttons, int chosen) {
    // An empty row also ends here, as no index lies between 1 and 0. With three buttons and chosen
    // 2, the second is disabled and the first and third are enabled.
    if (chosen < 1 || chosen > static_cast<int>(buttons.size())) return;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] != nullptr) buttons[i]->setEnabled(static_cast<int>(i) + 1 != chosen);
    }
}

bool TextScreen::takeOption(stage::Ref* sender, TouchEventType type, int count, int& index,
                            const GameSetting::IntKey& key) {
    if (!options.takesPress(type)) return false;
    const int tag = SceneFrame::tagOf(sender);
    // The tag is checked before the click and the store, so a sender from outside the row leaves
    // no trace. The caller redraws the row itself, for example with setButtonFontSizeState.
    if (tag < 1 || tag > count) return false;
    SceneFrame::playClick();
    GameSetting::set(key, tag);
    index = tag;
    return true;
}

bool TextScreen::takeColor(stage::Ref* sender, TouchEventType type, int& index, const GameSetting::IntKey& key,
                           const std::map<int, stage::ui::Button*>& buttons) {
    if (!options.takesPress(type)) return false;
    const int chosen = OptionPanel::chooseColor(sender, index, key);
    // Zero stands for "nothing changed", so no colour may use index 0. The new index is assigned
    // before the row is redrawn from it.
    if (chosen == 0) return false;
    index = chosen;
    OptionPanel::showChosenColor(buttons, index);
    return true;
}

void TextScreen::addColorAndTextRows() {
    options.addTitle("game610_title4.png", OptionPanel::kFontColorRowY);
    options.addColorRow(OptionPanel::kFontColorRowY, handler(&TextScreen::onButtonFontColorClicked), fontColorButtons);
    // The row state can be set only after addColorRow has filled the button map.
    setButtonFontColorState();

    options.addTitle("game610_title5.png", OptionPanel::kBgColorRowY);
    options.addColorRow(OptionPanel::kBgColorRowY, handler(&TextScreen::onButtonBgColorClicked), bgColorButtons);
    setButtonBgColorState();

    options.addTitle("game610_title6.png", OptionPanel::kTextRowY);
    // The box starts with the text beginScreen loaded. The size and length are members, so a
    // screen that wants other values has to set them before this call.
    editBox = options.addEditBox(this, contentText, editBoxFontSize, editBoxMaxLength);
    saveButton = options.addSaveButton(handler(&TextScreen::onButtonTextSaveOrListClicked));
    listButton = options.addListButton(handler(&TextScreen::onButtonTextSaveOrListClicked));
}

void TextScreen::addBottomRow() {
    options.addBackButton(handler(&TextScreen::onButtonClicked));
    // onButtonClicked is virtual, and a call through a member pointer still dispatches virtually,
    // so the press reaches the derived screen's version.
    submitButton = options.addSubmitButton(handler(&TextScreen::onButtonClicked));
}

float TextScreen::fontSizeFor(int index) const {
    auto it = fontSizeTable.find(index);
    // With sizes {1: 40, 2: 60} and fallback 2, index 5 gives 60. If the fallback is missing as
    // well, the result is 0.
    if (it == fontSizeTable.end()) it = fontSizeTable.find(keys.fontSize.fallback);
    return it != fontSizeTable.end() ? static_cast<float>(it->second) : 0.f;
}

void TextScreen::applyTextColor() {
    if (textLabel == nullptr) return;
    auto it = colorTable.find(fontColorIndex);
    // An index the table lacks leaves the label in the colour it already has.
    if (it != colorTable.end()) textLabel->setColor(it->second);
}

void TextScreen::refreshLooks() {
    if (textLabel == nullptr) return;
    auto bg = colorTable.find(bgColorIndex);
    // The text colour comes from the label, not from fontColorIndex, so applyTextColor has to run
    // before this. A background index without a table entry counts as black.
    effects.refresh(textLabel->getColor(), bg != colorTable.end() ? bg->second : stage::Color3B::BLACK);
}

std::string TextScreen::typedText() const { return editBox != nullptr ? editBox->getText() : std::string(); }

// ---- Selection state ---------------------------------------------------------------------------

void TextScreen::setButtonFontSizeState() { showChosenOption(fontSizeButtons, fontSizeIndex); }

void TextScreen::setButtonFontColorState() { OptionPanel::showChosenColor(fontColorButtons, fontColorIndex); }

void TextScreen::setButtonBgColorState() { OptionPanel::showChosenColor(bgColorButtons, bgColorIndex); }

// ---- Handlers ----------------------------------------------------------------------------------

void TextScreen::onButtonFontColorClicked(stage::Ref* sender, TouchEventType type) {
    if (!takeColor(sender, type, fontColorIndex, keys.fontColor, fontColorButtons)) return;
    applyTextColor();  // what the text does goes on where it is
    refreshLooks();
}

void TextScreen::onButtonBgColorClicked(stage::Ref* sender, TouchEventType type) {
    if (!takeColor(sender, type, bgColorIndex, keys.bgColor, bgColorButtons)) return;
    // takeColor has already updated bgColorIndex, so this loads the new picture.
    if (background != nullptr) background->setTexture(OptionPanel::backgroundFile(bgColorIndex));
    refreshLooks();
}

void TextScreen::onButtonTextSaveOrListClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    // The text is read from the box at the moment of the press, not from contentText, which holds
    // what was loaded at the start. Save and list share this handler, and the sender tells them
    // apart.
    OptionPanel::saveOrList(sender, typedText(), keys.content, database, keys.listOrigin);
}

// ---- Edit box ----------------------------------------------------------------------------------

void TextScreen::editBoxEditingDidBegin(stage::ui::EditBox* box) {
    if (box != nullptr) box->setFontSize(editBoxFontSize);
}

// ---- Back and touches --------------------------------------------------------------------------

bool TextScreen::onTouchBegan(stage::Touch* touch, stage::Event* /*event*/) {
    // Only x is kept, because the swipe test compares nothing but the two horizontal positions.
    touchStartX = SceneFrame::touchPoint(touch).x;
    return true;
}

void TextScreen::onTouchEnded(stage::Touch* touch, stage::Event* /*event*/) {
    touchEndX = SceneFrame::touchPoint(touch).x;
    if (options.isSwipe(touchStartX, touchEndX)) keyback();
}
