// Pictures of the hub, every page, every result panel and the list with a long feedback at the
// smallest and a wide phone size, with the layout checked on their node trees: every control on
// screen, and no two controls of one screen or panel on top of each other. Set TAVREL_SHOT_DIR to
// keep the pictures.
#include "tests/support/TestEngine.h"
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/app/account/AccountRun.h"

namespace {

using accountrun::at;
using accountrun::BackendSession;
using accountrun::Json;

struct Size {
    int w, h;
};

// Visible controls outside list views (whose children the list clips), with their parents.
void controls(const Json& node, const Json* parent, std::vector<std::pair<const Json*, const Json*>>& out) {
    // Returning here skips the whole subtree, so a visible button inside a hidden panel is not
    // collected either.
    if (!node["visible"].b) return;
    const std::string& kind = node["kind"].str;
    // Recording a control does not end the walk: a label inside a button is collected too, with
    // the button as its parent.
    if (kind == "button" || kind == "edit_box" || kind == "label") out.emplace_back(&node, parent);
    if (kind == "list_view") return;
    for (const Json& child : node["children"].items) controls(child, &node, out);
}

// The collected pointers point into the tree, so it must outlive this call; the parent pointers
// are compared by address to tell siblings.
void checkLayout(const Json& tree, Size size, const std::string& what) {
    SCOPED_TRACE(what);
    std::vector<std::pair<const Json*, const Json*>> found;
    controls(tree, nullptr, found);
    // With nothing collected the loop below would check nothing and pass.
    EXPECT_FALSE(found.empty());
    const tavrelrun::Box window{0, 0, double(size.w), double(size.h)};
    for (size_t i = 0; i < found.size(); ++i) {
        const Json& a = *found[i].first;
        const auto box = tavrelrun::boxOf(a);
        EXPECT_TRUE(accountrun::inside(box, window, 1.0)) << a["kind"].str << " " << a["text"].str;
        // Labels must lie within the window but may overlap other controls.
        if (a["kind"].str == "label") continue;
        // Looking only at earlier entries meets each pair once: for three controls, (1,0), (2,0)
        // and (2,1).
        for (size_t j = 0; j < i; ++j) {
            const Json& b = *found[j].first;
            if (b["kind"].str == "label" || found[j].second != found[i].second) continue;
            EXPECT_FALSE(accountrun::overlap(box, tavrelrun::boxOf(b))) << a["text"].str << " / " << b["text"].str;
        }
    }
}

// The ASSERT leaves only this function, so a picture that fails to load is never dereferenced,
// while the caller still goes on to check the layout.
void checkPicture(const std::string& file, Size size, const std::string& name) {
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr) << file;
    EXPECT_EQ(s->w, size.w);
    EXPECT_EQ(s->h, size.h);
    SDL_FreeSurface(s);
    accountrun::keepShot(file, name);
}

// One page is one run of the program. Its shots are taken in order within that run, so the steps
// of each start from the state the one before left.
struct Page {
    const char* name;
    const char* scene;
    std::map<std::string, accountrun::Stored> stored;
    // The steps to reach each picture, in window pixels of the size.
    std::vector<std::pair<const char*, std::function<std::string(Size)>>> shots;
};

std::string tapAt(double fx, double fy, Size s) { return "tap " + at(fx, fy, s.w, s.h) + "\n"; }

const std::string kLong = [] {
    std::string s;
    while (s.size() < 1200) s += "很长的意见反馈，包括好几行。\nA long feedback with lines, ";
    // The length counts bytes. One round of the phrase is 71 bytes in UTF-8, so 17 rounds give
    // 1207 and the cut drops the last 7, all ASCII. Another phrase or length could split a
    // three-byte character.
    return s.substr(0, 1200);
}();

std::vector<Page> pages() {
    // For a shot of the page as the run has it by then, with no further steps.
    auto none = [](Size) { return std::string(); };
    return {
        {"hub", "MySence", {}, {{"hub", none}}},
        {"comment",
         "CommentSence",
         {{"user_id", "1234561766000000"}},
         {{"comment", [](Size s) { return tapAt(0.5, 0.40, s) + "type 这是一条反馈\\nsecond line\n"; }},
          {"comment-panel", [](Size s) { return tapAt(0.35, 0.10, s) + "wait 0.5\n"; }}}},
        {"update",
         "AccountUpdateSence",
         {{"user_comment", "上次的反馈\nlast text"}},
         {{"update", none},
          {"update-panel",
           [](Size s) { return tapAt(0.5, 0.445, s) + "type !\n" + tapAt(0.35, 0.10, s) + "wait 0.5\n"; }}}},
        {"update-native", "AccountUpdateNativeSence", {}, {{"update-native", none}}},
        {"delete",
         "DelAccountSence",
         {},
         {{"delete", none}, {"delete-panel", [](Size s) { return tapAt(0.35, 0.10, s) + "wait 0.5\n"; }}}},
        {"withdraw",
         "CheHuiYszcSence",
         {},
         {{"withdraw", none}, {"withdraw-panel", [](Size s) { return tapAt(0.35, 0.10, s) + "wait 0.5\n"; }}}},
        {"list",
         "MyCollectInfoSence",
         {{"user_id", "1234561766000000"}, {"user_comment", kLong}},
         {{"list", none},
          {"list-bottom",
           [](Size s) {
               // The wait stands before the picture so that the list is not caught in mid-scroll.
               return "swipe " + at(0.5, 0.15, s.w, s.h) + " " + at(0.5, 0.75, s.w, s.h) + " 0.3\nwait 2\n";
           }}}},
        {"list-native", "MyCollectInfoNativeSence", {}, {{"list-native", none}}},
    };
}

class AccountScreens : public ::testing::TestWithParam<Size> {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;
};

TEST_P(AccountScreens, EveryPageAndPanel) {
    const Size size = GetParam();
    for (const Page& page : pages()) {
        const std::string tag = std::to_string(size.w) + "x" + std::to_string(size.h);
        SCOPED_TRACE(std::string(page.name) + " " + tag);
        // A new session for each page, seeded with that page's values alone.
        BackendSession session;
        accountrun::seed(session, page.stored);
        std::string script = tavrelrun::openWait();
        for (const auto& [name, steps] : page.shots) {
            // Picture and tree are taken back to back, so both describe the same state. The whole
            // script is built first and run once, and the files are read afterwards.
            script += steps(size) + "shot " + session.out(std::string(name) + ".png") + "\ntree " +
                      session.out(std::string(name) + ".json") + "\n";
        }
        // A failed run ends the test for this size, pages still to come included, since its
        // pictures and trees could not be relied on.
        ASSERT_EQ(session.run(script, size.w, size.h, page.scene), 0) << session.errors();
        // Catches a tap that led away from the page.
        EXPECT_EQ(session.scenes().back(), page.scene);
        for (const auto& [name, steps] : page.shots) {
            // The size goes into the kept name because both sizes use the same shot names.
            checkPicture(session.out(std::string(name) + ".png"), size, std::string(name) + "-" + tag + ".png");
            checkLayout(session.json(std::string(name) + ".json"), size, name);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AccountScreens, ::testing::Values(Size{800, 480}, Size{2400, 1080}),
                         [](const ::testing::TestParamInfo<Size>& test) {
                             // GoogleTest wants unique suffixes of letters, digits and
                             // underscores, hence 800x480.
                             return std::to_string(test.param.w) + "x" + std::to_string(test.param.h);
                         });

}  // namespace
