// The back-end form body as a table of texts: what the pages send for each kind of text, and that
// the back-end's decoding gives every field back byte for byte. Also the line-break replacement
// of the personal information list.
#include "tests/support/TestEngine.h"
#include "app/account/BackendForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/account/CommentSence.h"
#include "app/account/MyCollectInfoSence.h"
#include "tests/app/account/BackendServer.h"
#include "stage/base/MainQueue.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/AppConfig.h"

namespace {

// Checks the form bodies BackendForm builds, the addresses it forms, which receivers hear an
// answer, and the text replacement used by the information list. The body and replacement tests
// are plain tables run through one loop. The answer test posts to a real local HTTPS server, waits
// for the client and then runs the main queue, which is where the handlers get called. Settings,
// HTTP client and main queue are shared by the whole process, so the tests that change settings
// clear them before and after.
struct FormCase {
    const char* name;
    std::string comment;
    std::string encoded;  // the comment as it stands in the body
};

// Letters, digits and the marks - . _ ~ stay as they are; every other byte becomes a percent sign
// and two upper-case hex digits. A space is %20 and not a plus, and a three-byte character such as
// 意 gives three groups, %E6%84%8F.
const std::vector<FormCase> kForms = {
    {"empty", "", ""},
    {"plain", "abcXYZ019", "abcXYZ019"},
    {"unreserved marks stay", "-._~", "-._~"},
    {"field separators", "a&b=c", "a%26b%3Dc"},
    {"plus, space and percent", "1+1 = 2%", "1%2B1%20%3D%202%25"},
    {"line breaks", "one\ntwo\r\nthree", "one%0Atwo%0D%0Athree"},
    {"chinese (utf-8 bytes)", "意见反馈", "%E6%84%8F%E8%A7%81%E5%8F%8D%E9%A6%88"},
    {"a forged extra field", "x&userid=0&packge=evil", "x%26userid%3D0%26packge%3Devil"},
    {"address characters", "?#/:@[]!$'()*,;", "%3F%23%2F%3A%40%5B%5D%21%24%27%28%29%2A%2C%3B"},
    {"emoji (four bytes)", "\xF0\x9F\x98\x80", "%F0%9F%98%80"},
};

TEST(BackendForm, CommentBodyEncodesEveryValueAndDecodesBackByteForByte) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.name);
        // The user id contains a space to show that this value is encoded too, not just the
        // comment.
        const std::string body = BackendForm::commentBody(c.comment, "123456 1700000000");
        EXPECT_EQ(body, "packge=com.quen.tavrel&comment=" + c.encoded + "&userid=123456%201700000000");
        const auto got = backend::fields(body);
        // Still three fields when the comment itself holds & and =, since these are encoded and
        // cannot split the body.
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0], (std::pair<std::string, std::string>("packge", CommentSence::packge)));
        EXPECT_EQ(got[1], (std::pair<std::string, std::string>("comment", c.comment)));
        EXPECT_EQ(got[2], (std::pair<std::string, std::string>("userid", "123456 1700000000")));
    }
}

TEST(BackendForm, DeletionBodyHasNoCommentField) {
    EXPECT_EQ(BackendForm::deletionBody("9876541700000000"), "packge=com.quen.tavrel&userid=9876541700000000");
    // An empty id keeps its field name, so the body's shape does not depend on the value.
    EXPECT_EQ(BackendForm::deletionBody(""), "packge=com.quen.tavrel&userid=");
    EXPECT_EQ(BackendForm::deletionBody("a&b"), "packge=com.quen.tavrel&userid=a%26b");
}

TEST(BackendForm, AddressIsHttpsOnTheBackendHostSetting) {
    testsupport::TestEngine engine_;
    auto& settings = stage::AppConfig::instance();
    settings.clear();
    // The port is part of the setting and has to reach the address unchanged.
    settings.set("backend_host", "127.0.0.1:8443");
    EXPECT_EQ(BackendForm::address(BackendForm::kCommentPath), "https://127.0.0.1:8443/app/addComment.php");
    EXPECT_EQ(BackendForm::address(BackendForm::kAccountUpdatePath), "https://127.0.0.1:8443/app/accountUpdate.php");
    EXPECT_EQ(BackendForm::address(BackendForm::kDeleteAccountPath), "https://127.0.0.1:8443/app/delAccount.php");
    settings.clear();
}

// A page that hears the answer names itself its receiver: the answer reaches a page still there
// and is dropped for one that has gone; a form sent for no one goes on after its page.
TEST(BackendForm, AnAnswerForAPageThatHasGoneIsDropped) {
    testsupport::TestEngine engine_;
    backend::Server server;
    ASSERT_TRUE(server.running());
    auto& settings = stage::AppConfig::instance();
    settings.clear();
    settings.set("backend_host", server.host());
    auto& client = stage::HttpClient::instance();
    client.setCABundle(backend::Certificates::shared().ca);
    std::vector<std::string> heard;
    stage::Lifetime staying;
    // Held by pointer so that this receiver can be ended in the middle of the test, while the
    // other lives to its end.
    auto leaving = std::make_unique<stage::Lifetime>();
    // Builds a handler that notes who was answered and how. It refers to the list by reference, so
    // the list must outlive the delivery.
    auto handler = [&heard](const char* who) {
        return [&heard, who](stage::HttpClient*, const stage::HttpResponse& r) {
            heard.push_back(std::string(who) + (r.succeeded() ? " ok" : " failed"));
        };
    };
    BackendForm::post(BackendForm::kCommentPath, "a=1", handler("staying"), staying.ref());
    BackendForm::post(BackendForm::kCommentPath, "a=2", handler("leaving"), leaving->ref());
    BackendForm::post(BackendForm::kCommentPath, "a=3", handler("anyone"));
    // Ends the receiver after its form was posted but before the queue delivers the answers, as
    // when a page is left with a request under way.
    leaving.reset();
    ASSERT_TRUE(client.waitForAnswers(10));
    // Must follow the wait: the answers have to be in before the queue is run, or the list would
    // be compared too early.
    stage::MainQueue::instance().runPending();
    // The three requests may finish in any order, so the list is sorted before the comparison.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"anyone ok", "staying ok"}));
    client.shutdown();
    client.setCABundle("");
    settings.clear();
}

struct ReplaceCase {
    std::string text, from, to, expected;
};

// The search goes on behind the inserted text. Replacing "a" by "aa" in "aaa" gives six letters
// and ends, where reading the inserted text again would go on forever. An empty search text leaves
// the string unchanged.
TEST(StringReplace, ReplacesLeftToRightWithoutReadingInsertedText) {
    const std::vector<ReplaceCase> cases = {
        {"a\nb\nc", "\n", " ", "a b c"},
        {"\n\nx\n", "\n", " ", "  x "},
        {"no breaks", "\n", " ", "no breaks"},
        {"", "\n", " ", ""},
        // A replacement that holds what it replaces ends after one pass.
        {"\n\n", "\n", "\n\n", "\n\n\n\n"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"abab", "ab", "b", "bb"},
        {"abc", "", "x", "abc"},
        {"意\n见", "\n", " ", "意 见"},
    };
    for (const ReplaceCase& c : cases) {
        // The replacement works in place, so it gets a copy and the failure message can still show
        // the original text.
        std::string s = c.text;
        MyCollectInfoSence::string_replace(s, c.from, c.to);
        EXPECT_EQ(s, c.expected) << "text '" << c.text << "' from '" << c.from << "' to '" << c.to << "'";
    }
}

}  // namespace
