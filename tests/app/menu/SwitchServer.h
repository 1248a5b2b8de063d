#pragma once
// A real HTTPS host for the verification switch file on 127.0.0.1: a CA and a server certificate
// made with openssl for the test run, the tests' web server (a process of its own) answering
// "/com.quen.tavrel/pvset.txt" with a chosen body or status (and counting the requests), a port
// that accepts connections and never answers, and a port that refuses them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "tests/support/TestCertificates.h"
#include "tests/support/TestServerProcess.h"

namespace switchserver {

using Certificates = testtls::Certificates;

// The certificates of the whole test binary (made once).
inline Certificates& certificates() { return Certificates::shared(); }

constexpr const char* kSwitchPath = "/com.quen.tavrel/pvset.txt";

class SwitchServer {
public:
    SwitchServer() : server_(certificates()) { ready_ = server_.ok() && serve("0"); }

    bool ok() const { return ready_; }
    // The file's content, the status it is served with and a delay before the answer.
    bool serve(const std::string& body, int status = 200, int delayMs = 0) const {
        testserver::Route route;
        route.pattern = kSwitchPath;
        route.text = body;
        route.status = status;
        route.delayMs = delayMs;
        return server_.route(route);
    }
    int requests() const {
        int n = 0;
        for (const testserver::Request& r : server_.requests())
            if (r.server == "tls" && r.method == "GET" && r.path == kSwitchPath) ++n;
        return n;
    }
    // "127.0.0.1:PORT", the static host setting that points at this server.
    std::string host() const { return "127.0.0.1:" + std::to_string(server_.tlsPort()); }
    static const std::string& caFile() { return certificates().ca; }

private:
    testserver::Process server_;
    bool ready_ = false;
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
