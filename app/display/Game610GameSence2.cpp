#include "app/display/Game610GameSence2.h"

#include "app/shell/GameSetting.h"
#include "stage/action/Action.h"
#include "stage/node/Label.h"
#include "stage/ui/Button.h"

namespace {

// Rows of the option panel that only this screen has (fractions of 480). The top row of the
// scrolling text screen (80 %) stays empty here.
constexpr float kActionRowY = 0.68f;
// One step lower than on the scrolling text screen, where the font size row is at 0.68; here the
// action row takes that place.
constexpr float kFontSizeRowY = 0.56f;

// The saved-text list hands its text back to this screen under this origin.
constexpr int kListOrigin = 2;

}  // namespace

stage::Scene* Game610GameSence2::createScene() { return SceneFrame::createScene<Game610GameSence2>(); }

Game610GameSence2* Game610GameSence2::create() { return SceneFrame::create<Game610GameSence2>(); }

Game610GameSence2::Game610GameSence2()
    : TextScreen({GameSetting::userSelectdFontSizeIndex2, GameSetting::userSelectdFontColorIndex2,
                  GameSetting::userSelectdBgColorIndex2, GameSetting::userInputContentStr2, kListOrigin,
                  BannerEffects::animatedKeys()}) {}

Game610GameSence2::~Game610GameSence2() = default;

bool Game610GameSence2::init() {
    // 1. to 4. The stored choices and text, the tables, the saved-text table, the background.
    if (!beginScreen({{1, 100}, {2, 200}, {3, 300}, {4, 440}})) return false;
    // An action outside 1 to 6, which only a damaged store holds, shows the text still and leaves
    // every action button enabled.
    actionIndex = GameSetting::get(GameSetting::userSelectdFontActionIndex2);

    // 5. The text, wrapped and centred in its box, then its action.
    addText(stage::Label::createWithSystemFont(contentText, SceneFrame::kLabelFont, fontSizeFor(fontSizeIndex),
                                               stage::Size(kTextWidth, kTextHeight), stage::TextHAlignment::CENTER,
                                               stage::TextVAlignment::CENTER),
            kTextScale);
    startAction(actionIndex);

    // 6. The option panel, row by row.
    addOptionPanel();

    // 7. Listeners, the periodic callback, done.
    return SceneFrame::finishInit(this, SceneFrame::kDefaultPeriod);
}

void Game610GameSence2::buildOptionPanel() {
    actionButtons = addOptionRow("game610_title7.png", kActionRowY,
                                 {SceneFrame::getText("game610_action_1"), SceneFrame::getText("game610_action_2"),
                                  SceneFrame::getText("game610_action_3"), SceneFrame::getText("game610_action_4"),
                                  SceneFrame::getText("game610_action_5"), SceneFrame::getText("game610_action_6")},
                                 handler(&Game610GameSence2::onButtonFontActionClicked));
    setButtonFontActionState();

    fontSizeButtons =
        addOptionRow("game610_title2.png", kFontSizeRowY,
                     {SceneFrame::getText("game610_fontsize_1"), SceneFrame::getText("game610_fontsize_2"),
                      SceneFrame::getText("game610_fontsize_3"), SceneFrame::getText("game610_fontsize_4")},
                     handler(&Game610GameSence2::onButtonFontSizeClicked));
    setButtonFontSizeState();

    addColorAndTextRows();

    // The looks: a change applies at once, the text's action goes on.
    effects.addControls(options, nullptr);

    addBottomRow();
}

// ---- Animation ---------------------------------------------------------------------------------

stage::FiniteTimeAction* Game610GameSence2::makeAction(int action, float winHeight, const stage::Vec2& centre) {
    // Builds one cycle without running it. Since the caller repeats it forever, a cycle should end
    // in the state it began in, or the difference would add up from round to round. A null result
    // means that the text stands still.
    switch (action) {
        case kBlink: return stage::Blink::create(kBlinkSeconds, kBlinks);
        case kPulse: {
            stage::ScaleBy* grow = stage::ScaleBy::create(kPulseSeconds, kPulseScale, kPulseScale);
            // The null test has to come before grow->reverse(), which uses the pointer.
            if (grow == nullptr) return nullptr;
            // ScaleBy multiplies the present scale, so growth alone would pile up: with a factor
            // of 2 the text would be 2, 4, then 8 times as large. The reversed half brings it back
            // to its starting scale.
            return stage::Sequence::create({grow, grow->reverse()});
        }
        // The turn is relative, so each round goes on from the angle where the last one ended.
        case kSpin: return stage::RotateBy::create(kSpinSeconds, kSpinDegrees);
        case kHop:
            // The target is the place where the text already stands, so it goes up and comes down
            // on the same spot, once a cycle. The height follows the window: at twice the design
            // height the hop is twice as high.
            return stage::JumpTo::create(kHopSeconds, centre, kHopHeight * winHeight / SceneFrame::kDesignHeight, 1);
        case kFade:
            // Ends with the text faded in again, ready for the next round; a whole cycle lasts
            // twice kFadeSeconds.
            return stage::Sequence::create({stage::FadeOut::create(kFadeSeconds), stage::FadeIn::create(kFadeSeconds)});
        default: return nullptr;  // still
    }
}

void Game610GameSence2::startAction(int action) {
    if (textLabel == nullptr) return;
    textLabel->stopAllActions();
    // Whatever the previous action left (turned, scaled, faded, hidden, off its place) goes.
    textLabel->setOpacity(255);
    textLabel->setVisible(true);
    SceneFrame::place(textLabel, winSize, 0.5f, 0.5f, kTextScale);
    textLabel->setRotation(0.f);
    effects.setRest(textLabel->getPosition(), textLabel->getScaleX(), textLabel->getScaleY());
    refreshLooks();
    stage::FiniteTimeAction* cycle = makeAction(action, winSize.height, textLabel->getPosition());
    if (cycle == nullptr) return;
    if (auto* forever = stage::RepeatForever::create(cycle)) textLabel->runAction(forever);
}

// ---- Selection state ---------------------------------------------------------------------------

void Game610GameSence2::setButtonFontActionState() { showChosenOption(actionButtons, actionIndex); }

// ---- Handlers ----------------------------------------------------------------------------------

void Game610GameSence2::onButtonFontActionClicked(stage::Ref* sender, TouchEventType type) {
    if (!takeOption(sender, type, kActionCount, actionIndex, GameSetting::userSelectdFontActionIndex2)) return;
    setButtonFontActionState();
    startAction(actionIndex);
}

void Game610GameSence2::onButtonFontSizeClicked(stage::Ref* sender, TouchEventType type) {
    if (!takeOption(sender, type, static_cast<int>(fontSizeTable.size()), fontSizeIndex, keys.fontSize)) return;
    setButtonFontSizeState();
    if (textLabel != nullptr) textLabel->setSystemFontSize(fontSizeFor(fontSizeIndex));  // the action goes on
    refreshLooks();
}

void Game610GameSence2::onButtonClicked(stage::Ref* sender, TouchEventType type) {
    if (!options.takesPress(type)) return;
    const int tag = SceneFrame::tagOf(sender);
    if (tag == kSubmitTag) {
        // Typing has already changed the text; nothing is stored.
        SceneFrame::playClick();
        options.hide();
    } else if (tag == kBackTag) {
        keyback();
    }
}

// ---- Edit box ----------------------------------------------------------------------------------

void Game610GameSence2::editBoxTextChanged(stage::ui::EditBox* /*box*/, const std::string& typed) {
    if (submitButton != nullptr) submitButton->setEnabled(!typed.empty());
    if (textLabel != nullptr) textLabel->setString(typed);  // shown at once, stored on return
    refreshLooks();
}

void Game610GameSence2::editBoxReturn(stage::ui::EditBox* box) {
    const std::string typed = box != nullptr ? box->getText() : std::string();
    GameSetting::set(GameSetting::userInputContentStr2, typed);
    contentText = typed;
    if (textLabel != nullptr) textLabel->setString(contentText);
    refreshLooks();
}
