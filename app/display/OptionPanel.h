#pragma once
// The option panel of the display screens and what comes with it.
//
// - The colour table: the ten colours of the display modes (colour index 1 to 10), with the
//   pictures that go with an index: the full-screen background "game610_bg%d.png" and the colour
//   button "game610_btn_color%d.png" (plain) / "game610_btn_color%d_select.png" (chosen).
// - The panel: an 800 x 480 layout widget centred over a display screen, without a background of
//   its own (the screen's background and text stay visible behind the controls), and the rows the
//   screens build on it: row titles, text buttons, colour rows, the text row (edit box, save,
//   list) and the bottom row (back, submit).
// - The handling the two text screens share: a colour choice (the chosen colour again is
//   refused), saving the edit box's text and opening the saved-text list, the back key, and the
//   swipe that brings the hidden panel back.
//
// A display screen owns one OptionPanel (a plain object, not a node); the layout it builds belongs
// to the screen's node tree, and the buttons it makes call the handlers the screen hands in, so
// each screen keeps its own handlers, members and stored keys. Main thread only.
#include <functional>
#include <map>
#include <string>

#include "app/shell/GameSetting.h"
#include "app/shell/SceneFrame.h"
#include "stage/base/Types.h"
#include "stage/ui/EditBox.h"
#include "stage/ui/Widget.h"

class SqliteManager;

namespace stage {
class Node;
namespace ui {
class Button;
class Layout;
}  // namespace ui
}  // namespace stage

class OptionPanel {
public:
    using TouchEventType = stage::ui::Widget::TouchEventType;
    using Handler = std::function<void(stage::Ref*, TouchEventType)>;

    // ---- Colour table and pictures ----------------------------------------------------------

    // Colour index (1 to 10) to RGB.
    static const std::map<int, stage::Color3B>& colorTable();
    static bool isColorIndex(int index) { return colorTable().count(index) != 0; }
    static std::string backgroundFile(int index);
    static std::string colorButtonFile(int index, bool chosen);

    // ---- Layout (fractions of the 800 x 480 panel) -------------------------------------------

    // Rows shared by the text screens.
    static constexpr float kFontColorRowY = 0.44f;
    static constexpr float kBgColorRowY = 0.32f;
    static constexpr float kTextRowY = 0.20f;
    static constexpr float kBottomRowY = 0.08f;
    // Row titles sit in this column; option columns are 13 % apart from 22 %.
    static constexpr float kTitleX = 0.09f;
    static float optionX(int column) { return (13.f * static_cast<float>(column) + 22.f) / 100.f; }  // column from 0
    // Colour i of a colour row sits at (5 i + 14) %.
    static float colorRowX(int index) { return (5.f * static_cast<float>(index) + 14.f) / 100.f; }

    // Tags of the text row and the bottom row.
    static constexpr int kSaveTag = 1;
    static constexpr int kListTag = 2;
    static constexpr int kSubmitTag = 1;
    static constexpr int kBackTag = 2;
    // The save button's scheduled callback while a save waits for the database.
    static constexpr const char* kSaveRetryKey = "save-retry";

    // ---- Building ------------------------------------------------------------------------------

    // Makes the panel on the screen: 800 x 480, centred, scaled onto the window, visible. Returns
    // it (null when it cannot be made; every add below then makes nothing).
    stage::ui::Layout* build(stage::Node* screen, const stage::Size& winSize);
    stage::ui::Layout* layout() const { return layout_; }

    // A row title: the picture at (kTitleX, fy), scale 0.35.
    void addTitle(const char* file, float fy);
    // A text button: "game610_btn_bg.png" normal, "game610_btn_bg_select.png" pressed, no
    // disabled picture, scale 0.5 by 0.6, the title in size 25.
    stage::ui::Button* addTextButton(const std::string& title, int tag, float fx, float fy, Handler handler);
    // A small text button of the looks controls: "game610_btn_fx.png" normal,
    // "game610_btn_fx_select.png" pressed, scale 0.5 by 0.6, the title in size 25.
    stage::ui::Button* addSmallButton(const std::string& title, int tag, float fx, float fy, Handler handler);
    // A text button that switches something on and off shows "game610_btn_bg_on.png" while on.
    static void showToggle(stage::ui::Button* button, bool on);
    // A button of one picture (no pressed or disabled picture).
    stage::ui::Button* addPictureButton(const std::string& file, int tag, float fx, float fy, float scale,
                                        Handler handler);
    // Colour button `index` (its plain picture, tag = index).
    stage::ui::Button* addColorButton(int index, float fx, float fy, float scale, Handler handler);
    // A colour row at height fy: one button per colour of the table at colorRowX(i), scale 0.4,
    // entered in `buttons` under its index.
    void addColorRow(float fy, const Handler& handler, std::map<int, stage::ui::Button*>& buttons);
    // Colour rows: button i shows its chosen picture when i is `chosen`, its plain one otherwise.
    // Buttons are never disabled.
    static void showChosenColor(const std::map<int, stage::ui::Button*>& buttons, int chosen);

    // The text row's edit box: 598 x 60 on "game610_editbox.png" at (43 %, 20 %), scale 0.7;
    // "Marker Felt" at fontSize in black, placeholder "please_input" in grey at fontSize, at most
    // maxLength characters, single line, the delegate, the initial text.
    stage::ui::EditBox* addEditBox(stage::ui::EditBoxDelegate* delegate, const std::string& text, int fontSize,
                                   int maxLength);
    // The save (77 %) and list (90 %) text buttons of the text row.
    stage::ui::Button* addSaveButton(Handler handler);
    stage::ui::Button* addListButton(Handler handler);
    // The bottom row: back "game610_button_back.png" at (30 %, 8 %) and submit
    // "game610_button_submit.png" at (70 %, 8 %), scale 0.5.
    stage::ui::Button* addBackButton(Handler handler);
    stage::ui::Button* addSubmitButton(Handler handler);

    // ---- Handling ------------------------------------------------------------------------------

    bool shown() const;
    void show();
    void hide();
    // Whether an option button acts on this event: the ended event, while the panel is shown.
    bool takesPress(TouchEventType type) const;

    // A press on a colour button of a text screen whose colour is now `current`. A colour of the
    // table other than `current`: click sound, the tag is stored under key and returned. The chosen
    // colour again: the wrong sound, 0. A tag outside the table: nothing, 0.
    static int chooseColor(stage::Ref* sender, int current, const GameSetting::IntKey& key);

    // The saved-text database of a screen: a new manager whose table has been made, if the
    // database opens (creating it again when it exists fails harmlessly).
    static SqliteManager* openTextDatabase();
    // Save (kSaveTag): click sound; the text is stored under key and inserted as a new saved text;
    // the saved-text list of origin listFrom opens after a fade of 1.0 s. While another program
    // holds the database the insert is tried again on the following frames (DatabaseRetry), the
    // screen going on meanwhile, and a second press waits for the first. When the database does
    // not open or the insert fails, the screen stays as it is (the text still in its box) and
    // shows the notice "game610_save_failed" for a moment. List (kListTag): click sound; the list
    // opens after a fade of 0.5 s. Other tags: nothing.
    static void saveOrList(stage::Ref* sender, const std::string& text, const GameSetting::StringKey& key,
                           SqliteManager* database, int listFrom);

    // The back key of a display screen: click sound; with the panel shown, the mode list opens at
    // the stored item after a fade of 1.0 s; with the panel hidden, the panel is shown.
    void back();
    // Whether a touch from startX to endX (scene coordinates) is the swipe that brings the hidden
    // panel back: the panel is hidden and the touch moved more than 90 * W / 800 across.
    bool isSwipe(float startX, float endX) const;

    // What a display screen hands to a fresh copy of itself (ScreenLayer::carryOver): "panel"
    // "hidden" when the panel is hidden; while it shows, the box's text as "typed" (null box:
    // none) and "editing" when the box is being edited. Nothing is stored.
    ScreenLayer::Carried carryOver(const stage::ui::EditBox* box) const;
    // The fresh screen takes it over: the panel hidden, or the text back in the box as typed
    // (its delegate told of the change, as typing tells it; stored only when the user submits or
    // saves it) and the box editing again.
    void takeOver(const ScreenLayer::Carried& carried, stage::ui::EditBox* box);

private:
    static void showNotSaved(stage::Ref* sender);
    // A titled button of two pictures (normal, pressed), scale 0.5 by 0.6, the title in size 25.
    stage::ui::Button* addTitled(const char* normal, const char* pressed, const std::string& title, int tag, float fx,
                                 float fy, Handler handler);
    stage::ui::Button* attach(stage::ui::Button* button, int tag, float fx, float fy, float scaleX, float scaleY,
                              Handler handler);

    stage::ui::Layout* layout_ = nullptr;
    stage::Size winSize_;
};
