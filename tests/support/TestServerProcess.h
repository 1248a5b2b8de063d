#pragma once
// The tests' web server (tests/support/server/TestServer.cpp) as a child process: started with
// the certificates made for the test run, an HTTPS server and a plain HTTP one on 127.0.0.1 whose
// answers the test sets (`route`) and whose requests it reads back (`requests`). The server lives
// in its own process, so its threads never run inside a test program. The child ends with the
// object (or with the test program: it stops when its standard input closes).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestCertificates.h"

#ifndef TAVREL_TEST_SERVER
#error "TAVREL_TEST_SERVER: the path of the test server program"
#endif

extern char** environ;

namespace testserver {

inline std::string hex(const std::string& s) {
    if (s.empty()) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

inline std::string unhex(const std::string& s) {
    std::string out;
    if (s == "-") return out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return out;
}

// One answer of the server: for requests of `method` to a path that `pattern` (a regular
// expression) matches wholly.
struct Route {
    std::string server = "tls";  // "tls" or "plain"
    std::string method = "GET";
    std::string pattern;
    int status = 200;
    bool statusFromGroup = false;  // the status is the pattern's first group
    int delayMs = 0;
    std::string type = "text/plain";
    std::string location;  // a Location header, when not empty
    // The body: `text`, or the request's own body (`echo`), or `repeat` times the character
    // `fill` (in one piece, or streamed in chunks of `chunk` bytes with no length announced).
    std::string text;
    bool echo = false;
    size_t repeat = 0;
    size_t chunk = 0;
    char fill = 'x';
    int pauseMs = 0;  // streamed: the wait between two chunks

    std::string command() const {
        std::string body;
        if (echo) {
            body = "echo";
        } else if (repeat > 0 && chunk > 0) {
            body = "chunked:" + std::to_string(repeat) + ":" + std::to_string(chunk) + ":" + hex(std::string(1, fill));
            if (pauseMs > 0) body += ":" + std::to_string(pauseMs);
        } else if (repeat > 0) {
            body = "repeat:" + std::to_string(repeat) + ":" + hex(std::string(1, fill));
        } else {
            body = "text:" + hex(text);
        }
        return "route " + server + " " + method + " " + hex(pattern) + " " +
               (statusFromGroup ? std::string("$1") : std::to_string(status)) + " " + std::to_string(delayMs) + " " +
               hex(type) + " " + body + " " + hex(location);
    }
};

// A request the server received.
struct Request {
    std::string server, method, path, body, type;
};

class Process {
public:
    explicit Process(const testtls::Certificates& certs = testtls::Certificates::shared()) {
        if (!certs.ok) {
            why_ = "no test certificates (openssl)";
            return;
        }
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string program = TAVREL_TEST_SERVER;
        std::vector<char*> argv = {program.data(), const_cast<char*>(certs.cert.c_str()),
                                   const_cast<char*>(certs.key.c_str()), nullptr};
        const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        if (spawned != 0) {
            pid_ = -1;
            why_ = "cannot start " + program;
            return;
        }
        std::string line;
        if (!readLine(line, 20000)) {
            why_ = "the test server said nothing";
            return;
        }
        std::istringstream words(line);
        std::string word;
        words >> word >> tlsPort_ >> plainPort_;
        if (word != "ready" || tlsPort_ <= 0 || plainPort_ <= 0) {
            why_ = "the test server did not start: " + line;
            tlsPort_ = plainPort_ = 0;
        }
    }
    ~Process() {
        if (toChild_ >= 0) ::close(toChild_);  // the child stops at the end of its input
        if (pid_ > 0) {
            int status = 0;
            bool ended = false;
            for (int i = 0; i < 500 && !ended; ++i) {
                ended = ::waitpid(pid_, &status, WNOHANG) == pid_;
                if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!ended) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
        if (fromChild_ >= 0) ::close(fromChild_);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool ok() const { return tlsPort_ > 0; }
    // Why the server is not there ("" when it is).
    const std::string& why() const { return why_; }
    int tlsPort() const { return tlsPort_; }
    int plainPort() const { return plainPort_; }
    std::string tlsOrigin() const { return "https://127.0.0.1:" + std::to_string(tlsPort_); }
    std::string plainOrigin() const { return "http://127.0.0.1:" + std::to_string(plainPort_); }

    // Sets an answer; false when the server refused it or is gone.
    bool route(const Route& r) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string reply;
        return ask(r.command(), reply) && reply == "ok";
    }
    // Every request received since the start or the last `clearRequests`, in order.
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Request> out;
        std::string reply;
        if (!ask("log", reply)) return out;
        std::istringstream head(reply);
        std::string word;
        size_t n = 0;
        head >> word >> n;
        for (size_t i = 0; i < n; ++i) {
            std::string line;
            if (!readLine(line, 10000)) break;
            std::istringstream fields(line);
            std::string server, method, path, body, type;
            fields >> server >> method >> path >> body >> type;
            out.push_back({server, method, unhex(path), unhex(body), unhex(type)});
        }
        return out;
    }
    // How the streamed answers went: those whose first chunk was sent, and those whose client
    // went away before the last; false when the server is gone.
    bool streams(int& started, int& cut) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string reply, word;
        if (!ask("streams", reply)) return false;
        std::istringstream in(reply);
        return static_cast<bool>(in >> word >> started >> cut) && word == "streams";
    }
    void clearRequests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string reply;
        ask("clear", reply);
    }

private:
    bool ask(const std::string& command, std::string& reply) const {
        if (!ok()) return false;
        const std::string line = command + "\n";
        size_t sent = 0;
        while (sent < line.size()) {
            const ssize_t n = ::write(toChild_, line.data() + sent, line.size() - sent);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return readLine(reply, 10000);
    }
    // One line from the child, waiting at most `ms` milliseconds for it.
    bool readLine(std::string& line, int ms) const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fromChild_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    int tlsPort_ = 0, plainPort_ = 0;
    std::string why_;
    mutable std::string buffer_;  // what the child said past the last line read
    mutable std::mutex mutex_;
};

}  // namespace testserver
