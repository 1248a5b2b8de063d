// assetgen: makes Tavrel's assets. Run through tools/assetgen/make_assets.sh.
//
//   assetgen all <tools/assetgen dir> <assets dir> <wav dir>   pictures (also at 3x in 3x/), texts, pages, settings,
//   WAVs assetgen check-sounds <assets dir>                          loads every MP3 with SDL_mixer assetgen sheet
//   <assets dir> <src dir> <out dir>             contact sheet and screen mock-ups
#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Documents.h"
#include "tools/assetgen/Mocks.h"
#include "tools/assetgen/Pictures.h"
#include "tools/assetgen/Sounds.h"

namespace {

// The parental check code shown by validate_code_oss.png; its digit sum is the unlock sum.
constexpr std::array<int, 6> kParentCode = {3, 8, 1, 5, 4, 6};

// Where the pictures at three times their size go, below the assets (the texture cache's
// variant folder).
constexpr const char* kLargeDir = "3x";
constexpr int kLargeScale = 3;

assetgen::Settings settings() {
    assetgen::Settings s;
    s.backendHost = "api.tavrel.example";
    s.staticHost = "static.tavrel.example";
    s.beianHost = "beian.miit.gov.cn";
    s.offlinePages = false;
    s.unlockSum = std::accumulate(kParentCode.begin(), kParentCode.end(), 0);
    s.activityClass = "com/quen/tavrel/AppActivity";
    s.caBundle = "";
    s.packageName = "com.quen.tavrel";
    return s;
}

int usage() {
    std::fprintf(stderr,
                 "usage: assetgen all <src dir> <assets dir> <wav dir>\n"
                 "       assetgen check-sounds <assets dir>\n"
                 "       assetgen sheet <assets dir> <src dir> <out dir>\n");
    return 2;
}

bool startGraphics() {
    if (SDL_Init(0) != 0) return false;
    IMG_Init(IMG_INIT_PNG);
    return assetgen::initFonts();
}

void stopGraphics() {
    assetgen::closeFonts();
    IMG_Quit();
    SDL_Quit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string mode = argv[1];
    if (mode == "all" && argc == 5) {
        std::string src = argv[2], assets = argv[3], wav = argv[4];
        std::filesystem::create_directories(assets);
        std::filesystem::create_directories(wav);
        assetgen::Settings s = settings();
        if (s.unlockSum < 10 || s.unlockSum > 99) {
            std::fprintf(stderr, "assetgen: the unlock sum must have two digits\n");
            return 1;
        }
        if (!startGraphics()) return 1;
        auto pictures = assetgen::makePictures(assets, kParentCode);
        // The same pictures at three times their size, for screens that show them enlarged.
        std::filesystem::create_directories(assets + "/" + kLargeDir);
        assetgen::Canvas::setPixelScale(kLargeScale);
        auto large = assetgen::makePictures(assets + "/" + kLargeDir, kParentCode);
        assetgen::Canvas::setPixelScale(1);
        stopGraphics();
        if (pictures.empty() || large.size() != pictures.size()) return 1;
        if (!assetgen::writeTextTable(src + "/strings.tsv", assets + "/strings.plist")) return 1;
        if (!assetgen::writePages(src + "/pages", assets + "/www", s)) return 1;
        if (!assetgen::writeAppConf(assets + "/app.conf", s)) return 1;
        auto sounds = assetgen::makeSoundSources(wav);
        if (sounds.empty()) return 1;
        std::printf("assetgen: %zu pictures (and at 3x), %zu sound sources, text table, pages, app.conf\n",
                    pictures.size(), sounds.size());
        return 0;
    }
    if (mode == "check-sounds" && argc == 3) return assetgen::checkSounds(argv[2]) ? 0 : 1;
    if (mode == "sheet" && argc == 5) {
        std::string assets = argv[2], src = argv[3], out = argv[4];
        if (!startGraphics()) return 1;
        std::filesystem::create_directories(out);
        bool ok = assetgen::makeContactSheet(assets, out + "/contact_sheet.png");
        int warnings = assetgen::makeScreenMocks(assets, src + "/strings.tsv", out);
        stopGraphics();
        if (warnings > 0) std::fprintf(stderr, "assetgen: %d layout warnings\n", warnings);
        return ok && warnings == 0 ? 0 : 1;
    }
    return usage();
}
