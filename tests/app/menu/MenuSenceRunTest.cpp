// The main menu as a new user meets it: the real program, headless, from a fresh launch (loading,
// then the menu, no --scene). Layout at two window sizes, the title animation, the stars, the
// user id, and what each part of the menu does when tapped or when the back key is pressed.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/display/TavrelRun.h"
#include "app/shell/GameSetting.h"

namespace {

using tavrelrun::at;
using tavrelrun::Box;
using tavrelrun::boxOf;
using tavrelrun::findAll;
using tavrelrun::Json;
using tavrelrun::Session;

constexpr double kFrame = 0.025;

// The width and height of a PNG of the assets.
std::pair<double, double> pictureSize(const std::string& file) {
    const std::string png = tavrelrun::readFile(std::string(TAVREL_ASSETS_DIR) + "/" + file);
    if (png.size() < 24) {
        ADD_FAILURE() << "no picture " << file;
        return {0, 0};
    }
    auto be32 = [&](size_t i) {
        return double((uint32_t(uint8_t(png[i])) << 24) | (uint32_t(uint8_t(png[i + 1])) << 16) |
                      (uint32_t(uint8_t(png[i + 2])) << 8) | uint32_t(uint8_t(png[i + 3])));
    };
    return {be32(16), be32(20)};
}

// The text table's value of a key, read from the asset.
std::string tableText(const std::string& key) {
    const std::string plist = tavrelrun::readFile(std::string(TAVREL_ASSETS_DIR) + "/strings.plist");
    std::smatch m;
    if (!std::regex_search(plist, m, std::regex("<key>" + key + "</key>\\s*<string>([^<]*)</string>"))) return {};
    return m[1].str();
}

const Json* menuLayer(const Json& tree) { return tavrelrun::layerOf(tree, "MenuSence"); }

// The menu's direct children showing a picture, in drawing order.
std::vector<const Json*> pictures(const Json& tree, const std::string& prefix = "") {
    std::vector<const Json*> out;
    if (const Json* layer = menuLayer(tree))
        for (const Json* s : tavrelrun::childrenOfKind(*layer, "sprite"))
            if ((*s)["picture"].str.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
}

const Json* picture(const Json& tree, const std::string& file) {
    auto found = pictures(tree, file);
    return found.size() == 1 ? found[0] : nullptr;
}

class MenuRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrelrun::binaryAvailable()) << "the program is not built";
        // A user who has consented: the menu opens without a consent dialog over it.
        session.seedSettings([] { GameSetting::set(GameSetting::isUserAgreeYszc, true); });
    }
    // A run from a fresh launch (no --scene).
    int launch(const std::string& script, int w = 800, int h = 480, const std::string& options = "") {
        return session.run(script, w, h, "", options);
    }
    // When the menu arrived (the first "scene" event of MenuSence).
    double menuTime() const {
        auto times = session.times("scene", "class", "MenuSence");
        if (times.empty()) {
            ADD_FAILURE() << "the menu never opened";
            return 0;
        }
        return times.front();
    }
    bool ended() const {
        for (const auto& e : session.events())
            if (e.event == "exit") return true;
        return false;
    }
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (const auto& e : session.events())
            if (e.event == "url") out.push_back(e.fields["address"].str);
        return out;
    }
    Session session;
};

// ---- Layout ------------------------------------------------------------------------------------

struct Place {
    const char* picture;
    double fx, fy, kx, ky;
    int z;
    double grows;  // the largest size factor the node's animation reaches (1: it does not move)
    bool visible;
};

const Place kLayout[] = {
    // drawing order: by z-order, then in the order they were added
    {"menubg.png", 0.50, 0.50, 1, 1, -1, 1, true},
    {"my_menu_btn.png", 0.05, 0.30, 0.3, 0.3, 0, 1.1, true},
    {"app_beian_number_bg.png", 0.50, 0.039, 0.55, 0.82, 0, 1, true},
    {"yszc_showbtn1.png", 0.05, 0.50, 0.3, 0.3, 0, 1.1, true},
    {"yszc_showbtn2.png", 0.05, 0.40, 0.3, 0.3, 0, 1.1, true},
    {"btn_sound_open.png", 0.06, 0.90, 1, 1, 2, 1, false},
    {"btn_exit.png", 0.94, 0.90, 1, 1, 2, 1, true},
    {"btn_start1.png", 0.87, 0.28, 0.5, 0.5, 2, 1.1, true},
    {"title_1.png", 0.11, 0.70, 0.45, 0.45, 3, 1.2, true},
    {"title_2.png", 0.24, 0.70, 0.45, 0.45, 3, 1.2, true},
    {"title_3.png", 0.37, 0.70, 0.45, 0.45, 3, 1.2, true},
    {"title_4.png", 0.50, 0.70, 0.45, 0.45, 3, 1.2, true},
    {"title_5.png", 0.63, 0.70, 0.45, 0.45, 3, 1.2, true},
    {"title_6.png", 0.76, 0.70, 0.45, 0.45, 3, 1.2, true},
    {"title_7.png", 0.89, 0.70, 0.45, 0.45, 3, 1.2, true},
};

class MenuLayoutRun : public MenuRun, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(MenuLayoutRun, EveryNodeOfTheLayoutAtItsPlace) {
    const auto [W, H] = GetParam();
    ASSERT_EQ(launch(tavrelrun::openWait() + "tree " + session.out("tree.json") + "\n", W, H), 0) << session.errors();
    EXPECT_EQ(session.scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence"}));
    const Json tree = session.json("tree.json");
    const Json* layer = menuLayer(tree);
    ASSERT_NE(layer, nullptr);

    auto sprites = pictures(tree);
    ASSERT_GE(sprites.size(), std::size(kLayout));
    for (size_t i = 0; i < std::size(kLayout); ++i) {
        const Place& p = kLayout[i];
        const Json& node = *sprites[i];
        SCOPED_TRACE(p.picture);
        EXPECT_EQ(node["picture"].str, p.picture);
        EXPECT_EQ(node["z"].num, p.z);
        EXPECT_EQ(node["visible"].b, p.visible);
        EXPECT_EQ(node["rotation"].num, 0);
        const Box b = boxOf(node);
        EXPECT_NEAR(b.cx(), p.fx * W, 0.6);
        EXPECT_NEAR(b.cy(), (1 - p.fy) * H, 0.6);
        const auto [pw, ph] = pictureSize(p.picture);
        const double w0 = pw * p.kx * W / 800, h0 = ph * p.ky * H / 480;
        EXPECT_GE(b.w, w0 - 0.6);
        EXPECT_LE(b.w, w0 * p.grows + 0.6);
        EXPECT_GE(b.h, h0 - 0.6);
        EXPECT_LE(b.h, h0 * p.grows + 0.6);
        // Whatever the pulse's phase, both sides grow alike.
        EXPECT_NEAR(b.w / w0, b.h / h0, 0.01);
        if (std::string(p.picture).rfind("title_", 0) == 0) {
            EXPECT_EQ(node["tag"].num, double(i) - 7) << "tag";
        }
    }
    // After the layout only stars, and the consent dialogs built hidden.
    for (size_t i = std::size(kLayout); i < sprites.size(); ++i)
        if ((*sprites[i])["visible"].b) {
            EXPECT_EQ((*sprites[i])["picture"].str.rfind("star_ani", 0), 0u) << (*sprites[i])["picture"].str;
        }

    std::vector<const Json*> labels;
    for (const Json* l : tavrelrun::childrenOfKind(*layer, "label"))
        if ((*l)["visible"].b) labels.push_back(l);
    ASSERT_EQ(labels.size(), 1u);
    const Json& label = *labels[0];
    EXPECT_FALSE(label["text"].str.empty());
    EXPECT_EQ(label["text"].str, tableText("app_beian_number"));
    EXPECT_EQ(label["color"][0].num, 255);
    EXPECT_EQ(label["color"][1].num, 255);
    EXPECT_EQ(label["color"][2].num, 255);
    EXPECT_NEAR(boxOf(label).cx(), 0.5 * W, 1);
    EXPECT_NEAR(boxOf(label).cy(), (1 - 0.039) * H, 1);
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuLayoutRun, ::testing::Values(std::pair{800, 480}, std::pair{2400, 1080}),
                         [](const auto& test) {
                             return std::to_string(test.param.first) + "x" + std::to_string(test.param.second);
                         });

// ---- Animations ----------------------------------------------------------------------------

// One letter at a time grows to 1.2 in 0.5 s and back in 0.5 s, 1 to 7 and round again.
TEST_F(MenuRun, TitleLettersGrowOneAfterAnother) {
    constexpr int kSamples = 90, kStep = 4;  // every 0.1 s for 9 s
    std::ostringstream script;
    script << "frames 60\n";
    for (int i = 0; i < kSamples; ++i)
        script << "frames " << kStep << "\ntree " << session.out("t" + std::to_string(i) + ".json") << "\n";
    ASSERT_EQ(launch(script.str()), 0) << session.errors();
    const double start = menuTime();

    std::vector<double> base(8, 0);
    for (int n = 1; n <= 7; ++n) base[n] = pictureSize("title_" + std::to_string(n) + ".png").first * 0.45;
    int peaks = 0;
    for (int i = 0; i < kSamples; ++i) {
        const double t = (60 + (i + 1) * kStep) * kFrame - start;  // seconds since the menu opened
        const Json tree = session.json("t" + std::to_string(i) + ".json");
        const int growing = int(std::floor(t)) % 7 + 1;
        const double phase = t - std::floor(t);
        const double expected = 1 + 0.2 * (phase < 0.5 ? phase / 0.5 : (1 - phase) / 0.5);
        for (int n = 1; n <= 7; ++n) {
            const Json* letter = picture(tree, "title_" + std::to_string(n) + ".png");
            ASSERT_NE(letter, nullptr) << "t " << t;
            const double factor = boxOf(*letter).w / base[n];
            EXPECT_NEAR(factor, n == growing ? expected : 1.0, 0.03) << "letter " << n << " at " << t << " s";
        }
        if (std::fabs(phase - 0.5) < 0.051) {
            const Json* letter = picture(tree, "title_" + std::to_string(growing) + ".png");
            EXPECT_NEAR(boxOf(*letter).w / base[growing], 1.2, 0.03);
            ++peaks;
        }
    }
    EXPECT_GE(peaks, 8);  // the whole round and the next letter 1 were seen at their peak
}

// A star every 0.25 s, each gone after its four frames: about three on screen at any time.
TEST_F(MenuRun, StarsAppearAndRemoveThemselves) {
    constexpr int kSamples = 100;  // every 0.1 s for 10 s
    std::ostringstream script;
    script << "wait 2\n";
    for (int i = 0; i < kSamples; ++i)
        script << "frames 4\ntree " << session.out("s" + std::to_string(i) + ".json") << "\n";
    ASSERT_EQ(launch(script.str()), 0) << session.errors();
    double total = 0;
    for (int i = 0; i < kSamples; ++i) {
        const Json tree = session.json("s" + std::to_string(i) + ".json");
        auto stars = pictures(tree, "star_ani");
        EXPECT_GE(stars.size(), 2u) << "sample " << i;
        EXPECT_LE(stars.size(), 4u) << "sample " << i;
        total += double(stars.size());
        for (const Json* s : stars) {
            const Box b = boxOf(*s);
            EXPECT_EQ((*s)["z"].num, 3);
            EXPECT_GE(b.cx(), 0.10 * 800 - 0.6);
            EXPECT_LE(b.cx(), 0.90 * 800 + 0.6);
            EXPECT_GE(b.cy(), (1 - 0.80) * 480 - 0.6);
            EXPECT_LE(b.cy(), (1 - 0.20) * 480 + 0.6);
        }
    }
    EXPECT_NEAR(total / kSamples, 3.2, 0.3);
}

// ---- User id -------------------------------------------------------------------------------

TEST_F(MenuRun, UserIdIsMadeOnceAndKept) {
    const auto before = static_cast<long long>(std::time(nullptr));
    ASSERT_EQ(launch(tavrelrun::openWait() + "settings " + session.out("s1.json") + "\n"), 0) << session.errors();
    const auto after = static_cast<long long>(std::time(nullptr));
    const std::string id = session.json("s1.json")["user_id"].str;
    ASSERT_TRUE(std::regex_match(id, std::regex("[1-9][0-9]{15}"))) << id;
    const long long seconds = std::stoll(id.substr(6));
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);

    ASSERT_EQ(launch(tavrelrun::openWait() + "settings " + session.out("s2.json") + "\n"), 0) << session.errors();
    EXPECT_EQ(session.json("s2.json")["user_id"].str, id);
}

// ---- What the menu does --------------------------------------------------------------------

// Where the menu's buttons sit on an 800 x 480 window.
const std::string kStart = at(0.87, 0.28, 800, 480);
const std::string kExit = at(0.94, 0.90, 800, 480);
const std::string kHub = at(0.05, 0.30, 800, 480);
const std::string kPlate = at(0.62, 0.039, 800, 480);  // on the plate, beside its text
const std::string kNothing = at(0.30, 0.45, 800, 480);

TEST_F(MenuRun, StartFlipsToTheModeListWhoseBackReturnsToTheMenu) {
    ASSERT_EQ(launch(tavrelrun::openWait() + "tap " + kStart + "\nwait 2\nkey back\nwait 2\ntree " +
                     session.out("back.json") + "\ntap " + kStart + "\nwait 2\nkey back\nwait 2\ntree " +
                     session.out("again.json") + "\n"),
              0)
        << session.errors();
    EXPECT_EQ(session.scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence", "GateSence", "MenuSence",
                                                          "GateSence", "MenuSence"}));
    // The tap at 3 s clicks once; the list is there when the 1.0 s flip ends.
    auto clicks = session.times("sound", "file", "ef_btn.mp3");
    ASSERT_FALSE(clicks.empty());
    EXPECT_DOUBLE_EQ(clicks.front(), 3.0);
    auto lists = session.times("scene", "class", "GateSence");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_NEAR(lists[0] - 3.0, 1.0, 2 * kFrame);
    for (const char* file : {"back.json", "again.json"}) {
        const Json tree = session.json(file);
        EXPECT_NE(menuLayer(tree), nullptr) << file;
        EXPECT_EQ(pictures(tree, "title_").size(), 7u) << file;
    }
    EXPECT_FALSE(ended());
}

TEST_F(MenuRun, HubFadesToTheHubWhoseBackReturnsToTheMenu) {
    ASSERT_EQ(launch(tavrelrun::openWait() + "tap " + kHub + "\nwait 2\nkey back\nwait 2\ntree " +
                     session.out("back.json") + "\n"),
              0)
        << session.errors();
    EXPECT_EQ(session.scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence", "MySence", "MenuSence"}));
    auto hub = session.times("scene", "class", "MySence");
    ASSERT_EQ(hub.size(), 1u);
    EXPECT_NEAR(hub[0] - 3.0, 1.0, 2 * kFrame);
    EXPECT_DOUBLE_EQ(session.times("sound", "file", "ef_btn.mp3").front(), 3.0);
    EXPECT_NE(menuLayer(session.json("back.json")), nullptr);
}

// The exit button and the back key end the program at once, without a click.
TEST_F(MenuRun, ExitAndBackKeyEndTheProgramSilently) {
    for (const std::string& how : {"tap " + kExit, std::string("key back")}) {
        SCOPED_TRACE(how);
        ASSERT_EQ(launch(tavrelrun::openWait() + how + "\nwait 1\ntree " + session.out("after.json") + "\n"), 0)
            << session.errors();
        ASSERT_TRUE(ended());
        for (const auto& e : session.events()) {
            if (e.event == "exit") {
                EXPECT_DOUBLE_EQ(e.t, 3.0);
            }
        }
        EXPECT_TRUE(session.sounds().empty());
        // The run stopped with the app: the line after the tap never ran.
        EXPECT_FALSE(std::ifstream(session.out("after.json")).good());
        std::remove(session.out("after.json").c_str());
    }
}

// The filing plate opens the lookup site, unless the pages are offline; the setting and the
// option both turn offline pages on.
TEST_F(MenuRun, FilingPlateOpensTheLookupSiteUnlessPagesAreOffline) {
    const std::string onConf = session.out("on.conf"), offConf = session.out("off.conf");
    const std::string shipped = tavrelrun::readFile(std::string(TAVREL_ASSETS_DIR) + "/app.conf");
    ASSERT_NE(shipped.find("beian_host = beian.miit.gov.cn"), std::string::npos);
    ASSERT_NE(shipped.find("offline_pages = false"), std::string::npos);
    std::ofstream(onConf) << "beian_host = beian.miit.gov.cn\noffline_pages = true\n";
    std::ofstream(offConf) << "beian_host = beian.miit.gov.cn\noffline_pages = no\n";
    struct Case {
        std::string options;
        std::vector<std::string> urls;
    };
    const Case cases[] = {
        {"", {"https://beian.miit.gov.cn/"}},
        {"--beian-host 127.0.0.1:8443", {"https://127.0.0.1:8443/"}},
        {"--offline-pages", {}},
        {"--config '" + onConf + "'", {}},
        {"--config '" + offConf + "'", {"https://beian.miit.gov.cn/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(launch(tavrelrun::openWait() + "tap " + kPlate + "\nwait 1\n", 800, 480, c.options), 0)
            << session.errors();
        EXPECT_EQ(urls(), c.urls);
        EXPECT_EQ(session.sounds().size(), c.urls.size());  // a click when it opens
        EXPECT_EQ(session.scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence"}));
        EXPECT_FALSE(ended());
    }
}

// A tap on nothing: no sound, no address, no scene, nothing stored, the same nodes.
TEST_F(MenuRun, TapOnNothingChangesNothing) {
    ASSERT_EQ(launch(tavrelrun::openWait() + "settings " + session.out("sbefore.json") + "\ntree " +
                     session.out("before.json") + "\ntap " + kNothing + "\nwait 1\nsettings " +
                     session.out("safter.json") + "\ntree " + session.out("after.json") + "\n"),
              0)
        << session.errors();
    EXPECT_TRUE(session.sounds().empty());
    EXPECT_TRUE(urls().empty());
    EXPECT_EQ(session.scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence"}));
    EXPECT_FALSE(ended());
    EXPECT_EQ(tavrelrun::readFile(session.out("sbefore.json")), tavrelrun::readFile(session.out("safter.json")));
    auto layout = [](const Json& tree) {
        std::vector<std::string> out;
        for (const Json* s : pictures(tree))
            if ((*s)["picture"].str.rfind("star_ani", 0) != 0)
                out.push_back((*s)["picture"].str + ((*s)["visible"].b ? "+" : "-"));
        return out;
    };
    EXPECT_EQ(layout(session.json("before.json")), layout(session.json("after.json")));
}

}  // namespace
