#pragma once
// A real HTTPS host for the verification switch file on 127.0.0.1: a CA and a server certificate
// made with openssl for the test run, a cpp-httplib server that answers
// "/com.quen.tavrel/pvset.txt" with a chosen body or status (and counts the requests), a port
// that accepts connections and never answers, and a port that refuses them.
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/TestCertificates.h"

namespace switchserver {

using Certificates = testtls::Certificates;

// The certificates of the whole test binary (made once).
inline Certificates& certificates() { return Certificates::shared(); }

constexpr const char* kSwitchPath = "/com.quen.tavrel/pvset.txt";

class SwitchServer {
public:
    SwitchServer() {
        Certificates& certs = certificates();
        if (!certs.ok) return;
        server_ = std::make_unique<httplib::SSLServer>(certs.cert.c_str(), certs.key.c_str());
        if (!server_->is_valid()) return;
        server_->Get(kSwitchPath, [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            std::string body;
            int status = 200;
            int delayMs = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                body = body_;
                status = status_;
                delayMs = delayMs_;
            }
            if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            res.status = status;
            res.set_content(body, "text/plain");
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 400 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~SwitchServer() {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
    }
    SwitchServer(const SwitchServer&) = delete;
    SwitchServer& operator=(const SwitchServer&) = delete;

    bool ok() const { return server_ && port_ > 0 && server_->is_running(); }
    // The file's content, the status it is served with and a delay before the answer.
    void serve(const std::string& body, int status = 200, int delayMs = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        body_ = body;
        status_ = status;
        delayMs_ = delayMs;
    }
    int requests() const { return requests_; }
    // "127.0.0.1:PORT", the static host setting that points at this server.
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    static const std::string& caFile() { return certificates().ca; }

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::string body_ = "0";
    int status_ = 200;
    int delayMs_ = 0;
    std::atomic<int> requests_{0};
};

// A listening socket that accepts connections (the kernel completes them) and never says a word.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0)
            return;
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    bool ok() const { return port_ > 0; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens: bound and closed again, so connecting is refused.
inline std::string refusedHost() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    if (fd >= 0) ::close(fd);
    return "127.0.0.1:" + std::to_string(port);
}

}  // namespace switchserver
