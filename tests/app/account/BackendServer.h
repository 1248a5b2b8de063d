#pragma once
// A real HTTPS back-end on 127.0.0.1 for the account pages: a test CA and a server certificate
// for 127.0.0.1 made with openssl when the suite starts, and a server that records every POST it
// receives and answers with a chosen status (optionally after a delay). The program under test
// trusts the CA through --ca-bundle.
#include <httplib.h>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/TestCertificates.h"
#include <utility>
#include <vector>

namespace backend {

using Certificates = testtls::Certificates;

struct Received {
    std::string path;
    std::string body;
    std::string contentType;
};

class Server {
public:
    Server() {
        Certificates& certs = Certificates::shared();
        if (!certs.ok) return;
        server_ = std::make_unique<httplib::SSLServer>(certs.cert.c_str(), certs.key.c_str());
        if (!server_->is_valid()) return;
        server_->Post(R"(/app/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            int status = 200;
            int delayMs = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                received_.push_back({req.path, req.body, req.get_header_value("Content-Type")});
                status = status_;
                delayMs = delayMs_;
            }
            if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            res.status = status;
            res.set_content("ok", "text/plain");
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) return;
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        for (int i = 0; i < 400 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~Server() {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    bool running() const { return server_ && server_->is_running(); }
    int port() const { return port_; }
    // The value of --backend-host.
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

    void answerWith(int status, int delayMs = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        status_ = status;
        delayMs_ = delayMs;
    }
    std::vector<Received> received() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Received> received_;
    int status_ = 200;
    int delayMs_ = 0;
};

// A port on 127.0.0.1 where nothing listens: bound and closed again at once, so a connection
// there is refused.
inline int deadPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// ---- Form bodies ---------------------------------------------------------------------------------

// Decodes one percent-encoded form value ('+' is a space); false on a broken escape.
inline bool percentDecode(const std::string& in, std::string& out) {
    out.clear();
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%') {
            if (i + 2 >= in.size()) return false;
            const int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (in[i] == '+') {
            out.push_back(' ');
        } else {
            out.push_back(in[i]);
        }
    }
    return true;
}

// The fields of a form body in their order: name and decoded value. A part without "=" or with
// a broken escape fails the test.
inline std::vector<std::pair<std::string, std::string>> fields(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string part = body.substr(start, end - start);
        const size_t eq = part.find('=');
        std::string value;
        if (eq == std::string::npos || !percentDecode(part.substr(eq + 1), value)) {
            ADD_FAILURE() << "not a form field: " << part;
            return out;
        }
        out.emplace_back(part.substr(0, eq), value);
        start = end + 1;
    }
    return out;
}

}  // namespace backend
