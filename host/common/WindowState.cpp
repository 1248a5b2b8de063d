/*
 * Turns the window's size and full-screen flag into short lines of text and back, and keeps that
 * text in a file in the data directory. load() reads the file up to a cap and hands the bytes to
 * parse(), which starts from defaults and overwrites only what it understands. save() writes what
 * text() gives to a ".part" file, then renames that over the real one.
 */
#include "host/common/WindowState.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "host/common/HostOptions.h"

namespace host {

namespace {
constexpr size_t kMaxFileBytes = 4096;  // the file is two short lines; anything longer is not it

std::string pathIn(const std::string& dataDir) {
    return dataDir + (!dataDir.empty() && dataDir.back() == '/' ? "" : "/") + WindowState::FILE_NAME;
}
}  // namespace

WindowState WindowState::parse(const std::string& text) {
    WindowState out;
    if (text.size() > kMaxFileBytes) return out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A file with CRLF line ends would otherwise give the value "1\r", which matches neither
        // flag value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "size") {
            stage::Size s;
            // Parsed into a scratch size, so a refused value leaves what an earlier line set.
            if (parseSize(value, s) && s.width <= MAX_SIDE && s.height <= MAX_SIDE) out.size = s;
        } else if (key == "fullscreen") {
            if (value == "1") out.fullscreen = true;
            if (value == "0") out.fullscreen = false;
        }
    }
    return out;
}

std::string WindowState::text() const {
    std::string out;
    // Checked before the casts to int; a size out of range writes no line, so it loads as zero.
    if (size.width >= 1 && size.height >= 1 && size.width <= MAX_SIDE && size.height <= MAX_SIDE)
        out += "size " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + "\n";
    out += std::string("fullscreen ") + (fullscreen ? "1" : "0") + "\n";
    return out;
}

WindowState WindowState::load(const std::string& dataDir, std::string& refused) {
    refused.clear();
    const std::string path = pathIn(dataDir);
    // Opened without waiting (a pipe with no writer would hold the start for good) and looked at
    // before anything is read from it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A missing file is normal on a first start, so `refused` stays empty for it.
        if (errno != ENOENT) refused = quoteForMessage(path, 200) + " cannot be read (" + std::strerror(errno) + ")";
        return {};
    }
    struct stat st;
    // Asks the open descriptor, not the path, so the file checked is the one read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        refused = quoteForMessage(path, 200) + " is not a regular file";
        return {};
    }
    std::string text;
    char buf[1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, size_t(n));
        // At most 4096 + 1024 = 5120 bytes are ever held.
        if (text.size() > kMaxFileBytes) break;  // parse() takes nothing this long
    }
    ::close(fd);
    return parse(text);
}

bool WindowState::save(const std::string& dataDir) const {
    const std::string path = pathIn(dataDir), part = path + ".part";
    // A fresh file of its own: whatever had the temporary name (a pipe no one reads would block
    // the open) is replaced, never written into.
    std::remove(part.c_str());
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    const std::string content = text();
    size_t done = 0;
    // write() may take fewer bytes than asked, so each turn goes on from `done`.
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    const bool closed = ::close(fd) == 0;
    // The rename comes last, once all bytes are written and the close succeeded; until then the
    // old file stays untouched.
    if (done != content.size() || !closed || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

stage::Size WindowState::fitInto(const stage::Size& size, const stage::Size& bounds) {
    stage::Size out = size;
    // Each side is cut alone, without keeping proportions: 1920x1080 into 1280x1024 gives
    // 1280x1024.
    if (bounds.width >= 1 && out.width > bounds.width) out.width = bounds.width;
    if (bounds.height >= 1 && out.height > bounds.height) out.height = bounds.height;
    return out;
}

}  // namespace host
