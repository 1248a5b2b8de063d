// The web view in the real program, headless, with offline pages on: the hub's buttons 5 and 7
// open the popup on their pages; the page's title and first paragraphs show inside the frame at
// 800 x 480 and 2400 x 1080; a swipe scrolls the page down to its bottom and no further; the
// close button closes the popup; the tree gives the web view's address and scroll offset.
// (The menu's own policy links come with its first-start dialog; the in-process popup test
// opens them on the menu.)
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/display/TavrelRun.h"

namespace {

using tavrelrun::at;
using tavrelrun::Box;
using tavrelrun::Json;
using tavrelrun::Session;

const char* const kSdk = "file:///android_asset/www/sdk_collect_info_stagekit_gromore_csj.html";
const char* const kComplaint = "file:///android_asset/www/grxx_tsjb.html";

// The popup's web view in a tree (null when there is none, or more than one).
const Json* webView(const Json& tree) {
    auto views = tavrelrun::findAll(tree, [](const Json& n) { return n["kind"].str == "web_view"; });
    return views.size() == 1 ? views.front() : nullptr;
}

// Dark pixels (text) of a PNG inside a window rectangle.
int ink(const std::string& png, const Box& box) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) {
        ADD_FAILURE() << "no picture " << png;
        return 0;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    int n = 0;
    for (int y = std::max(0, int(box.y)); y < std::min(s->h, int(box.y + box.h)); ++y)
        for (int x = std::max(0, int(box.x)); x < std::min(s->w, int(box.x + box.w)); ++x) {
            const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            if (p[0] + p[1] + p[2] < 3 * 140) ++n;
        }
    SDL_FreeSurface(s);
    return n;
}

TEST(WebViewRun, TheHubsPagesShowScrollToTheirBottomAndClose) {
    for (auto [w, h] : {std::pair{800, 480}, std::pair{2400, 1080}}) {
        SCOPED_TRACE(w);
        const double css = std::min(w / 800.0, h / 480.0);  // screen pixels per CSS pixel
        // The view: 608 x 340.8 panel units centred at (400, 256.8) from the top.
        const Box view{(400 - 304) * w / 800.0, (256.8 - 170.4) * h / 480.0, 608 * w / 800.0, 340.8 * h / 480.0};
        const std::string x = std::to_string(int(view.cx()));
        const std::string low = std::to_string(int(view.y + view.h - 20)), high = std::to_string(int(view.y + 20));
        const std::string swipe = "swipe " + x + " " + low + " " + x + " " + high + " 0.5\n";
        Session session;
        std::string script = tavrelrun::openWait() + "tap " + at(0.30, 0.19, w, h) + "\nwait 0.5\n";
        script += "tree " + session.out("open.json") + "\nshot " + session.out("open.png") + "\n";
        script += swipe + "tree " + session.out("once.json") + "\n";
        for (int i = 0; i < 8; ++i) script += swipe;
        script += "tree " + session.out("bottom.json") + "\nshot " + session.out("bottom.png") + "\n" + swipe;
        script += "tree " + session.out("still.json") + "\n";
        script += "tap " + at(0.88, 0.91, w, h) + "\nwait 0.5\ntree " + session.out("closed.json") + "\n";
        script += "tap " + at(0.70, 0.70, w, h) + "\nwait 0.5\ntree " + session.out("complaint.json") + "\nshot " +
                  session.out("complaint.png") + "\n";
        ASSERT_EQ(session.run(script, w, h, "MySence", "--offline-pages"), 0) << session.errors();

        const Json open = session.json("open.json");
        const Json* v = webView(open);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ((*v)["address"].str, kSdk);
        EXPECT_EQ((*v)["scroll"].num, 0);
        const Box box = tavrelrun::boxOf(*v);
        EXPECT_NEAR(box.x, view.x, 1);
        EXPECT_NEAR(box.y, view.y, 1);
        EXPECT_NEAR(box.w, view.w, 1);
        // The page's title and first paragraphs: text over the upper part of the view.
        EXPECT_GT(ink(session.out("open.png"), Box{box.x + 4, box.y + 4, box.w - 8, box.h * 0.6}),
                  int(300 * css * css));

        // One swipe: the page follows the finger.
        const Json once = session.json("once.json");
        ASSERT_NE(webView(once), nullptr);
        EXPECT_NEAR((*webView(once))["scroll"].num, (view.h - 40) / css, 2);
        // Many: it stops at the bottom, where the page's last lines show.
        const Json bottom = session.json("bottom.json"), still = session.json("still.json");
        ASSERT_TRUE(webView(bottom) && webView(still));
        const double end = (*webView(bottom))["scroll"].num;
        EXPECT_GT(end, 300);
        EXPECT_EQ((*webView(still))["scroll"].num, end);
        EXPECT_GT(ink(session.out("bottom.png"), Box{box.x + 4, box.y + box.h * 0.4, box.w - 8, box.h * 0.3}),
                  int(50 * css * css));

        // Closed; then button 7 opens the complaint page.
        EXPECT_EQ(webView(session.json("closed.json")), nullptr);
        const Json complaint = session.json("complaint.json");
        ASSERT_NE(webView(complaint), nullptr);
        EXPECT_EQ((*webView(complaint))["address"].str, kComplaint);
        EXPECT_EQ((*webView(complaint))["text"].str, kComplaint);
        EXPECT_GT(ink(session.out("complaint.png"), Box{box.x + 4, box.y + 4, box.w - 8, box.h * 0.6}),
                  int(300 * css * css));
        if (const char* dir = std::getenv("TAVREL_SHOT_DIR"))
            for (const char* name : {"open", "bottom", "complaint"})
                std::filesystem::copy_file(session.out(std::string(name) + ".png"),
                                           std::string(dir) + "/run_" + name + "_" + std::to_string(w) + ".png",
                                           std::filesystem::copy_options::overwrite_existing);
    }
}

}  // namespace
