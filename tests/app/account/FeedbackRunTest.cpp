// The feedback form driven through the headless program against a recording HTTPS back-end: the
// commit button follows the text, the typed text reaches the server as one field byte for byte,
// one request per visit, and the result panel whatever the server answers.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <string>

#include "tests/app/account/AccountRun.h"

namespace {

using accountrun::at;
using accountrun::BackendSession;
using tavrelrun::Json;

constexpr int kW = 800, kH = 480;
const std::string kUserId = "4821931766000000";

size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The first `count` code points of s.
std::string prefix(const std::string& s, size_t count) {
    size_t i = 0, seen = 0;
    while (i < s.size()) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == count) break;
            ++seen;
        }
        ++i;
    }
    return s.substr(0, i);
}

// A text past the 500 characters the box takes, full of what a form body must keep apart.
std::string longFeedback() {
    const std::string piece = "a&b=c+d%2 e#\n意见,反馈\\?";
    std::string s;
    while (codePoints(s) < 505) s += piece;
    return prefix(s, 505);
}

bool enabled(const Json& tree, int tag) {
    const Json* b = accountrun::button(accountrun::layer(tree, "CommentSence"), tag);
    if (b == nullptr) {
        ADD_FAILURE() << "no button " << tag;
        return false;
    }
    return (*b)["enabled"].b;
}

const Json* editBox(const Json& tree) {
    auto boxes = accountrun::ofKind(accountrun::layer(tree, "CommentSence"), "edit_box");
    return boxes.size() == 1 ? boxes[0] : nullptr;
}

TEST(FeedbackRun, TypedTextArrivesOnceAsOneFieldAndTheFormCloses) {
    testsupport::TestEngine engine_;
    BackendSession session;
    ASSERT_TRUE(session.server().running());
    accountrun::seed(session, {{"user_id", kUserId}});
    const std::string text = longFeedback();
    const std::string kept = prefix(text, 500);
    ASSERT_EQ(codePoints(kept), 500u);

    const std::string box = at(0.5, 0.40, kW, kH), commit = at(0.35, 0.10, kW, kH);
    std::string script = tavrelrun::openWait();
    script += "tree " + session.out("start.json") + "\n";
    script += "tap " + box + "\ntype ab\ntree " + session.out("typed.json") + "\n";
    script += "erase 2\ntree " + session.out("erased.json") + "\n";
    script += "type " + accountrun::typed(text) + "\ntree " + session.out("full.json") + "\n";
    script += "tap " + commit + "\nwait 0.5\ntree " + session.out("sent.json") + "\n";
    // A second try from the same visit: commit again, type again, the back picture under the panel.
    script += "tap " + commit + "\ntap " + box + "\ntype more\ntap " + commit + "\n";
    script += "tap " + at(0.93, 0.90, kW, kH) + "\nwait 1.5\ntree " + session.out("still.json") + "\n";
    script += "settings " + session.out("settings.json") + "\nkey back\nwait 1.5\n";
    ASSERT_EQ(session.run(script, kW, kH, "CommentSence"), 0) << session.errors();

    // The commit button follows the text.
    EXPECT_FALSE(enabled(session.json("start.json"), 1));
    EXPECT_TRUE(enabled(session.json("typed.json"), 1));
    EXPECT_FALSE(enabled(session.json("erased.json"), 1));
    const Json full = session.json("full.json");
    EXPECT_TRUE(enabled(full, 1));
    ASSERT_NE(editBox(full), nullptr);
    EXPECT_EQ((*editBox(full))["text"].str, kept);

    // Sent: commit and box disabled, the panel up, and it stays so.
    for (const char* name : {"sent.json", "still.json"}) {
        SCOPED_TRACE(name);
        const Json tree = session.json(name);
        EXPECT_FALSE(enabled(tree, 1));
        ASSERT_NE(editBox(tree), nullptr);
        EXPECT_FALSE((*editBox(tree))["enabled"].b);
        EXPECT_EQ((*editBox(tree))["text"].str, kept);
        EXPECT_TRUE(accountrun::panelShown(accountrun::layer(tree, "CommentSence")));
    }

    // Exactly one request, its comment the typed text byte for byte.
    const auto got = session.server().received();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/app/addComment.php");
    EXPECT_EQ(got[0].contentType, "application/x-www-form-urlencoded");
    const auto fields = backend::fields(got[0].body);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].first, "packge");
    EXPECT_EQ(fields[0].second, "com.quen.tavrel");
    EXPECT_EQ(fields[1].first, "comment");
    EXPECT_EQ(fields[1].second, kept);
    EXPECT_EQ(fields[2].first, "userid");
    EXPECT_EQ(fields[2].second, kUserId);
    EXPECT_EQ(session.json("settings.json")["user_comment"].str, kept);

    // The event log shows the same request and its answer.
    int posts = 0;
    for (const auto& e : session.events()) {
        if (e.event == "http") {
            ++posts;
            EXPECT_EQ(e.fields["method"].str, "POST");
            EXPECT_EQ(e.fields["address"].str, "https://" + session.server().host() + "/app/addComment.php");
            EXPECT_EQ(e.fields["body"].str, got[0].body);
        }
        if (e.event == "http_done") {
            EXPECT_TRUE(e.fields["ok"].b);
        }
    }
    EXPECT_EQ(posts, 1);

    // The touch on the back picture under the panel did nothing; the back key went to the hub.
    const auto scenes = session.scenes();
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back(), "MySence");
    EXPECT_EQ(session.times("scene", "class", "MySence").size(), 1u);
}

TEST(FeedbackRun, WaysBackToTheHubWhileEditing) {
    struct Way {
        const char* name;
        std::string steps;
    };
    const std::vector<Way> ways = {
        {"cancel", "tap " + at(0.65, 0.10, kW, kH) + "\n"},
        {"back picture", "tap " + at(0.93, 0.90, kW, kH) + "\n"},
        {"back key", "key back\n"},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        BackendSession session;
        std::string script = tavrelrun::openWait() + "tap " + at(0.5, 0.40, kW, kH) + "\ntype draft\n" + way.steps +
                             "wait 1.5\nsettings " + session.out("settings.json") + "\n";
        ASSERT_EQ(session.run(script, kW, kH, "CommentSence"), 0) << session.errors();
        const auto hub = session.times("scene", "class", "MySence");
        ASSERT_EQ(hub.size(), 1u);
        // The fade of 1.0 s starts with the click.
        const auto clicks = session.times("sound", "file", "ef_btn.mp3");
        ASSERT_FALSE(clicks.empty());
        EXPECT_NEAR(hub[0] - clicks.back(), 1.0, 0.06);
        EXPECT_TRUE(session.server().received().empty());
        EXPECT_TRUE(session.json("settings.json")["user_comment"].str.empty());
    }
}

TEST(FeedbackRun, ResultPanelShowsWhateverTheServerAnswers) {
    struct Answer {
        const char* name;
        int status;  // 0: nothing listens
    };
    for (const Answer& a : {Answer{"200", 200}, Answer{"500", 500}, Answer{"down", 0}}) {
        SCOPED_TRACE(a.name);
        BackendSession session;
        if (a.status == 0)
            session.useBackend("127.0.0.1:" + std::to_string(backend::deadPort()));
        else
            session.server().answerWith(a.status);
        std::string script = tavrelrun::openWait() + "tap " + at(0.5, 0.40, kW, kH) + "\ntype 你好 & bye\n" + "tap " +
                             at(0.35, 0.10, kW, kH) + "\nwait 0.5\ntree " + session.out("sent.json") + "\nsettings " +
                             session.out("settings.json") + "\n";
        ASSERT_EQ(session.run(script, kW, kH, "CommentSence"), 0) << session.errors();
        EXPECT_TRUE(accountrun::panelShown(accountrun::layer(session.json("sent.json"), "CommentSence")));
        EXPECT_EQ(session.json("settings.json")["user_comment"].str, "你好 & bye");
        EXPECT_EQ(session.server().received().size(), a.status == 0 ? 0u : 1u);
        int answers = 0;
        for (const auto& e : session.events()) {
            if (e.event != "http_done") continue;
            ++answers;
            EXPECT_EQ(e.fields["ok"].b, a.status == 200);
            EXPECT_EQ(static_cast<int>(e.fields["status"].num), a.status);
        }
        EXPECT_EQ(answers, 1);
    }
}

}  // namespace
