#pragma once
// The frame every screen of the app is built on. A screen is a layer class named with the suffix
// "Sence"; what all of them share lives here, so that a screen's own source holds only its content,
// its handlers and its keyback().
//
// A screen class looks like this:
//
//   class GateSence : public ScreenLayer {
//   public:
//       static stage::Scene* createScene() { return SceneFrame::createScene<GateSence>(); }
//       static GateSence* create() { return SceneFrame::create<GateSence>(); }
//       bool init() override;
//       void keyback() override;              // the back key (code 6) and back buttons
//       void update(float dt) override;       // optional: the periodic callback (empty by default)
//       // optional, public, each with `override` (ScreenLayer has the defaults):
//       //   bool onTouchBegan(stage::Touch*, stage::Event*);      default: claims the touch
//       //   void onTouchMoved(stage::Touch*, stage::Event*);      default: nothing
//       //   void onTouchEnded(stage::Touch*, stage::Event*);      default: nothing
//       //   void onTouchCancelled(stage::Touch*, stage::Event*);  default: nothing
//       //   void onKeyReleased(stage::KeyCode, stage::Event*);    default: keyback() on the back key
//   private:
//       stage::Size winSize;
//       stage::TextTable* texts = nullptr;
//   };
//
//   bool GateSence::init() {
//       if (!SceneFrame::beginInit(this, winSize, texts)) return false;   // steps 1 to 4
//       ... the screen's content ...                                       // step 5
//       return SceneFrame::finishInit(this, SceneFrame::kModeListPeriod);  // steps 6 to 8
//   }
//
// A createScene that takes arguments stores them in the class's own statics first and then calls
// SceneFrame::createScene<T>().
//
// Layout: every screen lays itself out in an 800 x 480 design space mapped onto the window W x H:
// positions are fractions of W and H (0.93f means 93 %), scales are W / 800 by H / 480 times the
// screen's own factor. A panel is an 800 x 480 layout widget scaled onto the window, so its
// children are placed at fractions of 800 x 480 and carry only their own factor.
//
// Main thread only, like everything in the app.
#include <concepts>
#include <string>

#include "stage/base/RefPtr.h"
#include "stage/base/Types.h"
#include "stage/director/Director.h"
#include "stage/input/EventListener.h"
#include "stage/input/Touch.h"
#include "stage/node/Scene.h"
#include "stage/platform/storage/TextTable.h"
#include "app/shell/ScreenLayer.h"

namespace stage {
class Sprite;
namespace ui {
class EditBox;
class EditBoxDelegate;
class Layout;
class ListView;
}  // namespace ui
}  // namespace stage

class SceneFrame {
public:
    // The design space.
    static constexpr float kDesignWidth = 800.f;
    static constexpr float kDesignHeight = 480.f;

    // Intervals of the periodic callback (finishInit's second argument).
    static constexpr float kDefaultPeriod = 2.0f;   // every screen but the two below
    static constexpr float kModeListPeriod = 0.2f;  // the mode list
    static constexpr float kMenuPeriod = 0.25f;     // the main menu

    // The Android back key (the engine's back/escape code).
    static constexpr int kBackKeyCode = 6;

    // Button touch event codes (began / moved / ended / cancelled); handlers act on kButtonEnded only.
    static constexpr int kButtonBegan = 0;
    static constexpr int kButtonMoved = 1;
    static constexpr int kButtonEnded = 2;
    static constexpr int kButtonCancelled = 3;

    // ---- Creation ------------------------------------------------------------------------------

    // A new T, value-initialised (members zeroed), whose init() runs: on true it goes to the
    // release pool and is returned, on false it is freed and null is returned. Running out of
    // memory throws, as every allocation does.
    template <class T>
    static T* create() {
        return stage::initAndAutorelease(new T());
    }

    // A new scene whose only child is T::create(). When the layer cannot be made the scene is
    // returned empty.
    template <class T>
    static stage::Scene* createScene() {
        stage::Scene* scene = stage::Scene::create();
        if (scene == nullptr) return nullptr;
        T* layer = T::create();
        if (layer != nullptr) scene->addChild(layer);
        return scene;
    }

    // ---- Initialisation ------------------------------------------------------------------------

    // Steps 1 to 4 of a screen's init(): the engine layer's own init (false when it fails, and the
    // screen's init then returns false); srand(time); stops the background music when it plays
    // (its data stays loaded); reads the window size into winSize and the text table into texts.
    static bool beginInit(stage::Layer* layer, stage::Size& winSize, stage::TextTable*& texts);
    // Steps 1 and 4 only (the loading screen: no seeding, no music stop).
    static bool beginBareInit(stage::Layer* layer, stage::Size& winSize, stage::TextTable*& texts);

    // Steps 6 to 8 of a screen's init(): a one-by-one touch listener with the four touch callbacks
    // and a keyboard listener with the key-released callback (ScreenLayer's virtuals: the screen's
    // own where it overrides them), both at scene-graph priority for the screen (they live and die
    // with it); the periodic callback scene->update(dt) every `period` seconds; returns true. A
    // screen whose callbacks are not all public does not compile.
    template <class T>
    static bool finishInit(T* scene, float period = kDefaultPeriod) {
        static_assert(std::derived_from<T, ScreenLayer>, "a screen derives from ScreenLayer");
        static_assert(PublicCallbacks<T>, "a screen's touch and key callbacks and keyback() are public");
        return bindListeners(scene, period);
    }
    static bool bindListeners(ScreenLayer* scene, float period);

    // Key of the periodic callback in the scheduler.
    static constexpr const char* kPeriodicKey = "periodic";

    // ---- Input ---------------------------------------------------------------------------------

    // Runs keyback on the back key (code 6); every other key is ignored.
    template <class Fn>
    static void onBackKey(stage::KeyCode code, Fn&& keyback) {
        if (static_cast<int>(code) == kBackKeyCode) keyback();
    }
    // The tag and the name of the node that sent a button event (INVALID_TAG and "" when the
    // sender is not a node).
    static int tagOf(stage::Ref* sender);
    static std::string nameOf(stage::Ref* sender);
    // Whether a button touch event is the ended event (the only one handlers act on).
    template <class EventType>
    static bool isButtonEnded(EventType type) {
        return static_cast<int>(type) == kButtonEnded;
    }
    // The touch's position in scene coordinates (origin bottom left, y up), through the director's
    // view-to-scene conversion.
    static stage::Vec2 touchPoint(const stage::Touch* touch);

    // ---- Layout --------------------------------------------------------------------------------

    // Horizontal and vertical design-to-window factors: W / 800 and H / 480.
    static float scaleX(const stage::Size& winSize) { return winSize.width / kDesignWidth; }
    static float scaleY(const stage::Size& winSize) { return winSize.height / kDesignHeight; }
    // How much a window of this size enlarges the pictures, which are drawn for the design space:
    // the larger of the two factors (the texture cache's picture scale).
    static float pictureScale(const stage::Size& winSize) {
        return scaleX(winSize) > scaleY(winSize) ? scaleX(winSize) : scaleY(winSize);
    }

    // A node on the screen itself: position (fx * W, fy * H), scale (factor * W / 800,
    // factor * H / 480); the second form takes separate horizontal and vertical factors.
    static void place(stage::Node* node, const stage::Size& winSize, float fx, float fy, float factor = 1.f);
    static void place(stage::Node* node, const stage::Size& winSize, float fx, float fy, float factorX, float factorY);
    // Only the window scale (times factor), keeping the position.
    static void scaleToWindow(stage::Node* node, const stage::Size& winSize, float factor = 1.f);

    // The full-screen background: a sprite of `file`, centred, scaled (W / 800, H / 480), added to
    // parent at z-order -1. Returns the sprite (null when it could not be made; nothing is added).
    static stage::Sprite* addBackground(stage::Node* parent, const stage::Size& winSize, const std::string& file);

    // A list view of the app's look: vertical or horizontal, bouncing, of content size `size` with
    // `margin` between its items, anchor (0.5, 0.5) at (fx, fy) of the window, scaled, its scroll
    // bar 7 units from the corner, added to parent. Returns it (null when it could not be made).
    static stage::ui::ListView* addList(stage::Node* parent, const stage::Size& winSize, bool horizontal,
                                        const stage::Size& size, float margin, float fx, float fy);

    // An edit box of the app's look: `size` on the picture `file`, the edit box font at fontSize in
    // black, the placeholder in grey at placeholderSize, at most maxLength characters, one line or
    // any text, the delegate. Null when it could not be made; it is not placed or added.
    static stage::ui::EditBox* makeEditBox(const stage::Size& size, const std::string& file, int fontSize,
                                           const std::string& placeholder, int placeholderSize, int maxLength,
                                           bool singleLine, stage::ui::EditBoxDelegate* delegate);

    // A panel: a layout widget of content size 800 x 480, anchor (0.5, 0.5), centred on the window,
    // scaled (W / 800, H / 480), added to parent at z-order 0. Returns it (null when it could not be
    // made).
    static stage::ui::Layout* addPanel(stage::Node* parent, const stage::Size& winSize);
    // A child inside a panel: position (fx * 800, fy * 480), scale factor (or factorX by factorY).
    static void placeInPanel(stage::Node* child, float fx, float fy, float factor = 1.f);
    static void placeInPanel(stage::Node* child, float fx, float fy, float factorX, float factorY);

    // ---- Texts ---------------------------------------------------------------------------------

    // Labels use the system font "Arial"; edit boxes the font name "Marker Felt".
    static constexpr const char* kLabelFont = "Arial";
    static constexpr const char* kEditBoxFont = "Marker Felt";

    // The text table's text for key; "" when the table lacks it. Always call it with the key as a
    // string literal (getText("please_input")): the asset checks look for these calls.
    static std::string getText(const char* key);

    // A short notice over the screen: the text in white, size 26, on a dark band of 560 x 64 at
    // (50 %, fy) of the window, scaled to it, on top of everything of parent; it goes away by
    // itself after kNoticeSeconds. A notice still shown on parent is replaced; on a parent turned
    // over left to right (a mirrored screen) it is turned back, so it reads. Returns the band
    // (null when it could not be made).
    static constexpr float kNoticeSeconds = 2.0f;
    static constexpr const char* kNoticeName = "notice";
    static stage::ui::Layout* showNotice(stage::Node* parent, const stage::Size& winSize, const std::string& text,
                                         float fy);

    // ---- Sounds --------------------------------------------------------------------------------

    // The click sound "ef_btn.mp3" and the no-change sound "ef_wrong.mp3", once each: no loop,
    // pitch 1.0, pan 0.0, gain 1.0.
    static void playClick();
    static void playWrong();
    // The same, only while the sound switch GameUtil::isSoundOpen is on.
    static void playClickIfSoundOn();
    static void playWrongIfSoundOn();
    // Any other effect of a screen (e.g. the saved-text list's "ef_wrong2.mp3"), with the same
    // parameters; the second form only while the sound switch is on.
    static void playEffect(const char* file);
    static void playEffectIfSoundOn(const char* file);

    // ---- Scene change --------------------------------------------------------------------------

    enum class Transition {
        Fade,       // fade through black, 1.0 s (the default)
        FadeShort,  // fade through black, 0.5 s
        FlipX,      // horizontal flip, 1.0 s
        None,       // direct replacement
    };
    // Replaces the running scene with next through the transition. A null scene changes nothing.
    static void replaceScene(stage::Scene* next, Transition transition = Transition::Fade);

private:
    // Whether T's callbacks can be called from outside the screen (none of them private).
    template <class T>
    static constexpr bool PublicCallbacks = requires(T& s, stage::Touch* t, stage::Event* e, stage::KeyCode k) {
        s.keyback();
        { s.onTouchBegan(t, e) } -> std::same_as<bool>;
        s.onTouchMoved(t, e);
        s.onTouchEnded(t, e);
        s.onTouchCancelled(t, e);
        s.onKeyReleased(k, e);
    };
};
