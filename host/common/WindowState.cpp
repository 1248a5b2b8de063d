/*
 * Turns a window size and a full-screen flag into a few lines of text in a small file, and back.
 * load gathers the file's bytes and hands them to parse; save writes what text returns to a side
 * file and renames it into place. Reading has no error result: what cannot be used leaves the
 * default standing.
 */
#include "host/common/WindowState.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/common/HostOptions.h"

namespace host {

namespace {
constexpr size_t kMaxFileBytes = 4096;  // the file is two short lines; anything longer is not it
}

WindowState WindowState::parse(const std::string& text) {
    WindowState out;
    if (text.size() > kMaxFileBytes) return out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The file is read as binary, so a CRLF line end still carries its '\r' here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "size") {
            // Parsed into a local, so a refused value leaves an earlier good size alone.
            stage::Size s;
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
    if (size.width >= 1 && size.height >= 1 && size.width <= MAX_SIDE && size.height <= MAX_SIDE)
        out += "size " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)) + "\n";
    out += std::string("fullscreen ") + (fullscreen ? "1" : "0") + "\n";
    return out;
}

WindowState WindowState::load(const std::string& dataDir) {
    std::ifstream in(dataDir + "/" + FILE_NAME, std::ios::binary);
    if (!in) return {};
    std::string text;
    char buf[1024];
    // The last read comes up short and fails but still delivers bytes: 1500 bytes arrive as 1024,
    // then 476.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        text.append(buf, size_t(in.gcount()));
        if (text.size() > kMaxFileBytes) return {};
    }
    return parse(text);
}

bool WindowState::save(const std::string& dataDir) const {
    const std::string path = dataDir + "/" + FILE_NAME, part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        // Flushing here brings a full disk to light before the rename replaces the good file.
        if (!(out << text()) || !out.flush()) {
            std::remove(part.c_str());
            return false;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace host
