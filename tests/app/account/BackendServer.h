#pragma once
// A real HTTPS back-end on 127.0.0.1 for the account pages: a test CA and a server certificate
// for 127.0.0.1 made with openssl when the suite starts, and the tests' web server (a process of
// its own) recording every POST it receives and answering with a chosen status (optionally after
// a delay). The program under test trusts the CA through --ca-bundle.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FormBody.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestServerProcess.h"

namespace backend {

using Certificates = testtls::Certificates;

struct Received {
    std::string path;
    std::string body;
    std::string contentType;
};

class Server {
public:
    Server() : server_(Certificates::shared()) { ready_ = server_.ok() && answerWith(200); }

    bool running() const { return ready_; }
    int port() const { return server_.tlsPort(); }
    // The value of --backend-host.
    std::string host() const { return "127.0.0.1:" + std::to_string(server_.tlsPort()); }

    bool answerWith(int status, int delayMs = 0) const {
        testserver::Route route;
        route.method = "POST";
        route.pattern = kFormPaths;
        route.status = status;
        route.delayMs = delayMs;
        route.text = "ok";
        return server_.route(route);
    }
    // The POSTs to the back-end's form paths, in order.
    std::vector<Received> received() const {
        std::vector<Received> out;
        const std::regex paths(kFormPaths);
        for (const testserver::Request& r : server_.requests())
            if (r.server == "tls" && r.method == "POST" && std::regex_match(r.path, paths))
                out.push_back({r.path, r.body, r.type});
        return out;
    }

private:
    static constexpr const char* kFormPaths = "/app/.*";
    testserver::Process server_;
    bool ready_ = false;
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

// The fields of a form body (tests/support/FormBody.h).
using testform::fields;
using testform::percentDecode;

}  // namespace backend
