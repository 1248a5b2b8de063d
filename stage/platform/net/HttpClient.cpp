#include "stage/platform/net/HttpClient.h"

#include "stage/base/EngineSlot.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "stage/base/MainQueue.h"
#include "stage/base/MainThread.h"
#include "stage/platform/system/Observer.h"
#include "stage/base/Log.h"

namespace stage {

namespace {

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

const char* methodName(HttpRequest::Type type) { return type == HttpRequest::Type::POST ? "POST" : "GET"; }

constexpr int kMaxRedirects = 5;

bool isHttps(const char* address) {
    static const char prefix[] = "https://";
    for (size_t i = 0; i + 1 < sizeof prefix; ++i) {
        char c = address[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// Why a CA bundle cannot be used; empty when it can (or when it is missing, which the TLS layer
// reports itself). Only a regular file is read: opening a FIFO would wait for a writer.
std::string bundleRefusal(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return "the CA bundle " + path + " is not a regular file";
}

}  // namespace

void HttpClient::setCABundle(const std::string& path) {
    caBundle_ = path;
    const std::string refusal = bundleRefusal(path);
    if (!refusal.empty()) logWarning("http", "%s; HTTPS requests will fail", refusal.c_str());
}

// One request as the worker sees it: a copy of what it needs, nothing of the caller's callback.
struct HttpClient::Transfer {
    uint64_t id = 0;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string url;
    std::string body;
    std::string caBundle;
    long connectTimeoutMs = 0;
    long timeoutMs = 0;
    size_t maxBytes = 0;
    CURL* easy = nullptr;
    std::vector<char> data;
    bool tooLarge = false;
    int redirects = 0;
    std::string current;   // the address now asked, once a redirect was followed
    bool asGet = false;    // a POST answered by 303: the answer is fetched with a GET
    std::string refused;   // why the transfer was not started or a redirect not followed; it failed
    LifetimeRef receiver;  // asked by the worker: a transfer nobody waits for any more is aborted
    char error[CURL_ERROR_SIZE] = {};

    static size_t onData(char* ptr, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        if (t->data.size() + n > t->maxBytes) {
            t->tooLarge = true;
            return 0;  // aborts the transfer with a write error
        }
        t->data.insert(t->data.end(), ptr, ptr + n);
        return n;
    }

    bool setUp() {
        easy = curl_easy_init();
        if (!easy) return false;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, by followRedirect, which decides what may be followed.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caBundle.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caBundle.c_str());
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        if (type == HttpRequest::Type::POST) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        }
        return true;
    }

    // After a completed exchange: true when the answer is a redirect that is followed, with the
    // handle set up for the next request. A redirect is followed only to an https address (so a
    // body never goes out in clear text), at most kMaxRedirects times, and never where it would
    // drop a POST's body: 301 and 302 to a POST fail, 303 asks for the answer with a GET, and 307
    // and 308 repeat the request as it was.
    bool followRedirect() {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
        char* location = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
        if (!location) return false;  // no address to go to: the status stands as the answer
        if (!isHttps(location)) {
            refused = "redirect " + std::to_string(status) + " to an address that is not https refused";
        } else if (redirects >= kMaxRedirects) {
            refused = "more than " + std::to_string(kMaxRedirects) + " redirects";
        } else if (type == HttpRequest::Type::POST && !asGet && (status == 301 || status == 302)) {
            refused = "redirect " + std::to_string(status) + " would turn the POST into a GET";
        }
        if (!refused.empty()) return false;
        ++redirects;
        current = location;  // copied before the handle is touched again
        curl_easy_setopt(easy, CURLOPT_URL, current.c_str());
        if (status == 303 && type == HttpRequest::Type::POST && !asGet) {
            asGet = true;
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        data.clear();
        tooLarge = false;
        error[0] = '\0';
        return true;
    }

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
    }
};

HttpClient& HttpClient::instance() { return engineService<HttpClient>("HttpClient (the HTTP client)"); }

HttpClient::HttpClient() { globalInit(); }

HttpClient::~HttpClient() {
    shutdown();
    curl_global_cleanup();
}

std::string HttpClient::urlEncode(const std::string& value) {
    globalInit();
    char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

void HttpClient::send(HttpRequest request) {
    STAGE_ASSERT_MAIN_THREAD();
    ServiceObserver::report("http", {{"method", Value(methodName(request.getRequestType()))},
                                     {"address", Value(request.getUrl())},
                                     {"body", Value(request.getRequestData())}});
    auto t = std::make_unique<Transfer>();
    t->id = nextId_++;
    t->type = request.getRequestType();
    t->url = request.getUrl();
    t->body = request.getRequestData();
    t->caBundle = caBundle_;
    // Looked at again for every request: the name may have been replaced since it was set.
    t->refused = bundleRefusal(caBundle_);
    t->connectTimeoutMs = connectTimeoutMs_;
    t->timeoutMs = timeoutMs_;
    t->maxBytes = maxResponseBytes_;
    t->receiver = request.getReceiver();
    forgetGoneReceivers();
    callbacks_[t->id] = Pending{request.getReceiver(), request.getResponseCallback()};
    startWorker();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.push_back(std::move(t));
        ++unanswered_;
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

size_t HttpClient::pendingCount() const {
    return size_t(std::count_if(callbacks_.begin(), callbacks_.end(),
                                [](const auto& entry) { return entry.second.receiver.alive(); }));
}

void HttpClient::forgetGoneReceivers() {
    // Their transfers are the worker's to abort; here only the callbacks nobody waits for go.
    for (auto it = callbacks_.begin(); it != callbacks_.end();) {
        if (it->second.receiver.alive()) {
            ++it;
        } else {
            it = callbacks_.erase(it);
        }
    }
}

void HttpClient::startWorker() {
    if (worker_.joinable()) return;
    multi_ = curl_multi_init();
    stop_ = false;
    worker_ = std::thread([this] { workerLoop(); });
}

void HttpClient::shutdown() {
    if (worker_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(static_cast<CURLM*>(multi_));
        worker_.join();
    }
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        incoming_.clear();
        unanswered_ = 0;
    }
    answered_.notify_all();
    callbacks_.clear();  // answers already queued find no callback and are dropped
}

void HttpClient::workerLoop() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    std::map<uint64_t, std::unique_ptr<Transfer>> active;
    // One request fewer to wait for: its answer is in the main queue, or it was cancelled.
    auto settled = [this] {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (unanswered_ > 0) --unanswered_;
        }
        answered_.notify_all();
    };
    auto finish = [&](Transfer* t, CURLcode result) {
        HttpResponse response;
        response.url_ = t->url;
        response.type_ = t->type;
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        response.status_ = status;
        if (!t->refused.empty()) {
            response.error_ = t->refused;
        } else if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            response.error_ = "response larger than " + std::to_string(t->maxBytes) + " bytes";
        } else if (result != CURLE_OK) {
            response.error_ = t->error[0] ? t->error : curl_easy_strerror(result);
        } else if (status < 200 || status > 299) {
            response.error_ = "HTTP status " + std::to_string(status);
        } else {
            response.succeeded_ = true;
        }
        // A body that did not arrive whole is not passed on; an error page is.
        if (result == CURLE_OK) response.data_ = std::move(t->data);
        uint64_t id = t->id;
        MainQueue::instance().post(
            [id, r = std::move(response)]() mutable { HttpClient::instance().deliver(id, std::move(r)); });
        settled();
    };

    for (;;) {
        std::deque<std::unique_ptr<Transfer>> fresh;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) break;
            fresh.swap(incoming_);
        }
        for (auto& t : fresh) {
            Transfer* raw = t.get();
            if (!raw->setUp() || !raw->refused.empty() || curl_multi_add_handle(multi, raw->easy) != CURLM_OK) {
                std::snprintf(raw->error, sizeof raw->error, "could not start the transfer");
                finish(raw, CURLE_FAILED_INIT);
                continue;
            }
            active[raw->id] = std::move(t);
        }
        // A transfer whose receiver has gone is aborted: nobody would read its answer.
        bool watched = false;
        for (auto it = active.begin(); it != active.end();) {
            const LifetimeRef& receiver = it->second->receiver;
            if (receiver.alive()) {
                watched = watched || receiver.bound();
                ++it;
                continue;
            }
            curl_multi_remove_handle(multi, it->second->easy);
            const uint64_t id = it->first;
            it = active.erase(it);
            // Finds the callback's receiver gone and drops it, unreported.
            MainQueue::instance().post([id] { HttpClient::instance().deliver(id, HttpResponse()); });
            settled();
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            CURLcode result = msg->data.result;
            curl_multi_remove_handle(multi, msg->easy_handle);
            if (!t) continue;
            if (result == CURLE_OK && t->followRedirect() && curl_multi_add_handle(multi, t->easy) == CURLM_OK)
                continue;
            finish(t, result);
            active.erase(t->id);
        }
        // While a receiver may go, the worker looks again soon; otherwise only the transfers or a
        // wake-up rouse it.
        curl_multi_poll(multi, nullptr, 0, watched ? kReceiverCheckMs : 1000, nullptr);
    }
    for (auto& [id, t] : active) curl_multi_remove_handle(multi, t->easy);
}

bool HttpClient::waitForAnswers(double maxSeconds) {
    // Nobody waits for the answers of receivers that are gone: the worker is roused to abort
    // their transfers now.
    forgetGoneReceivers();
    if (worker_.joinable()) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    std::unique_lock<std::mutex> lock(mutex_);
    return answered_.wait_for(lock, std::chrono::duration<double>(maxSeconds), [this] { return unanswered_ == 0; });
}

void HttpClient::deliver(uint64_t id, HttpResponse response) {
    auto it = callbacks_.find(id);
    if (it == callbacks_.end()) return;  // dropped, or the client was shut down
    const bool alive = it->second.receiver.alive();
    HttpRequest::Callback callback = std::move(it->second.callback);
    callbacks_.erase(it);
    if (!alive) return;  // its receiver went after the answer came
    ServiceObserver::report("http_done", {{"address", Value(response.getUrl())},
                                          {"ok", Value(response.succeeded())},
                                          {"status", Value(static_cast<int>(response.getResponseCode()))}});
    if (callback) callback(response);
}

}  // namespace stage
