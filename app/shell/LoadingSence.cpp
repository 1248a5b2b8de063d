/*
 * Builds the progress display, then issues one asynchronous texture request per picture name, all
 * tied to one lifetime object. Each answer arrives in loadingCallBack, which advances the count,
 * rewrites the percentage and, on the last answer, replaces the scene with the menu. The handover
 * therefore depends on the number of requests being equal to total.
 */
#include "app/shell/LoadingSence.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/menu/MenuSence.h"
#include "stage/node/Label.h"
#include "stage/platform/audio/AudioPlayer.h"
#include "stage/render/TextureCache.h"

int LoadingSence::objNum = 3;

namespace {

// Must equal the number of names init() requests: 34 plain ones, 3 bigboom_, 4 fog_, 4 star_ani
// and 7 title_ make 52. With a larger value the menu never opens; with a smaller one it opens
// before the last pictures have answered.
constexpr int kPictureCount = 52;
constexpr float kFontSize = 30.f;

const char* const kPlainPictures[] = {
    "btn_exit.png",
    "btn_fallback.png",
    "btn_main.png",
    "btn_next.png",
    "btn_prev.png",
    "btn_retry.png",
    "btn_sound_close.png",
    "btn_sound_open.png",
    "btn_start.png",
    "btn_start1.png",
    "ball.png",
    "ball_selected.png",
    "game_gate.png",
    "game_time.png",
    "game_top.png",
    "gatebg.png",
    "menubg.png",
    "progess.png",
    "progessbg.png",
    "resultbg.png",
    "resultbg_fail.png",
    "resultbg_finish.png",
    "resultbg_success.png",
    "sunshine.png",
    "yszc_bg.png",
    "yszc_btn_cancel.png",
    "yszc_btn_ok.png",
    "yszc_showbtn1.png",
    "yszc_showbtn2.png",
    "yszc_blackbg.png",
    "yszc_btn_back.png",
    "yszc_btn_second_exit.png",
    "yszc_btn_second_ok.png",
    "yszc_btn_second_base.png",
};

const char* const kSounds[] = {"ef_btn.mp3", "ef_clock.mp3", "ef_gamebtn.mp3", "ef_wrong.mp3"};

}  // namespace

bool LoadingSence::init() {
    if (!SceneFrame::beginBareInit(this, winSize, texts)) return false;

    SceneFrame::addBackground(this, winSize, "menubg.png");

    titleLabel = stage::Label::createWithSystemFont(SceneFrame::getText("loading"), SceneFrame::kLabelFont, kFontSize);
    SceneFrame::place(titleLabel, winSize, 0.50f, 0.55f);
    addChild(titleLabel);

    progressLabel = stage::Label::createWithSystemFont("0%", SceneFrame::kLabelFont, kFontSize);
    SceneFrame::place(progressLabel, winSize, 0.50f, 0.45f);
    addChild(progressLabel);

    total = kPictureCount;
    loaded = 0;

    // The picture list: the plain names, then the frames of the animated series.
    std::vector<std::string> pictures(std::begin(kPlainPictures), std::end(kPlainPictures));
    // Uses textBuffer as scratch space and returns a copy, so the next call may overwrite it. The
    // number follows the series name directly: "star_ani" with 2 gives "star_ani2.png".
    auto frame = [this](const char* series, int k) {
        std::snprintf(textBuffer, sizeof textBuffer, "%s%d%s", series, k, ".png");
        return std::string(textBuffer);
    };
    for (int k = 1; k <= 3; ++k) pictures.push_back(frame("bigboom_", k));
    for (int k = 1; k <= 4; ++k) {
        pictures.push_back(frame("fog_", k));
        pictures.push_back(frame("star_ani", k));
    }
    for (int k = 1; k <= 7; ++k) pictures.push_back(frame("title_", k));

    // Answers come back on the main thread; the requests are this screen's, so that the ones
    // still out when it goes are dropped with it.
    auto& cache = stage::TextureCache::instance();
    for (const std::string& picture : pictures)
        cache.addImageAsync(
            picture, [this](stage::Texture2D* texture) { loadingCallBack(texture); }, requests.ref());

    // The sounds are not part of total, so they affect neither the percentage nor the handover.
    auto& audio = stage::AudioPlayer::instance();
    for (const char* sound : kSounds) audio.preloadEffect(sound);
    return true;
}

void LoadingSence::onExit() {
    requests.renew();
    stage::Layer::onExit();
}

LoadingSence::~LoadingSence() = default;

void LoadingSence::loadingCallBack(stage::Texture2D* /*texture*/) {
    ++loaded;
    // The cast drops the fraction: 1 of 52 is 1.92 and shows 1%, 26 of 52 shows 50%.
    int percent = static_cast<int>(static_cast<float>(loaded) / static_cast<float>(total) * 100.f);
    std::snprintf(textBuffer, sizeof textBuffer, "%d%%", percent);
    if (progressLabel != nullptr) progressLabel->setString(textBuffer);
    if (loaded == total) SceneFrame::replaceScene(MenuSence::createScene(), SceneFrame::Transition::None);
}
