#pragma once
// The consent flow through the real program, headless, from a fresh launch (loading, then the
// menu), with the switch file on a real HTTPS host on 127.0.0.1 (--static-host, --ca-bundle):
// where the dialogs' buttons sit, what the node tree shows, and what the event log recorded.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/display/TavrelRun.h"
#include "tests/app/menu/SwitchServer.h"
#include "app/shell/GameSetting.h"

namespace consentrun {

using tavrelrun::Json;

// Where the dialogs' buttons and links sit (fractions of the window).
struct Spot {
    double fx, fy;
};
constexpr Spot kUnder14{0.35, 0.25}, kAge14More{0.65, 0.25};
constexpr Spot kParentExit{0.35, 0.21}, kParentYes{0.65, 0.21}, kParentLink{0.45, 0.36};
constexpr Spot kFirstOk{0.63, 0.11}, kFirstCancel{0.37, 0.11};
constexpr Spot kPrivacyLink{0.45, 0.34}, kAgreementLink{0.61, 0.34}, kChildrenLink{0.475, 0.24};
constexpr Spot kSecondOk{0.67, 0.19}, kSecondExit{0.33, 0.19}, kSecondBase{0.50, 0.19};
constexpr Spot kNoticeUse{0.40, 0.31}, kNoticeShowPrivacy{0.60, 0.31};
constexpr Spot kPadClear{0.92, 0.62}, kPadClose{0.50, 0.14};
constexpr Spot kStart{0.87, 0.28}, kHub{0.05, 0.30}, kShortcut{0.05, 0.50};
inline Spot padNumber(int n) { return {(50.0 + 10.0 * (n % 5)) / 100.0, n < 5 ? 0.43 : 0.30}; }

// The text table's value of a key, read from the asset.
inline std::string tableText(const std::string& key) {
    const std::string plist = tavrelrun::readFile(std::string(TAVREL_ASSETS_DIR) + "/strings.plist");
    std::smatch m;
    if (!std::regex_search(plist, m, std::regex("<key>" + key + "</key>\\s*<string>([^<]*)</string>"))) return {};
    return m[1].str();
}

// Whether a visible label or button of the tree shows the text of key.
inline bool showsText(const Json& tree, const std::string& key) {
    const std::string text = tableText(key);
    if (text.empty()) {
        ADD_FAILURE() << "no text for " << key;
        return false;
    }
    return !tavrelrun::findAll(tree, [&](const Json& n) { return n["visible"].b && n["text"].str == text; }).empty();
}
// Whether a visible sprite of the tree shows the picture.
inline bool showsPicture(const Json& tree, const std::string& file) {
    return !tavrelrun::findAll(tree, [&](const Json& n) { return n["visible"].b && n["picture"].str == file; }).empty();
}

// The screen the tree shows: the dialog whose title (or, for the pad and the indicator, whose
// picture) is visible, "Menu" when none; "Several" when more than one is.
inline std::string screenOf(const Json& tree) {
    std::vector<std::string> up;
    if (showsText(tree, "confirm_age14_title")) up.push_back("AgeDialog");
    if (showsText(tree, "confirm_parent_title")) up.push_back("ParentNotice");
    if (showsText(tree, "yszc_yyxy_title")) up.push_back("FirstStart");
    if (showsText(tree, "second_yszc_yhxy_title")) up.push_back("SecondStart");
    if (showsText(tree, "basemode_content")) up.push_back("BasicNotice");
    if (showsPicture(tree, "validate_code_oss.png")) up.push_back("Pad");
    for (int i = 1; i <= 8; ++i)
        if (showsPicture(tree, "validate_loading" + std::to_string(i) + ".png")) up.push_back("Loading");
    if (up.empty()) return "Menu";
    return up.size() == 1 ? up.front() : "Several";
}

// The six digit labels of the pad (tags 200 to 205): "_" for an empty box.
inline std::string padBoxes(const Json& tree) {
    std::string out;
    for (int tag = 200; tag <= 205; ++tag) {
        auto found =
            tavrelrun::findAll(tree, [&](const Json& n) { return n["kind"].str == "label" && n["tag"].num == tag; });
        if (found.size() != 1) return "?";
        out += (*found[0])["text"].str.empty() ? "_" : (*found[0])["text"].str;
    }
    return out;
}

class ConsentRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrelrun::binaryAvailable()) << "the program is not built";
        ASSERT_TRUE(server.ok()) << "the HTTPS switch host did not start (openssl or the test server program)";
    }

    // A run from a launch (no --scene) against the switch host (or another static host).
    int launch(const std::string& script, int w = 800, int h = 480, const std::string& host = "") {
        const std::string options = "--static-host " + (host.empty() ? server.host() : host) + " --ca-bundle '" +
                                    switchserver::SwitchServer::caFile() + "'";
        return session->run(script, w, h, "", options);
    }
    // Script lines.
    std::string tap(Spot s) const { return "tap " + tavrelrun::at(s.fx, s.fy, w_, h_) + "\n"; }
    std::string tree(const std::string& name) const { return "tree " + session->out(name) + "\n"; }
    std::string settings(const std::string& name) const { return "settings " + session->out(name) + "\n"; }
    std::string code(const std::string& digits) const {
        std::string s;
        for (char c : digits) s += tap(padNumber(c - '0'));
        return s;
    }
    void useWindow(int w, int h) {
        w_ = w;
        h_ = h;
    }

    std::string screen(const std::string& treeName) const { return screenOf(session->json(treeName)); }
    // The consent answers handed to the host activity, in order.
    std::vector<std::string> bridged() const {
        std::vector<std::string> out;
        for (const auto& e : session->events())
            if (e.event == "bridge" && e.fields["method"].str == "isUserAgreeYszc")
                out.push_back(e.fields["arg"].b ? "true" : "false");
        return out;
    }
    std::vector<const tavrelrun::Event*> events(const std::string& kind) const {
        std::vector<const tavrelrun::Event*> out;
        for (const auto& e : session->events())
            if (e.event == kind) out.push_back(&e);
        return out;
    }
    int sounds(const std::string& file) const {
        int n = 0;
        for (const auto& s : session->sounds()) n += s == file ? 1 : 0;
        return n;
    }
    std::string switchAddress(const std::string& host = "") const {
        return "https://" + (host.empty() ? server.host() : host) + "/com.quen.tavrel/pvset.txt";
    }

    // A new data directory: the next launch is a fresh install.
    void freshInstall() { session = std::make_unique<tavrelrun::Session>(); }

    std::unique_ptr<tavrelrun::Session> session = std::make_unique<tavrelrun::Session>();
    switchserver::SwitchServer server;
    int w_ = 800, h_ = 480;
};

}  // namespace consentrun
