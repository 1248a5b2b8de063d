#include "app/shell/AppDelegate.h"

#include "app/shell/LoadingSence.h"
#include "app/shell/SceneFrame.h"
#include "stage/director/Director.h"
#include "stage/director/View.h"
#include "stage/platform/storage/TextTable.h"
#include "stage/render/TextureCache.h"
#include "app/util/GameUtil.h"

namespace {
constexpr const char* kTextTable = "strings.plist";
constexpr const char* kViewName = "stagekit-pro";
constexpr double kFrameInterval = 0.025;  // 40 frames a second where no display sets the pace
}  // namespace

void AppDelegate::initGLContextAttrs() {
    stage::GLContextAttrs attrs{
        .redBits = 8,
        .greenBits = 8,
        .blueBits = 8,
        .alphaBits = 8,
        .depthBits = 24,
        .stencilBits = 8,
        .multisamplingCount = 0,
    };
    stage::View::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    stage::TextTable::instance().loadConfigFile(kTextTable);
    GameUtil::applyLaunchSettings();

    stage::Director* director = &stage::Director::instance();
    if (director->getView() == nullptr) {
        director->setView(stage::View::create(kViewName));
    }
    // The pictures are drawn for the design space: a window that enlarges them much gets their
    // larger variants where there are some.
    const stage::Size win = director->getWinSize();
    stage::TextureCache::instance().setPictureScale(SceneFrame::pictureScale(win));
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    director->runWithScene(LoadingSence::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() { stage::Director::instance().stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { stage::Director::instance().startAnimation(); }
