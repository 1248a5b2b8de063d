// Screens for the compile checks of the frame's callbacks: each TAVREL_CASE is one mistake that
// must not compile; case 0 is a screen that overrides every callback and must compile.
#include "app/shell/SceneFrame.h"

class CaseSence : public ScreenLayer {
public:
    static CaseSence* create() { return SceneFrame::create<CaseSence>(); }
    bool init() override {
        if (!SceneFrame::beginInit(this, winSize, texts)) return false;
        return SceneFrame::finishInit(this);
    }
#if TAVREL_CASE != 5
    void keyback() override {}
#endif
#if TAVREL_CASE == 0
    bool onTouchBegan(stage::Touch*, stage::Event*) override { return false; }
    void onTouchMoved(stage::Touch*, stage::Event*) override {}
    void onTouchEnded(stage::Touch*, stage::Event*) override {}
    void onTouchCancelled(stage::Touch*, stage::Event*) override {}
    void onKeyReleased(stage::KeyCode, stage::Event*) override {}
#elif TAVREL_CASE == 1  // a misspelt name
    void onTouchEnd(stage::Touch*, stage::Event*) override {}
#elif TAVREL_CASE == 2  // touch began that does not answer whether it claims the touch
    void onTouchBegan(stage::Touch*, stage::Event*) override {}
#elif TAVREL_CASE == 3  // a key callback taking the code as a plain int
    void onKeyReleased(int, stage::Event*) override {}
#elif TAVREL_CASE == 4  // a callback the frame cannot call
private:
    void onTouchEnded(stage::Touch*, stage::Event*) override {}
#endif
    stage::Size winSize;
    stage::TextTable* texts = nullptr;
};

stage::Scene* makeCaseScene() { return SceneFrame::createScene<CaseSence>(); }
