// The tests' web server, in a process of its own: an HTTPS server and a plain HTTP one on
// 127.0.0.1, whose answers the test that started it sets and whose requests it reads back.
//
// Running it apart keeps the server library's threads out of the test programs: that library is
// not built with the thread checker, so in a checked test program its own locking cannot be seen
// and its threads' work looks unordered. This program is built without any checker.
//
//   tavrel_test_server CERT.pem KEY.pem
//
// It says "ready TLSPORT PLAINPORT" on standard output once both servers listen (or "failed
// REASON" and exits 1), then reads one command a line from standard input and answers each with
// one line (a log with more). Texts that may hold anything are written in hex, "-" for empty.
//
//   route SERVER METHOD PATTERN STATUS DELAYMS TYPE BODY LOCATION
//       SERVER tls or plain; METHOD GET or POST; PATTERN a regular expression the whole path
//       must match (hex); STATUS a number, or $1 for the pattern's first group; DELAYMS a wait
//       before the answer; TYPE the content type (hex); BODY one of text:HEX (that text),
//       echo (the request's body), repeat:COUNT:HEX (one character COUNT times),
//       chunked:TOTAL:CHUNK:HEX[:PAUSEMS] (one character in chunks of CHUNK bytes with no length
//       announced, until TOTAL bytes have gone, PAUSEMS between two chunks); LOCATION a Location
//       header (hex).
//       A route with the same server, method and pattern replaces the earlier one; the last
//       route added that matches answers. A path no route matches is 404.  Answer: "ok".
//   log      every request since the start or the last clear, in order: "log N", then N lines
//            "SERVER METHOD PATH BODY TYPE" (the last three hex).
//   clear    forgets the requests.  Answer: "ok".
//   streams  how chunked answers went: "streams STARTED CUT", the answers whose first chunk
//            was sent and those whose client went away before the last.
//   quit     (or the end of standard input) stops the servers and ends the program.
#include <httplib.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string toHex(const std::string& s) {
    if (s.empty()) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

bool fromHex(const std::string& s, std::string& out) {
    out.clear();
    if (s == "-") return true;
    if (s.size() % 2 != 0) return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); i += 2) {
        const int hi = digit(s[i]), lo = digit(s[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

struct Route {
    std::string server, method, pattern;
    std::regex regex;
    bool statusFromGroup = false;
    int status = 200;
    int delayMs = 0;
    std::string type;
    enum class Body { Text, Echo, Repeat, Chunked } body = Body::Text;
    std::string text;  // Text: the body; Repeat, Chunked: the character
    size_t count = 0;  // Repeat: how many; Chunked: the total
    size_t chunk = 0;  // Chunked: the size of one chunk
    int pauseMs = 0;   // Chunked: the wait between two chunks
    std::string location;
};

struct Seen {
    std::string server, method, path, body, type;
};

class Routes {
public:
    void add(Route r) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = routes_.begin(); it != routes_.end(); ++it) {
            if (it->server == r.server && it->method == r.method && it->pattern == r.pattern) {
                routes_.erase(it);
                break;
            }
        }
        routes_.push_back(std::move(r));
    }

    void answer(const std::string& server, const httplib::Request& req, httplib::Response& res) {
        Route route;
        std::smatch groups;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back({server, req.method, req.path, req.body, req.get_header_value("Content-Type")});
            for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
                if (it->server == server && it->method == req.method && std::regex_match(req.path, groups, it->regex)) {
                    route = *it;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            res.status = 404;
            return;
        }
        if (route.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(route.delayMs));
        res.status = route.status;
        if (route.statusFromGroup) res.status = groups.size() > 1 ? std::atoi(groups[1].str().c_str()) : 500;
        if (!route.location.empty()) res.set_header("Location", route.location);
        const std::string type = route.type.empty() ? "text/plain" : route.type;
        switch (route.body) {
            case Route::Body::Text: res.set_content(route.text, type.c_str()); break;
            case Route::Body::Echo: res.set_content(req.body, type.c_str()); break;
            case Route::Body::Repeat: res.set_content(std::string(route.count, route.text[0]), type.c_str()); break;
            case Route::Body::Chunked: {
                const size_t total = route.count, chunk = route.chunk;
                const int pauseMs = route.pauseMs;
                const char c = route.text[0];
                res.set_chunked_content_provider(
                    type, [this, total, chunk, pauseMs, c](size_t offset, httplib::DataSink& sink) {
                        if (offset >= total) {
                            sink.done();
                            return true;
                        }
                        if (offset > 0 && pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                        const std::string piece(std::min(chunk, total - offset), c);
                        if (!sink.write(piece.data(), piece.size())) {
                            ++streamsCut_;
                            return false;
                        }
                        if (offset == 0) ++streamsStarted_;
                        return true;
                    });
                break;
            }
        }
    }

    std::vector<Seen> seen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return seen_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.clear();
    }
    int streamsStarted() const { return streamsStarted_; }
    int streamsCut() const { return streamsCut_; }

private:
    std::mutex mutex_;
    std::vector<Route> routes_;
    std::vector<Seen> seen_;
    std::atomic<int> streamsStarted_{0}, streamsCut_{0};
};

// Reads the fields of a route command; false (with the reason) on a malformed one.
bool parseRoute(std::istringstream& in, Route& r, std::string& why) {
    std::string pattern, status, delay, type, body, location;
    if (!(in >> r.server >> r.method >> pattern >> status >> delay >> type >> body >> location)) {
        why = "a route takes eight fields";
        return false;
    }
    if (r.server != "tls" && r.server != "plain") {
        why = "no server " + r.server;
        return false;
    }
    if (!fromHex(pattern, r.pattern) || !fromHex(type, r.type) || !fromHex(location, r.location)) {
        why = "bad hex";
        return false;
    }
    try {
        r.regex = std::regex(r.pattern);
        r.statusFromGroup = status == "$1";
        if (!r.statusFromGroup) r.status = std::stoi(status);
        r.delayMs = std::stoi(delay);
        const size_t colon = body.find(':');
        const std::string kind = body.substr(0, colon);
        std::vector<std::string> args;
        for (size_t at = colon; at != std::string::npos;) {
            const size_t next = body.find(':', at + 1);
            args.push_back(body.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next;
        }
        if (kind == "echo" && args.empty()) {
            r.body = Route::Body::Echo;
        } else if (kind == "text" && args.size() == 1 && fromHex(args[0], r.text)) {
            r.body = Route::Body::Text;
        } else if (kind == "repeat" && args.size() == 2 && fromHex(args[1], r.text) && r.text.size() == 1) {
            r.body = Route::Body::Repeat;
            r.count = std::stoul(args[0]);
        } else if (kind == "chunked" && (args.size() == 3 || args.size() == 4) && fromHex(args[2], r.text) &&
                   r.text.size() == 1) {
            r.body = Route::Body::Chunked;
            r.count = std::stoul(args[0]);
            r.chunk = std::stoul(args[1]);
            if (args.size() == 4) r.pauseMs = std::stoi(args[3]);
            if (r.chunk == 0) throw std::invalid_argument("chunk");
        } else {
            why = "bad body " + body;
            return false;
        }
    } catch (const std::exception& e) {
        why = std::string("bad route: ") + e.what();
        return false;
    }
    return true;
}

void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tavrel_test_server CERT.pem KEY.pem\n");
        return 2;
    }
    // A client that hangs up mid-answer must not end the program.
    ::signal(SIGPIPE, SIG_IGN);
    Routes routes;
    httplib::SSLServer tls(argv[1], argv[2]);
    httplib::Server plain;
    if (!tls.is_valid()) {
        say("failed the certificate or key cannot be used");
        return 1;
    }
    auto on = [&routes](const char* server) {
        return
            [&routes, server](const httplib::Request& req, httplib::Response& res) { routes.answer(server, req, res); };
    };
    tls.Get(".*", on("tls"));
    tls.Post(".*", on("tls"));
    plain.Get(".*", on("plain"));
    plain.Post(".*", on("plain"));
    const int tlsPort = tls.bind_to_any_port("127.0.0.1");
    const int plainPort = plain.bind_to_any_port("127.0.0.1");
    if (tlsPort <= 0 || plainPort <= 0) {
        say("failed no port on 127.0.0.1");
        return 1;
    }
    std::thread tlsThread([&] { tls.listen_after_bind(); });
    std::thread plainThread([&] { plain.listen_after_bind(); });
    for (int i = 0; i < 2000 && !(tls.is_running() && plain.is_running()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!tls.is_running() || !plain.is_running()) {
        say("failed the servers did not start");
        tls.stop();
        plain.stop();
        tlsThread.join();
        plainThread.join();
        return 1;
    }
    say("ready " + std::to_string(tlsPort) + " " + std::to_string(plainPort));

    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "quit") break;
        if (command == "route") {
            Route r;
            std::string why;
            if (parseRoute(in, r, why)) {
                routes.add(std::move(r));
                say("ok");
            } else {
                say("error " + why);
            }
        } else if (command == "log") {
            const std::vector<Seen> seen = routes.seen();
            std::string out = "log " + std::to_string(seen.size());
            for (const Seen& s : seen)
                out +=
                    "\n" + s.server + " " + s.method + " " + toHex(s.path) + " " + toHex(s.body) + " " + toHex(s.type);
            say(out);
        } else if (command == "clear") {
            routes.clear();
            say("ok");
        } else if (command == "streams") {
            say("streams " + std::to_string(routes.streamsStarted()) + " " + std::to_string(routes.streamsCut()));
        } else {
            say("error unknown command " + command);
        }
    }
    tls.stop();
    plain.stop();
    tlsThread.join();
    plainThread.join();
    return 0;
}
