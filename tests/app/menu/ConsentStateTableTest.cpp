// The consent flow's states and transitions on the real menu, one row of the state table a case: the
// stored state a menu is built with, the taps from there (with the screen after each), and what
// is stored, told to the host activity and shown at the end.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/menu/ConsentTestSupport.h"

namespace consenttest {
namespace {

// Drives the real menu through a table of cases. For each Case the test writes the stored
// settings, the notice count and the switch host's answer, builds the menu, lets act perform the
// steps and compares the screen after each one, then checks storage, bridge answers, hub button
// and app end. The preparation has to come before the menu is opened, because the first screen
// already depends on it. Taps run no frames, so time moves only in the steps that wait and in the
// final 0.2 s.
struct Stored {
    bool agree = false;
    bool baseMode = false;
    int useTime = 0;
    // Absent means different things on the two sides: in the state before, the key is left
    // unwritten; in the state after, it is not compared at all.
    std::optional<bool> age14more;  // absent: never written
};

struct Step {
    std::string action;  // see ConsentStateTable::act
    // Compared straight after the action. A tap on OK therefore still shows Loading, and the
    // host's answer needs a step of its own.
    Screen after;
};

struct Case {
    const char* name;
    Stored before;
    int counterBefore = 0;  // basic-mode notices due or made unnecessary in this process
    // What the switch host serves: in the table "0" leads to consent without the pad and "2"
    // brings up the pad. "404" is not served as text but turned into a reply with that status.
    std::string switchFile = "0";
    std::vector<Step> steps;
    // At the end.
    Stored after;
    int counterAfter = 0;
    bool hubShown = true;
    // Collected by the fixture's observer from the isUserAgreeYszc bridge events; an empty list
    // means that none may be sent.
    std::vector<std::string> bridged;  // answers handed to the host activity, in order
    // Looked at 0.2 s after the last step, the delay between an exit button and the end of the
    // app.
    bool ended = false;
};

class ConsentStateTable : public ConsentTest {
protected:
    // Turns a step's text into a tap at the centre of the real button, sent through the event
    // dispatcher, so a button that is covered or misplaced fails the case. The exceptions are the
    // privacy shortcut, which calls the flow directly, and the steps that let time pass. An
    // unknown text is reported as a failure, and the case goes on.
    void act(MenuSence* menu, const std::string& action) {
        ConsentFlow& flow = flowOf(menu);
        ConsentDialogs& consent = flow.consentDialogs();
        AgeDialogs& age = flow.ageDialogs();
        if (action == "14+") return tap(age.age14OrMoreButton());
        if (action == "under14") return tap(age.under14Button());
        if (action == "parent yes") return tap(age.parentYesButton());
        if (action == "parent exit") return tap(age.parentExitButton());
        if (action == "ok") return tap(consent.firstOkButton());
        if (action == "cancel") return tap(consent.firstCancelButton());
        if (action == "second ok") return tap(consent.secondOkButton());
        if (action == "basic mode") return tap(consent.secondBaseModeButton());
        if (action == "exit") return tap(consent.secondExitButton());
        if (action == "use") return tap(consent.noticeUseButton());
        if (action == "show privacy") return tap(consent.noticeShowPrivacyButton());
        if (action == "privacy shortcut") return flow.showFirstStartYszcAndYhxy();
        // Waits for the HTTP answer first and then runs three frames, since the answer and the
        // decision based on it take one frame each.
        if (action == "answer") return settle();
        if (action == "right code") {
            typeCode(menu, "381546");
            // 64 frames of 0.025 s, enough for the mark to finish blinking and the pad to close.
            return wait(1.6);
        }
        if (action == "close") return tap(flow.pad().closeButton());
        if (action == "0.15 s") return wait(0.15);
        if (action == "0.1 s") return wait(0.1);
        ADD_FAILURE() << "unknown step " << action;
    }
};

TEST_F(ConsentStateTable, EveryTransitionStoresItsEffectAndShowsItsState) {
    using S = Screen;
    const Stored undecided{};
    const Stored consented{true, false, 0, {}};
    const Stored basic{false, true, 0, {}};
    // Values follow the field order of Case: name, state before, count before, switch answer,
    // steps, state after, count after, hub button shown, bridge answers, app ended. A field added
    // in the middle shifts every row.
    const std::vector<Case> cases = {
        // Built in basic mode: the notice once a process, the hub button never.
        {"basic mode, counter 0", basic, 0, "0", {}, basic, 1, false, {}, false},
        {"basic mode, counter above 0", basic, 1, "0", {}, basic, 2, false, {}, false},
        // A stored use count counts as consent.
        {"use count above 0", {false, false, 5, {}}, 0, "0", {}, consented, 0, true, {"true"}, false},
        {"not consented", undecided, 0, "0", {}, undecided, 0, true, {}, false},
        {"consented", consented, 0, "0", {}, consented, 0, true, {}, false},
        {"privacy shortcut", consented, 0, "0", {{"privacy shortcut", S::FirstStart}}, consented, 0, true, {}, false},
        {"14 or older", undecided, 0, "0", {{"14+", S::FirstStart}}, {false, false, 0, true}, 0, true, {}, false},
        {"under 14", undecided, 0, "0", {{"under14", S::ParentNotice}}, {false, false, 0, false}, 0, true, {}, false},
        {"parent yes",
         undecided,
         0,
         "0",
         {{"under14", S::ParentNotice}, {"parent yes", S::FirstStart}},
         {false, false, 0, false},
         0,
         true,
         {},
         false},
        // The notice stays for the 0.2 s before the app ends; the keys are written at once.
        {"parent exit",
         undecided,
         0,
         "0",
         {{"under14", S::ParentNotice}, {"parent exit", S::ParentNotice}, {"0.1 s", S::ParentNotice}},
         {false, false, 0, false},
         0,
         true,
         {"false"},
         true},
        {"first-start OK, no pad",
         undecided,
         0,
         "0",
         {{"14+", S::FirstStart}, {"ok", S::Loading}, {"answer", S::Menu}},
         {true, false, 0, true},
         0,
         true,
         {"true"},
         false},
        {"first-start OK, pad",
         undecided,
         0,
         "2",
         {{"14+", S::FirstStart}, {"ok", S::Loading}, {"answer", S::Pad}},
         {false, false, 0, true},
         0,
         true,
         {},
         false},
        {"first-start OK, switch missing",
         undecided,
         0,
         "404",
         {{"14+", S::FirstStart}, {"ok", S::Loading}, {"answer", S::Menu}},
         {true, false, 0, true},
         0,
         true,
         {"true"},
         false},
        {"first-start cancel",
         undecided,
         0,
         "0",
         {{"14+", S::FirstStart}, {"cancel", S::SecondStart}},
         {false, false, 0, true},
         0,
         true,
         {},
         false},
        {"second-start OK",
         undecided,
         0,
         "0",
         {{"14+", S::FirstStart}, {"cancel", S::SecondStart}, {"second ok", S::Loading}, {"answer", S::Menu}},
         {true, false, 0, true},
         0,
         true,
         {"true"},
         false},
        {"second-start basic mode",
         undecided,
         0,
         "0",
         {{"14+", S::FirstStart}, {"cancel", S::SecondStart}, {"basic mode", S::Menu}},
         {false, true, 0, true},
         1,
         false,
         {"false"},
         false},
        {"second-start exit",
         undecided,
         0,
         "0",
         {{"14+", S::FirstStart}, {"cancel", S::SecondStart}, {"exit", S::Menu}},
         {false, false, 0, true},
         0,
         true,
         {"false"},
         true},
        {"basic notice use", basic, 0, "0", {{"use", S::Menu}}, basic, 1, false, {}, false},
        {"basic notice show privacy", basic, 0, "0", {{"show privacy", S::FirstStart}}, basic, 1, false, {}, false},
        // Basic mode -> undecided by OK (the hub button comes back), then consented.
        {"basic mode, then OK",
         basic,
         0,
         "0",
         {{"show privacy", S::FirstStart}, {"ok", S::Loading}, {"answer", S::Menu}},
         {true, false, 0, {}},
         1,
         true,
         {"true"},
         false},
        {"pad, right code",
         undecided,
         0,
         "2",
         {{"14+", S::FirstStart}, {"ok", S::Loading}, {"answer", S::Pad}, {"right code", S::Menu}},
         {true, false, 0, true},
         0,
         true,
         {"true"},
         false},
        {"pad, close",
         undecided,
         0,
         "2",
         {{"14+", S::FirstStart}, {"ok", S::Loading}, {"answer", S::Pad}, {"close", S::FirstStart}},
         {false, false, 0, true},
         0,
         true,
         {},
         false},
        // Consent withdrawn earlier (undecided again) and a use count of 0: the age question again.
        {"consented then refused", {false, false, 0, false}, 0, "0", {}, {false, false, 0, false}, 0, true, {}, false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store and process-wide count for every case.
        stage::Director::instance().reset();
        useWindow(stage::Size(800, 480));
        // Closed before its files are deleted, so that the next write starts from an empty store
        // instead of values still held from the previous case.
        stage::SettingsStore::instance().close();
        for (const auto& entry : std::filesystem::directory_iterator(dataDir_))
            std::filesystem::remove_all(entry.path());
        GameSetting::set(GameSetting::isUserAgreeYszc, c.before.agree);
        GameSetting::set(GameSetting::isBaseMode, c.before.baseMode);
        // A count above 0 is turned into consent while the menu is built: with 5 stored, the case
        // ends with consent true, the count back at 0 and "true" sent over the bridge, without a
        // single tap.
        GameSetting::set(GameSetting::appUseTimeNew, c.before.useTime);
        if (c.before.age14more) GameSetting::set(GameSetting::age14more, *c.before.age14more);
        // A static member, so resetting the director does not bring it back. Building in basic
        // mode raises it whether or not the notice appears: 0 becomes 1 with the notice, 1 becomes
        // 2 without it.
        MenuSence::baseModeConfirmShowdCount = c.counterBefore;
        if (c.switchFile == "404") {
            server.serve("not here", 404);
        } else {
            server.serve(c.switchFile);
        }
        // Cleared before the menu opens, not after, because building the menu can itself send an
        // answer that the case expects.
        bridged.clear();

        MenuSence* menu = open<MenuSence>();
        ASSERT_NE(menu, nullptr);
        // Where the built menu starts.
        const Screen first = c.before.baseMode && c.counterBefore == 0                          ? Screen::BasicNotice
                             : (!c.before.agree && c.before.useTime == 0 && !c.before.baseMode) ? Screen::AgeDialog
                                                                                                : Screen::Menu;
        // Basic mode with a count of 0 starts on the notice, and with a count of 1 on the plain
        // menu. Without basic mode, the age question comes only when there is neither consent nor
        // a use count.
        EXPECT_EQ(screenOf(flowOf(menu)), name(first));
        for (const Step& step : c.steps) {
            act(menu, step.action);
            // screenOf gives "Several" when two dialogs are up at once, which matches no expected
            // name, so a dialog left open behind another fails here too.
            EXPECT_EQ(screenOf(flowOf(menu)), name(step.after)) << "after " << step.action;
        }
        // Holds for the exit cases as well: "parent exit" has used up 0.1 s by now and
        // "second-start exit" no time at all.
        EXPECT_FALSE(ended()) << "the app ends only 0.2 s after the exit";
        // Eight frames, which carry the exit cases to their end and give the others the chance to
        // end wrongly.
        wait(0.2);
        EXPECT_EQ(ended(), c.ended);

        EXPECT_EQ(GameSetting::get(GameSetting::isUserAgreeYszc), c.after.agree);
        EXPECT_EQ(GameSetting::get(GameSetting::isBaseMode), c.after.baseMode);
        EXPECT_EQ(GameSetting::get(GameSetting::appUseTimeNew), c.after.useTime);
        if (c.after.age14more) {
            EXPECT_EQ(GameSetting::get(GameSetting::age14more), *c.after.age14more);
        }
        EXPECT_EQ(MenuSence::baseModeConfirmShowdCount, c.counterAfter);
        ASSERT_NE(hubOf(menu), nullptr);
        EXPECT_EQ(hubOf(menu)->isVisible(), c.hubShown);
        // Compares order and number as well as content, so an answer sent twice fails.
        EXPECT_EQ(bridged, c.bridged);
        // No flow stores both as true.
        EXPECT_FALSE(GameSetting::get(GameSetting::isUserAgreeYszc) && GameSetting::get(GameSetting::isBaseMode));
    }
}

}  // namespace
}  // namespace consenttest
