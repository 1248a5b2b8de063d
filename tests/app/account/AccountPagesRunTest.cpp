// Account update, account deletion, consent withdrawal and the personal information list driven
// through the headless program against a recording HTTPS back-end.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/account/AccountRun.h"

namespace {

using accountrun::at;
using accountrun::BackendSession;
using accountrun::Json;

// Drives the account pages through scripted headless runs and checks what the runs leave behind:
// control trees dumped to JSON, settings, scenes visited, host events and the forms the back-end
// received. A script is built as one string of taps, waits and dumps, and the assertions come only
// after the run has ended, so a state to be checked has to be dumped by the script at the moment
// it exists. Stored settings are seeded before the run starts. Tap positions are fractions scaled
// by this width and height, so the same pair must go to both at() and run().
constexpr int kW = 800, kH = 480;
// Digits only, which form encoding leaves as they are, so an expected body can be built by plain
// concatenation.
const std::string kUserId = "3179051766000123";

// Null stands for no box as well as for several, so a non-null result also proves that the box is
// the only one. The pointer leads into the given tree, which must outlive it.
const Json* onlyEditBox(const Json& page) {
    auto boxes = accountrun::ofKind(page, "edit_box");
    return boxes.size() == 1 ? boxes[0] : nullptr;
}

// Reads the enabled flag of the button with tag 1. A missing button is recorded as a failure here,
// because the returned false alone would satisfy the callers that expect a disabled button.
bool okEnabled(const Json& tree) {
    const Json* ok = accountrun::button(accountrun::layer(tree, "AccountUpdateSence"), 1);
    if (ok == nullptr) {
        ADD_FAILURE() << "no OK button";
        return false;
    }
    return (*ok)["enabled"].b;
}

TEST(AccountUpdateRun, OpensWithTheLastTextAndSendsTheEditedOne) {
    testsupport::TestEngine engine_;
    BackendSession session;
    // Holds multi-byte characters, a line break and the form separators, so the box has to show
    // stored text unchanged and not some encoded or flattened form of it.
    const std::string last = "旧的反馈\nold & =";
    accountrun::seed(session, {{"user_id", kUserId}, {"user_comment", last}});
    const std::string box = at(0.5, 0.445, kW, kH);
    std::string script = tavrelrun::openWait() + "tree " + session.out("open.json") + "\n";
    script += "tap " + box + "\ntype !\ntree " + session.out("changed.json") + "\n";
    // The box now holds 13 characters: 4 Chinese ones, the line break, 7 of the second line and
    // the typed mark. Erasing 20 therefore goes past the start and leaves it empty.
    script += "erase 20\ntree " + session.out("empty.json") + "\n";
    // The doubled backslash reaches the script as backslash and n, which the runner types as a
    // line break; a real line break here would end the command. The plus, spaces and percent sign
    // are there to exercise the form encoding.
    script += "type new + text\\nsecond line 100%\ntree " + session.out("edited.json") + "\n";
    script += "tap " + at(0.35, 0.10, kW, kH) + "\nwait 0.5\ntree " + session.out("sent.json") + "\n";
    // A second tap on OK after the form has gone out. It must not send again, which the count of
    // received requests checks later.
    script += "tap " + at(0.35, 0.10, kW, kH) + "\nsettings " + session.out("settings.json") + "\n";
    // The panel's back button, then the list shows the new text.
    script += "tap " + at(0.5, 0.22, kW, kH) + "\nwait 1.5\ntap " + at(0.30, 0.19, kW, kH) + "\nwait 1.5\n";
    script += "tree " + session.out("list.json") + "\n";
    ASSERT_EQ(session.run(script, kW, kH, "AccountUpdateSence"), 0) << session.errors();

    const Json open = session.json("open.json");
    ASSERT_NE(onlyEditBox(accountrun::layer(open, "AccountUpdateSence")), nullptr);
    EXPECT_EQ((*onlyEditBox(accountrun::layer(open, "AccountUpdateSence")))["text"].str, last);
    // OK is off while the box equals the stored text and while it is empty, and on once the text
    // is both different and non-empty. The four dumps walk through these states in order.
    EXPECT_FALSE(okEnabled(open));
    EXPECT_TRUE(okEnabled(session.json("changed.json")));
    EXPECT_FALSE(okEnabled(session.json("empty.json")));
    EXPECT_TRUE(okEnabled(session.json("edited.json")));
    const Json sent = session.json("sent.json");
    // After sending, both OK and the box are locked and the result panel is up, so the text cannot
    // be edited or sent again from this page.
    EXPECT_FALSE(okEnabled(sent));
    EXPECT_FALSE((*onlyEditBox(accountrun::layer(sent, "AccountUpdateSence")))["enabled"].b);
    EXPECT_TRUE(accountrun::panelShown(accountrun::layer(sent, "AccountUpdateSence")));

    const std::string edited = "new + text\nsecond line 100%";
    const auto got = session.server().received();
    // Two taps on OK, one request. The assertion also guards the indexing below.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/app/accountUpdate.php");
    const auto fields = backend::fields(got[0].body);
    // The fields are compared by index, so their order is fixed by this test along with their
    // number and values.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], (std::pair<std::string, std::string>("packge", "com.quen.tavrel")));
    EXPECT_EQ(fields[1], (std::pair<std::string, std::string>("comment", edited)));
    EXPECT_EQ(fields[2], (std::pair<std::string, std::string>("userid", kUserId)));
    EXPECT_EQ(session.json("settings.json")["user_comment"].str, edited);

    const auto scenes = session.scenes();
    // Guards the size() - 2 below. The last two entries show that the panel's button led to the
    // hub and the hub's tap to the list.
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[scenes.size() - 2], "MySence");
    EXPECT_EQ(scenes.back(), "MyCollectInfoSence");
    const Json list = session.json("list.json");
    const auto cards = accountrun::cards(list);
    ASSERT_EQ(cards.size(), 3u);
    // The list shows the line break as a space, while the settings checked above keep the real
    // break.
    EXPECT_EQ(accountrun::cardTexts(*cards[2]).at(accountrun::kContent), "new + text second line 100%");
}

TEST(AccountUpdateRun, WithNothingStoredTheBoxShowsThePlaceholder) {
    testsupport::TestEngine engine_;
    BackendSession session;
    // Nothing is seeded, so the page opens without stored feedback. The back key is pressed
    // without sending, and the wait gives the scene change time to finish.
    std::string script = tavrelrun::openWait() + "tree " + session.out("open.json") + "\nkey back\nwait 1.5\n";
    ASSERT_EQ(session.run(script, kW, kH, "AccountUpdateSence"), 0) << session.errors();
    const Json open = session.json("open.json");
    const Json* box = onlyEditBox(accountrun::layer(open, "AccountUpdateSence"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ((*box)["text"].str, "");
    EXPECT_EQ((*box)["placeholder"].str, accountrun::text("please_input"));
    EXPECT_FALSE(okEnabled(open));
    EXPECT_EQ(session.scenes().back(), "MySence");
    // Opening and leaving the page must not contact the back-end.
    EXPECT_TRUE(session.server().received().empty());
}

TEST(DelAccountRun, DeletionSendsPackageAndUserIdAndEmptiesTheFeedback) {
    testsupport::TestEngine engine_;
    BackendSession session;
    accountrun::seed(
        session,
        {{"user_id", kUserId}, {"user_comment", "my feedback"}, {"isUserAgreeYszc", true}, {"isBaseMode", false}});
    std::string script = tavrelrun::openWait() + "tap " + at(0.35, 0.10, kW, kH) + "\nwait 0.5\n";
    script += "tree " + session.out("deleted.json") + "\nsettings " + session.out("settings.json") + "\n";
    // Confirm and the page's back button under the panel do nothing more.
    script += "tap " + at(0.35, 0.10, kW, kH) + "\ntap " + at(0.65, 0.10, kW, kH) + "\nwait 1.5\n";
    script += "tree " + session.out("still.json") + "\n";
    script += "tap " + at(0.5, 0.22, kW, kH) + "\nwait 1.5\ntap " + at(0.30, 0.19, kW, kH) + "\nwait 1.5\n";
    script += "tree " + session.out("list.json") + "\n";
    ASSERT_EQ(session.run(script, kW, kH, "DelAccountSence"), 0) << session.errors();

    // The second dump was taken after the extra taps and a wait long enough for a scene change, so
    // equal results show that the panel kept the page in place.
    for (const char* name : {"deleted.json", "still.json"}) {
        SCOPED_TRACE(name);
        const Json tree = session.json(name);
        const Json& page = accountrun::layer(tree, "DelAccountSence");
        EXPECT_TRUE(accountrun::panelShown(page));
        ASSERT_NE(accountrun::button(page, 1), nullptr);
        EXPECT_FALSE((*accountrun::button(page, 1))["enabled"].b);
    }
    const auto got = session.server().received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/app/delAccount.php");
    // The whole body is compared, so an additional field or another order would fail as well.
    EXPECT_EQ(got[0].body, "packge=com.quen.tavrel&userid=" + kUserId);
    const Json settings = session.json("settings.json");
    // Only the feedback is emptied; the user id and the consent survive the deletion.
    EXPECT_EQ(settings["user_comment"].str, "");
    EXPECT_EQ(settings["user_id"].str, kUserId);
    EXPECT_TRUE(settings["isUserAgreeYszc"].b);

    // Back on the hub, then the list: nothing counts as collected any more.
    const auto scenes = session.scenes();
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[scenes.size() - 2], "MySence");
    EXPECT_EQ(scenes.back(), "MyCollectInfoSence");
    const Json list = session.json("list.json");
    const auto cards = accountrun::cards(list);
    ASSERT_EQ(cards.size(), 3u);
    for (const Json* card : cards) {
        const auto texts = accountrun::cardTexts(*card);
        // Needed before the indexing below, where the highest index used is 10.
        ASSERT_EQ(texts.size(), 11u);
        EXPECT_EQ(texts[accountrun::kStatus], accountrun::text("my_cinfo_qingkuang_no"));
        EXPECT_EQ(texts[accountrun::kContent], accountrun::text("my_cinfo_infocontent_no"));
    }
}

TEST(CheHuiYszcRun, WithdrawalResetsConsentTellsTheHostAndEndsTheApp) {
    testsupport::TestEngine engine_;
    BackendSession session;
    accountrun::seed(
        session, {{"user_id", kUserId}, {"user_comment", "keep me"}, {"isUserAgreeYszc", true}, {"isBaseMode", true}});
    std::string script = tavrelrun::openWait() + "tap " + at(0.35, 0.10, kW, kH) + "\nwait 0.5\n";
    script += "tree " + session.out("withdrawn.json") + "\n";
    // With the panel up the back key and the page's buttons under it do nothing.
    script += "key back\ntap " + at(0.65, 0.10, kW, kH) + "\nwait 1.5\ntree " + session.out("still.json") + "\n";
    // The exit button is the last tap. The wait of 2 s is far longer than the 0.2 s delay, so the
    // app ends by itself inside the run and not because the script ran out.
    script += "tap " + at(0.5, 0.22, kW, kH) + "\nwait 2\n";
    ASSERT_EQ(session.run(script, kW, kH, "CheHuiYszcSence"), 0) << session.errors();

    for (const char* name : {"withdrawn.json", "still.json"}) {
        SCOPED_TRACE(name);
        const Json tree = session.json(name);
        const Json& page = accountrun::layer(tree, "CheHuiYszcSence");
        EXPECT_TRUE(accountrun::panelShown(page));
        ASSERT_NE(accountrun::button(page, 1), nullptr);
        EXPECT_FALSE((*accountrun::button(page, 1))["enabled"].b);
    }
    EXPECT_EQ(session.scenes().back(), "CheHuiYszcSence");

    const auto got = session.server().received();
    ASSERT_EQ(got.size(), 1u);
    // Withdrawal posts the same form to the same path as account deletion.
    EXPECT_EQ(got[0].path, "/app/delAccount.php");
    EXPECT_EQ(got[0].body, "packge=com.quen.tavrel&userid=" + kUserId);

    // The host is told "does not agree", once.
    int reports = 0;
    for (const auto& e : session.events()) {
        if (e.event != "bridge" || e.fields["method"].str != "isUserAgreeYszc") continue;
        ++reports;
        EXPECT_FALSE(e.fields["arg"].b);
        // The type is checked besides the value, so that only a real boolean false passes.
        EXPECT_EQ(e.fields["arg"].type, Json::Type::BOOL);
    }
    EXPECT_EQ(reports, 1);

    // The app ends itself 0.2 s after the exit button.
    const auto ended = session.times("exit", "", "");
    // The click sound marks the moment of a press, and the last click belongs to the exit button.
    // A click at 5.00 s allows an exit between 5.17 and 5.23 s.
    const auto clicks = session.times("sound", "file", "ef_btn.mp3");
    ASSERT_EQ(ended.size(), 1u);
    ASSERT_FALSE(clicks.empty());
    EXPECT_NEAR(ended[0] - clicks.back(), 0.2, 0.03);

    // Read from the store after the program has ended, so this is what was really saved. Unlike
    // deletion, withdrawal keeps the feedback text.
    const auto stored = accountrun::stored(session);
    EXPECT_FALSE(stored.at("isUserAgreeYszc").asBool());
    EXPECT_FALSE(stored.at("isBaseMode").asBool());
    EXPECT_EQ(stored.at("user_comment").asString(), "keep me");

    // The next launch finds the consent undecided.
    ASSERT_EQ(session.run(tavrelrun::openWait() + "settings " + session.out("next.json") + "\n", kW, kH, ""), 0)
        << session.errors();
    EXPECT_EQ(session.scenes().back(), "MenuSence");
    const Json next = session.json("next.json");
    EXPECT_FALSE(next["isUserAgreeYszc"].b);
    EXPECT_FALSE(next["isBaseMode"].b);
}

TEST(CheHuiYszcRun, CancelAndTheBackKeyReturnToTheHubBeforeConfirming) {
    testsupport::TestEngine engine_;
    // Both entries are spelled as std::string because a braced list in a range-for needs one
    // common type.
    for (const std::string& way : {"tap " + at(0.65, 0.10, kW, kH), std::string("key back")}) {
        SCOPED_TRACE(way);
        // A new session for each way keeps the settings, events and requests of one from showing
        // up in the other.
        BackendSession session;
        accountrun::seed(session, {{"isUserAgreeYszc", true}});
        std::string script = tavrelrun::openWait() + way + "\nwait 1.5\nsettings " + session.out("s.json") + "\n";
        ASSERT_EQ(session.run(script, kW, kH, "CheHuiYszcSence"), 0) << session.errors();
        EXPECT_EQ(session.scenes().back(), "MySence");
        EXPECT_TRUE(session.json("s.json")["isUserAgreeYszc"].b);
        EXPECT_TRUE(session.server().received().empty());
        // No host call of any kind is accepted here, not just the consent report.
        for (const auto& e : session.events()) EXPECT_NE(e.event, "bridge");
    }
}

}  // namespace
