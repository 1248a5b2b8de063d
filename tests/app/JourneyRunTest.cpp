// The whole app as a new user meets it, through the real program, headless: a fresh install
// answers the age dialog and the consent dialog (the switch file on a real HTTPS host), starts the
// scrolling text from the mode list, shows a banner, backs out to the menu, withdraws consent from
// the hub, and the next launch asks again. Every screen hands over to the next one.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/menu/ConsentRunSupport.h"

namespace consentrun {
namespace {

constexpr Spot kFirstMode{0.50, 0.333};
constexpr Spot kSubmit{tavrelrun::scrollpanel::kSubmitX, tavrelrun::scrollpanel::kBottomY};
constexpr Spot kWithdraw{0.70, 0.36}, kWithdrawConfirm{0.35, 0.10}, kWithdrawnExit{0.50, 0.22};

TEST_F(ConsentRun, AFreshInstallFromConsentToBannerToWithdrawalAndBack) {
    server.serve("0");
    // The hand-overs do not depend on the window's size (each screen's layout at both sizes is
    // checked with the screen): the design size.
    const std::pair<int, int> size{800, 480};
    freshInstall();
    useWindow(size.first, size.second);
    const std::string script = tavrelrun::openWait() + tap(kAge14More) + tap(kFirstOk) + "frames 2\n" +
                               tree("menu.json") + tap(kStart) + "wait 1.2\n" + tap(kFirstMode) + "wait 1.2\n" +
                               tap(kSubmit) + "wait 1\n" + tree("banner.json") + "key back\nwait 0.2\n" +
                               "key back\nwait 1.2\nkey back\nwait 1.2\n" + tree("back.json") + tap(kHub) +
                               "wait 1.2\n" + tap(kWithdraw) + "wait 1.2\n" + tap(kWithdrawConfirm) + "wait 0.3\n" +
                               settings("withdrawn.json") + tap(kWithdrawnExit) + "wait 1\n" + tree("never.json");
    ASSERT_EQ(launch(script, size.first, size.second), 0) << session->errors();
    EXPECT_EQ(screen("menu.json"), "Menu");
    EXPECT_NE(tavrelrun::layerOf(session->json("banner.json"), "Game610GameSence"), nullptr);
    EXPECT_NE(tavrelrun::layerOf(session->json("back.json"), "MenuSence"), nullptr);
    EXPECT_EQ(session->scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence", "GateSence", "Game610GameSence",
                                                           "GateSence", "MenuSence", "MySence", "CheHuiYszcSence"}));
    const Json s = session->json("withdrawn.json");
    EXPECT_FALSE(s["isUserAgreeYszc"].b);
    EXPECT_FALSE(s["isBaseMode"].b);
    EXPECT_EQ(bridged(), (std::vector<std::string>{"true", "false"}));
    EXPECT_EQ(events("exit").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(session->out("never.json")));

    // The next launch asks again, from the age dialog.
    ASSERT_EQ(launch(tavrelrun::openWait() + tree("next.json"), size.first, size.second), 0) << session->errors();
    EXPECT_EQ(screen("next.json"), "AgeDialog");
}

}  // namespace
}  // namespace consentrun
