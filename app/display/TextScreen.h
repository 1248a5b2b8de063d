#pragma once
// What the two text screens (the scrolling and the animated text) have in common: the stored
// font size, font colour, background colour and text, the colour table, the background picture,
// the text label with its LED looks, the saved-text database, and the option panel's rows and
// handling that both show the same way: the font and background colour rows, the text row (edit
// box, save, list), the bottom row (back, submit), the back key and the swipe that brings the
// hidden panel back. Each screen keeps what is its own: its other rows, what its text does, what
// submit and typing do, and its stored keys, which it hands in.
#include <map>
#include <string>
#include <vector>

#include "app/display/BannerEffects.h"
#include "app/display/DisplayScreen.h"
#include "app/display/OptionPanel.h"
#include "app/shell/GameSetting.h"
#include "stage/ui/EditBox.h"

class SqliteManager;

namespace stage {
class Label;
namespace ui {
class Button;
}  // namespace ui
}  // namespace stage

class TextScreen : public DisplayScreen, public stage::ui::EditBoxDelegate {
public:
    // The stored keys of one screen and the origin under which the saved-text list hands its text
    // back to it.
    struct Keys {
        GameSetting::IntKey fontSize, fontColor, bgColor;
        GameSetting::StringKey content;
        int listOrigin;
        const BannerEffects::Keys& looks;
    };

    explicit TextScreen(const Keys& screenKeys);
    ~TextScreen() override;

    // A long horizontal swipe brings the hidden panel back, as the back key does.
    bool onTouchBegan(stage::Touch* touch, stage::Event* event) override;
    void onTouchEnded(stage::Touch* touch, stage::Event* event) override;

    // Built again at a new window size: the panel hidden, or the box's unsaved text, kept.
    Carried carryOver() const override { return options.carryOver(editBox); }
    void takeOver(const Carried& carried) override { options.takeOver(carried, editBox); }

    // The LED looks (dot-matrix, glow, mirror, blink).
    BannerEffects& looks() { return effects; }

    // Option button handlers (they act on the ended event, and only while the panel is shown).
    void onButtonFontColorClicked(stage::Ref* sender, TouchEventType type);
    void onButtonBgColorClicked(stage::Ref* sender, TouchEventType type);
    void onButtonTextSaveOrListClicked(stage::Ref* sender, TouchEventType type);
    // Submit (tag 1) and back (tag 2).
    virtual void onButtonClicked(stage::Ref* sender, TouchEventType type) = 0;

    // Selection state of the rows: the chosen font size button is disabled, the others enabled;
    // the colour rows show the chosen colour's "_select" picture.
    void setButtonFontSizeState();
    void setButtonFontColorState();
    void setButtonBgColorState();

    // EditBoxDelegate
    void editBoxEditingDidBegin(stage::ui::EditBox* box) override;

    // Tags.
    static constexpr int kSaveTag = OptionPanel::kSaveTag;
    static constexpr int kListTag = OptionPanel::kListTag;
    static constexpr int kSubmitTag = OptionPanel::kSubmitTag;
    static constexpr int kBackTag = OptionPanel::kBackTag;

    // Edit box settings.
    static constexpr int kEditBoxFontSize = 41;
    static constexpr int kEditBoxMaxLength = 50;

protected:
    // The first steps of init: the stored font size, colours and text (an index outside its table,
    // which only a damaged store holds, counts as its key's default for this visit; the store
    // keeps it until the user chooses again), the tables, the saved-text table and the background
    // picture of the chosen colour. False when the layer cannot be made.
    bool beginScreen(std::map<int, int> fontSizes);
    // The text label, made by the screen: centred, in the chosen colour, on the screen, under the
    // looks (the label may be null).
    void addText(stage::Label* label, float scale);
    // The option panel: the screen's rows (buildOptionPanel), then the looks turn it back when
    // mirrored.
    void addOptionPanel();
    virtual void buildOptionPanel() = 0;

    // A row of text buttons: its title picture, then one button per title at optionX(i), tagged
    // i + 1.
    std::vector<stage::ui::Button*> addOptionRow(const char* titleFile, float fy,
                                                 const std::vector<std::string>& titles,
                                                 const OptionPanel::Handler& handler);
    // The chosen button of a row of text buttons (tagged 1 to its size) is disabled, the others
    // enabled; an index outside the row changes nothing.
    static void showChosenOption(const std::vector<stage::ui::Button*>& buttons, int chosen);
    // A press on a button of a row of `count` options (tags 1 to count): when it counts (the
    // ended event, the panel shown, a tag of the row), the click sound, the tag stored under key
    // and taken as `index`, and true; otherwise nothing and false.
    bool takeOption(stage::Ref* sender, TouchEventType type, int count, int& index, const GameSetting::IntKey& key);

    // The rows both screens show in the same place: the font colour and background colour rows
    // and the text row. Then the bottom row, last on the panel.
    void addColorAndTextRows();
    void addBottomRow();

    // A handler of this screen as a button listener.
    template <typename Screen>
    OptionPanel::Handler handler(void (Screen::*method)(stage::Ref*, TouchEventType)) {
        auto* self = static_cast<Screen*>(this);
        return [self, method](stage::Ref* sender, TouchEventType type) { (self->*method)(sender, type); };
    }

    // The font size of an index; an index the table lacks gets the default index's size.
    float fontSizeFor(int index) const;
    // The looks after the text, its size or a colour changed.
    void refreshLooks();
    // The edit box's text (empty without a box).
    std::string typedText() const;

    const Keys keys;
    stage::Label* textLabel = nullptr;
    int fontSizeIndex = 2;
    int fontColorIndex = 1;
    int bgColorIndex = 9;
    std::string contentText;
    std::map<int, int> fontSizeTable;
    std::vector<stage::ui::Button*> fontSizeButtons;
    std::map<int, stage::ui::Button*> fontColorButtons;
    std::map<int, stage::ui::Button*> bgColorButtons;
    stage::ui::EditBox* editBox = nullptr;
    int editBoxFontSize = kEditBoxFontSize;
    int editBoxMaxLength = kEditBoxMaxLength;
    stage::ui::Button* saveButton = nullptr;
    stage::ui::Button* listButton = nullptr;
    stage::ui::Button* submitButton = nullptr;
    SqliteManager* database = nullptr;
    float touchStartX = 0.f;
    float touchEndX = 0.f;
    BannerEffects effects;

private:
    void applyTextColor();
    // A press on a colour button (OptionPanel::chooseColor) that changes the colour `index` of a
    // row: the row shows it; true. False when nothing changed.
    bool takeColor(stage::Ref* sender, TouchEventType type, int& index, const GameSetting::IntKey& key,
                   const std::map<int, stage::ui::Button*>& buttons);
};
