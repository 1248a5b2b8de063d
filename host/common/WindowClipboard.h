#pragma once
// The clipboard's text for a paste into the window, read with a bound on its size and on the
// time it may take. On X11 the text is asked of the clipboard's owner over a connection of its
// own, in pieces when the owner hands it over that way (as owners do with large texts, which
// SDL's own reader gives up on); elsewhere it comes from SDL and is cut to the same bound.
#include <cstddef>
#include <functional>
#include <string>

namespace host {

class WindowClipboard {
public:
    // The most of the clipboard's text a paste reads. The largest box takes 500 characters, each
    // at most 4 bytes of UTF-8 (a broken byte or a CR LF pair is one character or less): a paste
    // never uses more than 2000 bytes, and 64 KiB leaves room for what a box drops (control
    // characters) while a clipboard of any size is read and converted in a moment.
    static constexpr size_t MAX_BYTES = 64 * 1024;
    // Longest the owner may take to answer (the first answer, and each piece after it): an owner
    // that never answers holds the window this long, not for good.
    static constexpr int ANSWER_MS = 1000;

    struct Text {
        std::string utf8;  // up to the first NUL and at most MAX_BYTES, cut at a whole character
        // Set when the text was cut to MAX_BYTES, or could not be had (the owner did not answer,
        // or has no text): one line for the user, naming what happened. Empty otherwise (an empty
        // clipboard says nothing).
        std::string note;
    };

    // Reads the clipboard. `pump` is called while waiting for the owner, so that the window's
    // own events go on being taken (the owner may be this program's window, which answers from
    // them).
    static Text read(const std::function<void()>& pump);

    // The bound applied to a text had in one piece: cut at MAX_BYTES (at a whole character) and
    // at the first NUL; `note` says when it was cut.
    static Text bounded(const std::string& bytes);
};

}  // namespace host
