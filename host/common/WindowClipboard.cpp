#include "host/common/WindowClipboard.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cstring>

namespace host {

namespace {

const std::string kCutNote = "the clipboard holds more than 64 KiB of text: only its first 64 KiB are pasted";

// The length of `bytes` cut to `limit`, moved back to the start of a character that the cut
// would break (a broken sequence of its own is left to the box, which shows it as U+FFFD).
size_t wholeCharacters(const std::string& bytes, size_t limit) {
    if (bytes.size() <= limit) return bytes.size();
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The character the bound falls into starts at most three bytes before it.
    size_t start = limit;
    while (start > 0 && limit - start < 3 && (at(start) & 0xC0) == 0x80) --start;
    const unsigned char lead = at(start);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return lead >= 0xC0 && lead < 0xF8 && start + length > limit ? start : limit;
}

// One conversation with the clipboard's owner over a connection of its own.
class XClipboardReader {
public:
    // Longest the rest of a text in pieces is asked for and dropped, once a paste has had enough
    // (see read()): a few megabytes take some milliseconds; a clipboard of gigabytes is left
    // unfinished then.
    static constexpr int DRAIN_MS = 500;

    explicit XClipboardReader(const std::function<void()>& pump) : pump_(pump) {}
    ~XClipboardReader() {
        if (!display_) return;
        if (window_) XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    WindowClipboard::Text read() {
        WindowClipboard::Text out;
        display_ = XOpenDisplay(nullptr);
        if (!display_) {
            out.note = "the clipboard cannot be read (no connection to the display)";
            return out;
        }
        const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
        const Atom incr = XInternAtom(display_, "INCR", False);
        property_ = XInternAtom(display_, "TAVREL_PASTE", False);
        if (XGetSelectionOwner(display_, clipboard) == None) return out;  // nothing copied
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(display_, window_, PropertyChangeMask);
        XConvertSelection(display_, clipboard, utf8, property_, window_, CurrentTime);
        XFlush(display_);

        XEvent notify;
        if (!waitFor(notify,
                     [&](const XEvent& e) { return e.type == SelectionNotify && e.xselection.requestor == window_; })) {
            out.note = "the clipboard's owner did not answer within 1 s: nothing pasted";
            return out;
        }
        if (notify.xselection.property == None) {
            out.note = "the clipboard holds no text: nothing pasted";
            return out;
        }
        std::string bytes;
        bool more = false;
        Atom type = None;
        if (!take(bytes, more, &type)) {
            out.note = "the clipboard's text could not be read: nothing pasted";
            return out;
        }
        if (type == incr) {
            // In pieces: each one is asked for by deleting the last, and an empty one ends it.
            bytes.clear();
            more = false;
            XDeleteProperty(display_, window_, property_);
            XFlush(display_);
            // Once enough is had, the rest is still asked for and dropped unread: an owner left
            // in the middle of a transfer may stop answering (or end), and the next paste would
            // find no clipboard. That goes on for DRAIN_MS at most.
            Uint64 drainStart = 0;
            for (;;) {
                XEvent piece;
                if (!waitFor(piece, [&](const XEvent& e) {
                        return e.type == PropertyNotify && e.xproperty.window == window_ &&
                               e.xproperty.atom == property_ && e.xproperty.state == PropertyNewValue;
                    })) {
                    if (drainStart) break;  // what was had is pasted
                    out.note = "the clipboard's owner stopped answering within 1 s: nothing pasted";
                    return out;
                }
                const size_t before = bytes.size();
                bool pieceMore = false;
                if (!take(bytes, pieceMore, nullptr)) break;
                XDeleteProperty(display_, window_, property_);
                XFlush(display_);
                if (bytes.size() == before && !pieceMore) break;  // the empty piece: all there
                if (bytes.size() >= WindowClipboard::MAX_BYTES) {
                    more = true;
                    if (!drainStart) drainStart = SDL_GetTicks64();
                    if (SDL_GetTicks64() - drainStart >= Uint64(DRAIN_MS)) break;
                }
            }
        } else {
            XDeleteProperty(display_, window_, property_);
        }
        out = WindowClipboard::bounded(bytes);
        if (more && out.note.empty() && bytes.find('\0') == std::string::npos) out.note = kCutNote;
        return out;
    }

private:
    // Appends what the property holds, at most up to MAX_BYTES in all (plus one byte, so that a
    // cut is seen); `more` when it held more than was taken. With that much had, nothing more is
    // fetched: only whether the property held anything.
    bool take(std::string& bytes, bool& more, Atom* typeOut) {
        const size_t room =
            WindowClipboard::MAX_BYTES + 1 > bytes.size() ? WindowClipboard::MAX_BYTES + 1 - bytes.size() : 0;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        // The length is in 32-bit units whatever the property's format.
        const long units = static_cast<long>((room + 3) / 4);
        if (XGetWindowProperty(display_, window_, property_, 0, units, False, AnyPropertyType, &type, &format, &items,
                               &after, &data) != Success) {
            return false;
        }
        if (typeOut) *typeOut = type;
        if (data && format == 8) {
            const size_t n = items < room ? items : room;
            bytes.append(reinterpret_cast<const char*>(data), n);
            more = after > 0 || items > n;
        } else {
            more = after > 0;
        }
        if (data) XFree(data);
        return true;
    }

    // Waits for an event of our connection that `wanted` picks, up to ANSWER_MS; the window's
    // own events are taken meanwhile.
    template <typename Pred>
    bool waitFor(XEvent& event, Pred wanted) {
        const Uint64 start = SDL_GetTicks64();
        for (;;) {
            while (XPending(display_) > 0) {
                XNextEvent(display_, &event);
                if (wanted(event)) return true;
            }
            const Uint64 spent = SDL_GetTicks64() - start;
            if (spent >= Uint64(WindowClipboard::ANSWER_MS)) return false;
            if (pump_) pump_();
            pollfd fd{ConnectionNumber(display_), POLLIN, 0};
            // Short sleeps: the owner may be this program, answering only once pumped.
            poll(&fd, 1, 5);
        }
    }

    const std::function<void()>& pump_;
    Display* display_ = nullptr;
    Window window_ = 0;
    Atom property_ = None;
};

}  // namespace

WindowClipboard::Text WindowClipboard::bounded(const std::string& bytes) {
    Text out;
    const size_t nul = bytes.find('\0');
    const std::string text = nul == std::string::npos ? bytes : bytes.substr(0, nul);
    out.utf8 = text.substr(0, wholeCharacters(text, MAX_BYTES));
    if (out.utf8.size() < text.size()) out.note = kCutNote;
    return out;
}

WindowClipboard::Text WindowClipboard::read(const std::function<void()>& pump) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) return XClipboardReader(pump).read();
    // Elsewhere SDL reads it whole; only what is pasted is bounded.
    Text out;
    if (char* text = SDL_GetClipboardText()) {
        out = bounded(text);
        SDL_free(text);
    }
    return out;
}

}  // namespace host
