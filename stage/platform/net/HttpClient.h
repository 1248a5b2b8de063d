#pragma once
// Asynchronous HTTP(S) requests. The client sends on its own worker thread with libcurl and hands
// every answer to the main thread through the MainQueue, where the request's callback runs.
// HTTPS certificates and host names are always verified. Transfers are bounded by a connect
// time-out, a total time-out and a maximum response size; going past any of them is a failure.
// Redirects (at most five) are followed only to https addresses; a 301 or 302 answer to a POST,
// which would drop its body, is a failure; 303 fetches the answer with a GET; 307 and 308 repeat
// the request with its body.
// Each send is reported as "http" (method, address, body) and each delivered answer as
// "http_done" (address, ok, status). A transfer whose receiver has gone (HttpRequest::setReceiver)
// is aborted by the worker itself, soon after the receiver went (within kReceiverCheckMs), with
// no call of the caller's. send, waitForAnswers and the setters: main thread only.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stage/base/Lifetime.h"

namespace stage {

class Engine;

class HttpResponse;

class HttpRequest {
public:
    enum class Type { GET, POST };
    using Callback = std::function<void(const HttpResponse&)>;

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }
    // The body of a POST, sent byte for byte with its exact length.
    void setRequestData(std::string body) { body_ = std::move(body); }
    void setRequestData(const char* data, size_t length) { body_.assign(data ? data : "", data ? length : 0); }
    const std::string& getRequestData() const { return body_; }
    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getResponseCallback() const { return callback_; }
    // Who the answer is for: once that receiver is gone (its Lifetime destroyed or renewed) the
    // answer is dropped unread and the transfer aborted. None: the answer is always delivered.
    void setReceiver(LifetimeRef receiver) { receiver_ = std::move(receiver); }
    const LifetimeRef& getReceiver() const { return receiver_; }

private:
    Type type_ = Type::GET;
    std::string url_;
    std::string body_;
    Callback callback_;
    LifetimeRef receiver_;
};

class HttpResponse {
public:
    // The transfer completed and the HTTP status is 200..299.
    bool succeeded() const { return succeeded_; }
    long getResponseCode() const { return status_; }  // 0 when no answer came
    const std::vector<char>& getResponseData() const { return data_; }
    const std::string& getErrorBuffer() const { return error_; }  // empty on success
    const std::string& getUrl() const { return url_; }
    HttpRequest::Type getRequestType() const { return type_; }

private:
    friend class HttpClient;
    bool succeeded_ = false;
    long status_ = 0;
    std::vector<char> data_;
    std::string error_;
    std::string url_;
    HttpRequest::Type type_ = HttpRequest::Type::GET;
};

class HttpClient {
public:
    // Made and stopped by the engine object, in its order.
    friend class Engine;
    static HttpClient& instance();

    static constexpr long kDefaultConnectTimeoutMs = 10000;
    static constexpr long kDefaultTimeoutMs = 30000;
    static constexpr size_t kDefaultMaxResponseBytes = 1024 * 1024;

    // Queues the request and returns at once; the callback runs later on the main thread.
    void send(HttpRequest request);
    // How often the worker asks the receivers of its transfers whether they are still there.
    static constexpr long kReceiverCheckMs = 50;
    // How many requests wait for their answer to be delivered (one whose receiver has gone does
    // not wait any more).
    size_t pendingCount() const;
    // Blocks until every request sent so far has its answer queued for the main thread (or was
    // cancelled), without running anything of the main queue; at most maxSeconds of real time.
    // False when that was not enough.
    bool waitForAnswers(double maxSeconds);

    // The file of trusted CA certificates; empty means the system's bundle. A name that is there
    // but is no regular file (a FIFO or a device would block the worker while certificates are
    // read) is refused with one line on the error stream: every request then fails at once.
    void setCABundle(const std::string& path);
    const std::string& getCABundle() const { return caBundle_; }
    void setConnectTimeoutMs(long ms) { connectTimeoutMs_ = ms; }
    long getConnectTimeoutMs() const { return connectTimeoutMs_; }
    void setTimeoutMs(long ms) { timeoutMs_ = ms; }
    long getTimeoutMs() const { return timeoutMs_; }
    void setMaxResponseBytes(size_t bytes) { maxResponseBytes_ = bytes; }
    size_t getMaxResponseBytes() const { return maxResponseBytes_; }

    // Percent-encodes a form value (every byte but A-Z a-z 0-9 - . _ ~).
    static std::string urlEncode(const std::string& value);

    // Stops the worker: transfers in flight are aborted and no pending answer is delivered.
    // The next send starts it again. Also run at exit.
    void shutdown();

    ~HttpClient();

    struct Transfer;

private:
    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void startWorker();
    void workerLoop();
    void deliver(uint64_t id, HttpResponse response);
    // Drops the callbacks whose receiver has gone.
    void forgetGoneReceivers();

    // Main thread only.
    struct Pending {
        LifetimeRef receiver;
        HttpRequest::Callback callback;
    };
    std::map<uint64_t, Pending> callbacks_;
    uint64_t nextId_ = 1;
    std::string caBundle_;
    long connectTimeoutMs_ = kDefaultConnectTimeoutMs;
    long timeoutMs_ = kDefaultTimeoutMs;
    size_t maxResponseBytes_ = kDefaultMaxResponseBytes;

    // Shared with the worker, under mutex_.
    std::mutex mutex_;
    std::deque<std::unique_ptr<Transfer>> incoming_;
    size_t unanswered_ = 0;  // sent, and neither answered into the main queue nor aborted
    std::condition_variable answered_;
    bool stop_ = false;
    void* multi_ = nullptr;  // the worker's CURLM, created before and freed after the thread
    std::thread worker_;
};

}  // namespace stage
