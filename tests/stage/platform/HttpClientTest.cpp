// The HTTP client against a real HTTPS server on 127.0.0.1, with a CA and a server certificate
// made for the test run.
#include "tests/support/TestEngine.h"
#include "stage/platform/net/HttpClient.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "stage/base/MainQueue.h"
#include "stage/platform/system/Observer.h"
#include "tests/support/FormBody.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestServerProcess.h"

namespace fs = std::filesystem;
using stage::HttpClient;
using stage::HttpRequest;
using stage::HttpResponse;
using stage::Lifetime;
using stage::MainQueue;

namespace {

using testtls::Certificates;

// Gives 4096 bytes stepping by 37 modulo 256. Since 37 is odd, each run of 256 takes every byte
// value before the two overrides: index 7 gives 259 & 0xff = 3. Code that stops at a NUL or alters
// line ends is therefore caught. Index 100 would hold 116 and is forced to NUL, which puts a NUL
// inside the first run too.
std::string binaryBody() {
    std::string s;
    for (int i = 0; i < 4096; ++i) s.push_back(static_cast<char>((i * 37) & 0xff));
    s[0] = '\0';
    s[100] = '\0';
    return s;
}

// Each test gets a fresh server process, while the certificates are shared by the suite and the
// client is a process-wide singleton. That is why SetUp sets the client's options anew and
// TearDown stops it and empties the main queue.
class HttpClientThreaded : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    static void SetUpTestSuite() { certs_ = new Certificates(); }
    static void TearDownTestSuite() {
        delete certs_;
        certs_ = nullptr;
    }

    // The order matters: the server is built from the certificates, and the ports must be read
    // before the routes are made, because url() puts port_ into the redirect locations.
    void SetUp() override {
        ASSERT_TRUE(certs_->ok) << "could not make test certificates with openssl";
        server_ = std::make_unique<testserver::Process>(*certs_);
        ASSERT_TRUE(server_->ok()) << server_->why();
        port_ = server_->tlsPort();
        plainPort_ = server_->plainPort();
        // Fills in what the routes have in common; the special ones change further fields on the
        // returned copy before they are registered.
        auto route = [this](const std::string& method, const std::string& pattern, int status, const std::string& text,
                            const std::string& type = "text/plain") {
            testserver::Route r;
            r.method = method;
            r.pattern = pattern;
            r.status = status;
            r.text = text;
            r.type = type;
            return r;
        };
        std::vector<testserver::Route> routes = {
            route("GET", "/bytes", 200, binaryBody(), "application/octet-stream"),
            route("GET", "/pvset.txt", 200, "2"),
            route("GET", "/missing", 404, "not here"),
            route("GET", "/landing", 200, "landed"),
            route("POST", "/landing", 200, "landed"),
        };
        testserver::Route echo = route("POST", "/echo", 200, "");
        echo.echo = true;
        // This route and /big sit on either side of the size limit: exactly the default cap, which
        // must succeed, and one byte more, which must fail.
        testserver::Route exact = route("GET", "/exact", 200, "");
        exact.repeat = HttpClient::kDefaultMaxResponseBytes;
        testserver::Route big = route("GET", "/big", 200, "");
        big.repeat = HttpClient::kDefaultMaxResponseBytes + 1;
        // No length announced: the cap must hold while the body streams in.
        testserver::Route chunked = route("GET", "/big-chunked", 200, "");
        // 3 MiB sent 64 KiB at a time makes 48 chunks, so the limit has to be applied to a running
        // total.
        chunked.repeat = 3 * 1024 * 1024;
        chunked.chunk = 64 * 1024;
        chunked.fill = 'y';
        testserver::Route slow = route("GET", "/slow", 200, "slow");
        // Several tests lean on this delay: the 100 ms time-out and the waits of 50 ms and 250 ms
        // must all end before the answer comes. Change them together.
        slow.delayMs = 300;
        testserver::Route loop = route("GET", "/loop", 302, "");
        // The redirect points at itself, so following it never reaches a final answer and only a
        // limit in the client can end it.
        loop.location = url("/loop");
        // One byte every 20 ms for 5 s.
        testserver::Route trickle = route("GET", "/trickle", 200, "");
        trickle.repeat = 250;
        trickle.chunk = 1;
        trickle.fill = 't';
        trickle.pauseMs = 20;
        routes.insert(routes.end(), {echo, exact, big, chunked, slow, loop, trickle});
        // Redirects: /redirect/STATUS/plain leads to the plain HTTP server, /redirect/STATUS/tls
        // to /landing on this one.
        for (const char* method : {"GET", "POST"}) {
            for (const char* target : {"plain", "tls"}) {
                // The pattern is a regular expression whose group supplies the status:
                // /redirect/307/plain answers 307. The 0 passed here is not what gets sent.
                testserver::Route r = route(method, std::string(R"(/redirect/(\d+)/)") + target, 0, "moved");
                r.statusFromGroup = true;
                r.location = std::string(target) == "plain" ? server_->plainOrigin() + "/landing" : url("/landing");
                routes.push_back(r);
            }
            // The landing path also exists on the plain server, so a client that wrongly followed
            // a redirect there would get a 200 and show up in that server's request log, instead
            // of merely failing to connect.
            testserver::Route plain = route(method, "/landing", 200, "plain");
            plain.server = "plain";
            routes.push_back(plain);
        }
        // ASSERT_TRUE ends SetUp at the first route the server does not take, and gtest then skips
        // the test body.
        for (const testserver::Route& r : routes) ASSERT_TRUE(server_->route(r)) << r.command();

        auto& client = HttpClient::instance();
        // These settings stay on the singleton from one test to the next. Tests that need a
        // shorter time-out or another bundle change them after this point.
        client.setCABundle(certs_->ca);
        client.setConnectTimeoutMs(HttpClient::kDefaultConnectTimeoutMs);
        client.setTimeoutMs(5000);
        client.setMaxResponseBytes(HttpClient::kDefaultMaxResponseBytes);
        // Turns each event into one line, the event followed by " key=value" in field order, such
        // as "http_done address=... ok=true status=200". Tests compare whole lines, so the field
        // order is part of what they expect. The callback holds this, so it must be removed before
        // the fixture goes.
        stage::ServiceObserver::set([this](const std::string& event, const stage::ValueFields& fields) {
            std::string line = event;
            for (auto& [k, v] : fields) line += " " + k + "=" + v.asString();
            reports_.push_back(line);
        });
    }

    void TearDown() override {
        // The observer goes first because it writes to reports_. The client is shut down before
        // the queue is cleared, so that answers it queued until then are cleared too, and the
        // server stays up until the client has finished with it.
        stage::ServiceObserver::set(nullptr);
        HttpClient::instance().shutdown();
        HttpClient::instance().setCABundle("");
        HttpClient::instance().setTimeoutMs(HttpClient::kDefaultTimeoutMs);
        MainQueue::instance().clear();
        server_.reset();
    }

    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

    // Sends and runs the main queue, as the director does each frame, until the answer arrives.
    std::optional<HttpResponse> fetch(HttpRequest req, int maxMs = 10000) {
        // Stays empty when no callback runs within maxMs. Callers can thus tell "no answer at all"
        // from an answer that reports a failure, and they assert the first before looking at the
        // second.
        std::optional<HttpResponse> got;
        bool onMainThread = true;
        const auto mainId = std::this_thread::get_id();
        req.setResponseCallback([&](const HttpResponse& r) {
            // The thread is compared inside the callback, where delivery happens. If no callback
            // runs, the flag keeps its initial true and the empty result is what tells the caller.
            onMainThread = std::this_thread::get_id() == mainId;
            got = r;
        });
        HttpClient::instance().send(std::move(req));
        pumpUntil([&] { return got.has_value(); }, maxMs);
        EXPECT_TRUE(onMainThread);
        return got;
    }
    std::optional<HttpResponse> get(const std::string& address) {
        HttpRequest req;
        req.setUrl(address);
        return fetch(std::move(req));
    }
    // Checks the predicate before each run of the queue, so one that already holds returns without
    // delivering anything. A predicate that is always false simply runs the queue for maxMs, which
    // the tests use as a quiet period to catch late callbacks. Nothing is returned on a time-out,
    // so callers must check their condition again.
    template <class Pred>
    static void pumpUntil(Pred done, int maxMs) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
        while (!done() && std::chrono::steady_clock::now() < end) {
            MainQueue::instance().runPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Owned by the suite: made before its first test, deleted after its last, and read by every
    // SetUp in between.
    static Certificates* certs_;
    // "METHOD body" of each request that reached `path` on `server` ("tls" or "plain").
    std::vector<std::string> arrived(const std::string& server, const std::string& path) const {
        // The space is added even when there is no body, so a GET appears as "GET " with a
        // trailing space. The redirect table below spells its expectations the same way.
        std::vector<std::string> out;
        for (const testserver::Request& r : server_->requests())
            if (r.server == server && r.path == path) out.push_back(r.method + " " + r.body);
        return out;
    }
    // The last request the server received.
    testserver::Request lastRequest() const {
        const std::vector<testserver::Request> all = server_->requests();
        // With nothing received, a default Request is returned, so a comparison of its fields
        // fails in the normal way and back() is not called on an empty vector.
        return all.empty() ? testserver::Request{} : all.back();
    }

    std::unique_ptr<testserver::Process> server_;
    int port_ = 0;
    int plainPort_ = 0;
    std::vector<std::string> reports_;
};

Certificates* HttpClientThreaded::certs_ = nullptr;

TEST_F(HttpClientThreaded, GetDeliversBinaryBodyByteForByteOnTheMainThread) {
    auto r = get(url("/bytes"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded()) << r->getErrorBuffer();
    EXPECT_EQ(r->getResponseCode(), 200);
    EXPECT_EQ(r->getErrorBuffer(), "");
    const std::string expected = binaryBody();
    ASSERT_EQ(r->getResponseData().size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), r->getResponseData().begin()));
    // A request counts as pending until its answer has been handed over on the main thread, so the
    // count is back to zero here.
    EXPECT_EQ(HttpClient::instance().pendingCount(), 0u);

    auto one = get(url("/pvset.txt"));
    ASSERT_TRUE(one && one->succeeded());
    EXPECT_EQ(std::string(one->getResponseData().begin(), one->getResponseData().end()), "2");

    // Each request gives two reports, one when sent and one when done. Two requests run one after
    // the other give four, with the first one's pair at 0 and 1.
    ASSERT_EQ(reports_.size(), 4u);
    EXPECT_EQ(reports_[0], "http method=GET address=" + url("/bytes") + " body=");
    EXPECT_EQ(reports_[1], "http_done address=" + url("/bytes") + " ok=true status=200");
}

TEST_F(HttpClientThreaded, PostBodyArrivesAsSent) {
    // Contains the separators of a form body. Left unencoded, "a&b=c" would end the comment at "a"
    // and start a new field b; the check for three fields further down would then fail.
    const std::string comment = "a&b=c\nline two 你好 100%";
    const std::string body = "packge=" + HttpClient::urlEncode("com.quen.tavrel") +
                             "&comment=" + HttpClient::urlEncode(comment) + "&userid=" + HttpClient::urlEncode("42");
    HttpRequest req;
    req.setRequestType(HttpRequest::Type::POST);
    req.setUrl(url("/echo"));
    req.setRequestData(body);
    auto r = fetch(req);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded()) << r->getErrorBuffer();
    const testserver::Request seen = lastRequest();
    EXPECT_EQ(seen.path, "/echo");
    EXPECT_EQ(seen.body, body);
    // The test sets no content type, so this is what the client sends by itself for a POST.
    EXPECT_EQ(seen.type, "application/x-www-form-urlencoded");
    EXPECT_EQ(std::string(r->getResponseData().begin(), r->getResponseData().end()), body);
    // The encoded comment decodes back to one field holding the text.
    const auto params = testform::fields(body);
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[1], (std::pair<std::string, std::string>("comment", comment)));
    EXPECT_EQ(reports_.front(), "http method=POST address=" + url("/echo") + " body=" + body);

    // A body with NUL bytes goes out whole.
    const std::string binary = binaryBody();
    // The length has to be passed, because the body starts with a NUL and would be empty as a C
    // string. The type and address are still set, since fetch was given a copy of the request.
    req.setRequestData(binary.data(), binary.size());
    r = fetch(req);
    ASSERT_TRUE(r && r->succeeded());
    EXPECT_EQ(lastRequest().body, binary);
}

// Escaping works on bytes, so one character of three UTF-8 bytes becomes three escapes. A space
// becomes %20, and a plus sign becomes %2B, since a form decoder would read a bare plus as a
// space.
TEST_F(HttpClientThreaded, UrlEncodeEscapesEverythingButUnreserved) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d", "a%20b%26c%3Dd"},
        {"\n\r+/?#%", "%0A%0D%2B%2F%3F%23%25"},
        {"\xe4\xbd\xa0", "%E4%BD%A0"},
        {std::string("x\0y", 3), "x%00y"},
    };
    for (const Case& c : cases) EXPECT_EQ(HttpClient::urlEncode(c.in), c.out) << c.in;
}

TEST_F(HttpClientThreaded, ErrorStatusRefusedAndOversizeAreFailures) {
    // A port nothing listens on: bind one, learn its number, close it.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, which asks the kernel to choose a free one.
    // getsockname then reads the choice back, and this must happen before the socket is closed.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    const int closedPort = ntohs(addr.sin_port);
    close(s);

    // A status of 0 means that the response code is not checked. The two oversize cases expect 200
    // and still a failure: the server answered well, but the body went over the cap.
    struct Case {
        std::string address;
        long status;
    };
    const Case cases[] = {
        {url("/missing"), 404},     {"https://127.0.0.1:" + std::to_string(closedPort) + "/", 0}, {url("/big"), 200},
        {url("/big-chunked"), 200}, {"gopher://127.0.0.1:" + std::to_string(port_) + "/", 0},     {"not a url", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto r = get(c.address);
        ASSERT_TRUE(r) << "no answer delivered";
        EXPECT_FALSE(r->succeeded());
        EXPECT_NE(r->getErrorBuffer(), "");
        if (c.status) {
            EXPECT_EQ(r->getResponseCode(), c.status);
        }
    }
    auto exact = get(url("/exact"));  // exactly at the cap is fine
    ASSERT_TRUE(exact);
    EXPECT_TRUE(exact->succeeded()) << exact->getErrorBuffer();
    EXPECT_EQ(exact->getResponseData().size(), HttpClient::kDefaultMaxResponseBytes);
    EXPECT_NE(
        std::find(reports_.begin(), reports_.end(), "http_done address=" + url("/missing") + " ok=false status=404"),
        reports_.end());
}

// Every redirect status, for GET and POST, to a plain HTTP address and to an https one. Nothing
// ever reaches the plain server; a POST keeps its body or fails.
TEST_F(HttpClientThreaded, RedirectsLeadOnlyToHttpsAndNeverDropAPostBody) {
    const std::string body = "packge=com.quen.tavrel&userid=42&comment=secret";
    struct Case {
        HttpRequest::Type type;
        int status;
        bool ok;              // to the https landing page
        const char* arrived;  // what the landing page saw then ("" nothing)
    };
    using T = HttpRequest::Type;
    // The table keeps c_str() pointers into this string, so it must live as long as the table and
    // must not be changed.
    const std::string post = "POST " + body;
    // 307 and 308 repeat the method and the body. 303 asks for a GET, so the landing page sees
    // "GET " and that counts as success. Following 301 or 302 with a GET would lose the body of a
    // POST, so those two must fail with nothing arriving. For example, POST with 307 to "tls"
    // expects "POST " plus the body, while to "plain" it expects a failure with status 307.
    const Case cases[] = {
        {T::GET, 301, true, "GET "},        {T::GET, 302, true, "GET "},  {T::GET, 303, true, "GET "},
        {T::GET, 307, true, "GET "},        {T::GET, 308, true, "GET "},  {T::POST, 301, false, ""},
        {T::POST, 302, false, ""},          {T::POST, 303, true, "GET "}, {T::POST, 307, true, post.c_str()},
        {T::POST, 308, true, post.c_str()},
    };
    for (const Case& c : cases) {
        for (const char* target : {"plain", "tls"}) {
            const bool toPlain = std::string(target) == "plain";
            SCOPED_TRACE(std::string(c.type == T::POST ? "POST " : "GET ") + std::to_string(c.status) + " to " +
                         target);
            // The log is emptied for each combination, so that what landed can be compared exactly
            // and not mixed with earlier requests.
            server_->clearRequests();
            HttpRequest req;
            req.setRequestType(c.type);
            req.setUrl(url("/redirect/" + std::to_string(c.status) + "/" + target));
            if (c.type == T::POST) req.setRequestData(body);
            auto r = fetch(req);
            ASSERT_TRUE(r) << "no answer delivered";
            const bool ok = !toPlain && c.ok;
            EXPECT_EQ(r->succeeded(), ok) << r->getErrorBuffer();
            // The response keeps the address that was asked for, even after a redirect was
            // followed.
            EXPECT_EQ(r->getUrl(), req.getUrl());
            if (ok) {
                EXPECT_EQ(r->getResponseCode(), 200);
                EXPECT_EQ(std::string(r->getResponseData().begin(), r->getResponseData().end()), "landed");
            } else {
                // A redirect that is not followed leaves its own status as the response code,
                // together with an error text.
                EXPECT_EQ(r->getResponseCode(), c.status);
                EXPECT_NE(r->getErrorBuffer(), "");
            }
            const std::vector<std::string> plainSeen = arrived("plain", "/landing");
            const std::vector<std::string> landed = arrived("tls", "/landing");
            // gtest evaluates the streamed message only when the check fails, so front() is called
            // only on a vector that has an element. The same holds for the landed check below.
            EXPECT_TRUE(plainSeen.empty()) << plainSeen.front();
            // !*c.arrived looks at the first character, so it is true for the "" entries, where
            // nothing may reach the landing page.
            if (toPlain || !*c.arrived) {
                EXPECT_TRUE(landed.empty()) << landed.front();
            } else {
                EXPECT_EQ(landed, std::vector<std::string>{c.arrived});
            }
        }
    }
    auto loop = get(url("/loop"));  // an endless chain ends
    ASSERT_TRUE(loop);
    EXPECT_FALSE(loop->succeeded());
    // The last answer received was itself a redirect, so its status remains.
    EXPECT_EQ(loop->getResponseCode(), 302);
}

TEST_F(HttpClientThreaded, UnknownCAAndWrongHostNameAreRefused) {
    auto& client = HttpClient::instance();
    client.setCABundle(certs_->otherCa);
    auto r = get(url("/bytes"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded());
    // The TLS handshake fails before any HTTP is exchanged, so there is neither a status nor a
    // body.
    EXPECT_EQ(r->getResponseCode(), 0);
    EXPECT_TRUE(r->getResponseData().empty());

    client.setCABundle("");  // the system's CAs do not know the test CA either
    r = get(url("/bytes"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded());

    // The right CA, but the certificate names 127.0.0.1 and not "localhost".
    client.setCABundle(certs_->ca);
    // The name leads to the same machine and port with a known CA, which leaves the host name as
    // the reason for the refusal.
    r = get("https://localhost:" + std::to_string(port_) + "/bytes");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded());
    EXPECT_TRUE(r->getResponseData().empty());
}

TEST_F(HttpClientThreaded, ServerThatNeverAnswersEndsInTimeout) {
    // Accepts connections (the kernel completes them) and never says a word.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(s, 4), 0);
    socklen_t len = sizeof addr;
    getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);

    // The lower bound of 350 ms leaves some slack under these 400 ms and shows that the client
    // really waited. The upper bound shows that the shorter time-out replaced the 5000 ms from
    // SetUp.
    HttpClient::instance().setTimeoutMs(400);
    const auto start = std::chrono::steady_clock::now();
    auto r = get("https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
    const auto took = std::chrono::steady_clock::now() - start;
    // The listening socket stays open until the request has ended; closed earlier, the connection
    // could be reset and the failure would not come from the time-out.
    close(s);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded());
    EXPECT_GE(took, std::chrono::milliseconds(350));
    EXPECT_LT(took, std::chrono::milliseconds(5000));

    // The time-out also ends a server that answers too slowly.
    HttpClient::instance().setTimeoutMs(100);
    r = get(url("/slow"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded());
}

TEST_F(HttpClientThreaded, AGoneReceiverDropsOnlyItsOwnAnswers) {
    auto& client = HttpClient::instance();
    // Requests carry a ref() of their owner. renew() ends the refs given out so far while the
    // Lifetime itself stays usable, as the later request with a new ref from ownerA shows.
    Lifetime ownerA, ownerB;
    int ranA = 0, ranB = 0;
    for (int i = 0; i < 3; ++i) {
        HttpRequest a;
        a.setUrl(url("/slow"));
        a.setReceiver(ownerA.ref());
        a.setResponseCallback([&](const HttpResponse&) { ++ranA; });
        client.send(a);
    }
    HttpRequest b;
    b.setUrl(url("/slow"));
    b.setReceiver(ownerB.ref());
    // Success adds 1 and failure adds 100, so the final 1 means exactly one successful answer; a
    // second delivery or a failure would give another number.
    b.setResponseCallback([&](const HttpResponse& r) { ranB += r.succeeded() ? 1 : 100; });
    client.send(b);
    EXPECT_EQ(client.pendingCount(), 4u);
    // Cancels the three requests of ownerA, which takes the count from 4 to 1, while the request
    // of ownerB must carry on.
    ownerA.renew();
    pumpUntil([&] { return client.pendingCount() == 1u; }, 1000);
    EXPECT_EQ(client.pendingCount(), 1u);
    pumpUntil([&] { return ranB > 0; }, 5000);
    pumpUntil([] { return false; }, 400);  // anything else that might still come
    EXPECT_EQ(ranA, 0);
    EXPECT_EQ(ranB, 1);

    // An answer already queued for the main thread is dropped as well.
    HttpRequest c;
    c.setUrl(url("/pvset.txt"));
    c.setReceiver(ownerA.ref());
    c.setResponseCallback([&](const HttpResponse&) { ++ranA; });
    client.send(c);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits without running the queue, since running it would deliver the answer. The owner has to
    // be renewed exactly between queueing and delivery, so that the check made at delivery is the
    // one under test.
    while (MainQueue::instance().pendingCount() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(MainQueue::instance().pendingCount(), 1u);
    ownerA.renew();
    MainQueue::instance().runPending();
    EXPECT_EQ(ranA, 0);
    // A dropped answer must not be reported either, so no line about its end may exist.
    for (const auto& line : reports_) EXPECT_EQ(line.find("http_done address=" + url("/pvset.txt")), std::string::npos);
}

// A receiver destroyed while its request is out: the transfer is aborted, its answer never
// delivered nor reported.
TEST_F(HttpClientThreaded, AReceiverDestroyedWithItsRequestOutHearsNothing) {
    auto& client = HttpClient::instance();
    int ran = 0;
    {
        // The end of this scope destroys the Lifetime, and that alone cancels the request; renew()
        // is not involved.
        Lifetime page;
        HttpRequest request;
        request.setUrl(url("/slow"));
        request.setReceiver(page.ref());
        request.setResponseCallback([&](const HttpResponse&) { ++ran; });
        client.send(request);
        EXPECT_EQ(client.pendingCount(), 1u);
    }
    EXPECT_TRUE(client.waitForAnswers(0.25));  // aborted: the server would take 300 ms
    EXPECT_EQ(client.pendingCount(), 0u);
    // Runs the queue well past the 300 ms of the server, so that a late answer would still be
    // noticed.
    pumpUntil([] { return false; }, 500);
    EXPECT_EQ(ran, 0);
    for (const auto& line : reports_) EXPECT_EQ(line.find("http_done address=" + url("/slow")), std::string::npos);
}

// The client itself aborts a transfer whose receiver has gone, with nothing called on it: the
// server sees the connection closed soon after, long before its answer would have ended.
TEST_F(HttpClientThreaded, ATransferIsAbortedSoonAfterItsReceiverGoes) {
    auto& client = HttpClient::instance();
    int ran = 0;
    // Held by pointer so that the test can destroy the receiver at a chosen moment with reset().
    auto page = std::make_unique<Lifetime>();
    HttpRequest request;
    request.setUrl(url("/trickle"));
    request.setReceiver(page->ref());
    request.setResponseCallback([&](const HttpResponse&) { ++ran; });
    client.send(request);
    int started = 0, cut = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // streams() fills in both counts, and a false result ends the loop early; the assertion after
    // it then fails unless the stream had already been counted.
    while (server_->streams(started, cut) && started == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(started, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // bytes are flowing
    const auto gone = std::chrono::steady_clock::now();
    page.reset();
    // Only time passes: no call of the client, no main queue run.
    end = gone + std::chrono::seconds(4);
    while (server_->streams(started, cut) && cut == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(cut, 1) << "the transfer ran on after its receiver went";
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_LT(closed - gone, std::chrono::milliseconds(1000));
    EXPECT_TRUE(client.waitForAnswers(1));
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(client.pendingCount(), 0u);
    for (const auto& line : reports_) EXPECT_EQ(line.find("http_done"), std::string::npos) << line;
}

TEST_F(HttpClientThreaded, WaitForAnswersWaitsWithoutRunningCallbacksAndCountsCancelledAsDone) {
    auto& client = HttpClient::instance();
    EXPECT_TRUE(client.waitForAnswers(0));  // nothing sent
    Lifetime owner;
    int ran = 0;
    HttpRequest kept;
    kept.setUrl(url("/slow"));
    // The kept request adds 1 and the dropped one 100, so a final 1 proves that the first ran once
    // and the second not at all.
    kept.setResponseCallback([&](const HttpResponse&) { ++ran; });
    client.send(kept);
    HttpRequest dropped;
    dropped.setUrl(url("/slow"));
    dropped.setReceiver(owner.ref());
    dropped.setResponseCallback([&](const HttpResponse&) { ran += 100; });
    client.send(dropped);
    owner.renew();
    EXPECT_FALSE(client.waitForAnswers(0.05));  // the server takes 300 ms
    ASSERT_TRUE(client.waitForAnswers(5));
    EXPECT_EQ(ran, 0);  // queued for the main thread, not run
    // The kept request is still counted because its callback has not run. The cancelled one has
    // already left the count.
    EXPECT_EQ(client.pendingCount(), 1u);
    EXPECT_GE(MainQueue::instance().pendingCount(), 1u);
    MainQueue::instance().runPending();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(client.pendingCount(), 0u);
}

TEST_F(HttpClientThreaded, ShutdownWithTransfersInFlightDropsThemAndRestarts) {
    auto& client = HttpClient::instance();
    int ran = 0;
    for (int i = 0; i < 3; ++i) {
        HttpRequest req;
        req.setUrl(url("/slow"));
        req.setResponseCallback([&](const HttpResponse&) { ++ran; });
        client.send(req);
    }
    // Takes the count to zero at once. The queue is run afterwards to show that no answer left in
    // it still reaches a callback.
    client.shutdown();
    EXPECT_EQ(client.pendingCount(), 0u);
    MainQueue::instance().runPending();
    EXPECT_EQ(ran, 0);
    auto r = get(url("/pvset.txt"));  // the next send starts the worker again
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded());
}

}  // namespace

// A CA bundle that is no regular file is refused with one line when it is set, and every request
// then fails at once: nothing waits on a FIFO for certificates that never come. A bundle that
// becomes a FIFO after it was set is refused as well.
TEST_F(HttpClientThreaded, CABundleThatIsNoRegularFileIsRefusedWithoutBlocking) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(certs_->dir) / "bundles";
    fs::create_directories(dir);
    const fs::path fifo = dir / "fifo.pem";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path link = dir / "link.pem";
    fs::create_symlink(fifo, link);
    auto& client = HttpClient::instance();
    // The link points at the FIFO, so the check has to look at what a path leads to and not just
    // at the entry itself.
    for (const fs::path& bundle : {fifo, link, dir}) {
        SCOPED_TRACE(bundle.string());
        ::testing::internal::CaptureStderr();
        client.setCABundle(bundle.string());
        const std::string err = ::testing::internal::GetCapturedStderr();
        // One newline means one line of complaint; the next check makes sure that it names the
        // bundle.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(bundle.string()), std::string::npos) << err;
        auto r = get(url("/bytes"));
        // Opening a FIFO for reading normally blocks until someone opens it for writing, and
        // nobody does here. A client that tried would never answer, and fetch would come back
        // empty after its 10 s.
        ASSERT_TRUE(r) << "no answer: the worker is stuck on the bundle";
        EXPECT_FALSE(r->succeeded());
        EXPECT_NE(r->getErrorBuffer().find("not a regular file"), std::string::npos) << r->getErrorBuffer();
    }

    // Good when set, a FIFO by the time of the request.
    const fs::path later = dir / "later.pem";
    // A copy is used because the file is replaced below, and the certificates are shared with the
    // other tests of the suite.
    fs::copy_file(certs_->ca, later);
    ::testing::internal::CaptureStderr();
    client.setCABundle(later.string());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    auto good = get(url("/bytes"));
    ASSERT_TRUE(good);
    EXPECT_TRUE(good->succeeded()) << good->getErrorBuffer();
    // mkfifo fails if the path exists, so the file must go first. setCABundle is not called again,
    // so the refusal has to come from a check made at the time of the request.
    fs::remove(later);
    ASSERT_EQ(::mkfifo(later.c_str(), 0600), 0);
    auto r = get(url("/bytes"));
    ASSERT_TRUE(r) << "no answer: the worker is stuck on the bundle";
    EXPECT_FALSE(r->succeeded());
}
