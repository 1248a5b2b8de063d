#pragma once
// The window's size and full-screen state as it was when it was last closed, kept in a small file
// of its own beside the app's data ("window.txt" in the data directory), so that the next start
// opens the window the same way. The file holds "size WxH" and "fullscreen 0|1" lines; a file
// that is missing, unreadable or wrong in any line reads as nothing remembered for that line.
#include <string>

#include "stage/base/Types.h"

namespace host {

class WindowState {
public:
    static constexpr const char* FILE_NAME = "window.txt";
    // The largest size kept (a window larger than this is remembered as nothing).
    static constexpr int MAX_SIDE = 16384;

    stage::Size size;  // zero: none remembered
    bool fullscreen = false;

    // From the file in `dataDir`; nothing remembered when it cannot be read. A name that is there
    // but is not a regular file (a pipe, a device, a directory) is never read, so that it cannot
    // block or feed the start: `refused` then says why, in one line naming it.
    static WindowState load(const std::string& dataDir, std::string& refused);
    // Writes the file in `dataDir` (through a temporary file, so a crash leaves the old one).
    bool save(const std::string& dataDir) const;
    // The file's text and back.
    std::string text() const;
    static WindowState parse(const std::string& text);

    // `size` made to fit into `bounds` (each side at most the bounds' side; bounds of zero leave
    // it as it is): a window larger than the screen it opens on shows only a part of itself.
    static stage::Size fitInto(const stage::Size& size, const stage::Size& bounds);
};

}  // namespace host
