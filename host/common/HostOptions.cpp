/*
 * Turns the command line into a HostOptions, and supplies the fallback view size, the usage text,
 * a default data directory and quoting for error messages. parseHostOptions walks the arguments
 * once, filling the caller's object as it goes, and checks combinations of options after the walk.
 * One table of setting options feeds both the parser and the usage text, so a row added there is
 * accepted and described together. Values refused with a message pass through quoteForMessage,
 * which keeps control characters and overlong text out of the terminal.
 */
#include "host/common/HostOptions.h"

#include <cstdlib>

#include "stage/base/Utf8.h"

namespace host {

namespace {

constexpr stage::Size kWindowSize{1280, 768};
constexpr stage::Size kHeadlessSize{800, 480};

// Accepts plain decimal digits, so a sign, a space or a unit is refused. The limit of six
// characters keeps v at 999999 or less, which cannot overflow an int; leading zeros count towards
// it. On failure out is left as it was.
bool positiveInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v <= 0) return false;
    out = v;
    return true;
}

}  // namespace

// One missing or zero dimension discards both, so a given width is not mixed with a default
// height. The headless flag must be set before this is called, since it picks the fallback.
stage::Size HostOptions::effectiveSize() const {
    if (size.width > 0 && size.height > 0) return size;
    return headless ? kHeadlessSize : kWindowSize;
}

const std::vector<SettingOption>& settingOptions() {
    // Being static, the table outlives the parser's pointer into it.
    static const std::vector<SettingOption> table = {
        {"--backend-host", "backend_host", "host of the back-end form requests"},
        {"--static-host", "static_host", "host of the static content (switch file, remote pages)"},
        {"--beian-host", "beian_host", "public filing lookup site"},
        {"--ca-bundle", "ca_bundle", "CA certificates file for HTTPS"},
        {"--unlock-sum", "unlock_sum", "sum of the parental verification code"},
        {"--activity-class", "activity_class", "class path of the host activity"},
    };
    return table;
}

bool parseSize(const std::string& text, stage::Size& out) {
    // Splits at the first x: "800x480" gives "800" and "480", while "800x480x2" leaves "480x2",
    // which positiveInt refuses. An empty side, as in "x480", is refused too.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!positiveInt(text.substr(0, x), w) || !positiveInt(text.substr(x + 1), h)) return false;
    out = stage::Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

// Returns false at the first problem with error set; out then still holds what earlier arguments
// put there. A repeated plain option overwrites its earlier value, whereas settings are appended
// in command line order.
bool parseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool inlineValue = false;
        // Both "--opt VALUE" and "--opt=VALUE".
        if (arg.rfind("--", 0) == 0) {
            // Only the first equals sign splits, so "--config=a=b" has the value "a=b". "--log="
            // has an empty value that still counts as given, which is why inlineValue is kept
            // apart from value.
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                inlineValue = true;
            }
        }
        auto needValue = [&](std::string& into) {
            if (inlineValue) {
                into = value;
                return true;
            }
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            // Advancing the loop's own index keeps the value from being read as an option next.
            // The argument is taken as it stands, leading dash included, which lets "--script -"
            // name standard input.
            into = argv[++i];
            return true;
        };
        auto noValue = [&]() {
            if (inlineValue) {
                error = arg + " takes no value";
                return false;
            }
            return true;
        };

        if (arg == "--headless") {
            if (!noValue()) return false;
            out.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            if (!noValue()) return false;
            out.help = true;
        } else if (arg == "--size") {
            std::string s;
            if (!needValue(s)) return false;
            if (!parseSize(s, out.size)) {
                error = "--size wants WxH (e.g. 800x480), not " + quoteForMessage(s);
                return false;
            }
        } else if (arg == "--data") {
            if (!needValue(out.dataDir)) return false;
            // The headless runner checks the directory up front when this flag is set, so a given
            // directory is told apart from an absent one.
            out.dataDirGiven = true;
        } else if (arg == "--assets") {
            if (!needValue(out.assetsDir)) return false;
        } else if (arg == "--config") {
            if (!needValue(out.configFile)) return false;
        } else if (arg == "--log") {
            if (!needValue(out.logFile)) return false;
        } else if (arg == "--script") {
            if (!needValue(out.scriptFile)) return false;
        } else if (arg == "--scene") {
            if (!needValue(out.sceneName)) return false;
        } else if (arg == "--offline-pages") {
            if (!noValue()) return false;
            out.settings.emplace_back("offline_pages", "true");
        } else if (arg == "--fullscreen") {
            if (!noValue()) return false;
            out.fullscreen = true;
        } else if (arg == "--shot-on-exit") {
            if (!needValue(out.shotOnExit)) return false;
        } else if (arg == "--refresh") {
            std::string s;
            if (!needValue(s)) return false;
            int hz = 0;
            // positiveInt runs first, so hz is compared with the limits once it holds a parsed
            // number.
            if (!positiveInt(s, hz) || hz < HostOptions::kMinRefresh || hz > HostOptions::kMaxRefresh) {
                error = "--refresh wants a rate in Hz from " + std::to_string(HostOptions::kMinRefresh) + " to " +
                        std::to_string(HostOptions::kMaxRefresh) + " (e.g. 60), not " + quoteForMessage(s);
                return false;
            }
            out.refresh = hz;
        } else if (arg == "--record") {
            if (!needValue(out.recordFile)) return false;
        } else {
            const SettingOption* setting = nullptr;
            for (const auto& s : settingOptions())
                if (arg == s.option) setting = &s;
            if (!setting) {
                error = "unknown option " + quoteForMessage(arg) + " (see --help)";
                return false;
            }
            std::string v;
            if (!needValue(v)) return false;
            out.settings.emplace_back(setting->key, v);
        }
    }
    // Checked after the loop so that --script may come before --headless.
    if (!out.headless && !out.scriptFile.empty()) {
        error = "--script needs --headless";
        return false;
    }
    // A refresh above zero means the option was given, as parsing stores no other value.
    if (!out.headless && out.refresh > 0) {
        error = "--refresh needs --headless (a window runs at its display's rate)";
        return false;
    }
    return true;
}

std::string usageText(const char* program) {
    std::string p = program ? program : "tavrel";
    std::string u;
    u += "usage: " + p + " [options]            the app in a desktop window\n";
    u += "       " + p + " --headless [options]  the scripted runner (virtual time)\n";
    u += "options:\n";
    u += "  --size WxH          window size (window: in the desktop's units, as it was last\n";
    u += "                      closed, else 1280x768; headless: pixels, 800x480)\n";
    u += "  --fullscreen        window: start full screen (F11 toggles it)\n";
    u += "  --data DIR          writable directory (window: $XDG_DATA_HOME/tavrel or\n";
    u += "                      ~/.local/share/tavrel; headless: a new temporary directory)\n";
    u += "  --assets PATH       assets directory, or a zip file of it (default " TAVREL_DEFAULT_ASSETS ")\n";
    u += "  --config FILE       settings file instead of app.conf in the assets\n";
    for (const auto& s : settingOptions()) {
        // The meaning starts in column 22, at least two spaces after the option; a longer option
        // has its meaning on the next line.
        std::string left = std::string("  ") + s.option + " VALUE";
        // "  --ca-bundle VALUE" has 19 characters and is padded to 22; "  --backend-host VALUE"
        // has 22 and goes on its own line. Clearing left then makes the padding a blank indent.
        if (left.size() > 20) {
            u += left + "\n";
            left.clear();
        }
        left.resize(22, ' ');
        u += left + s.meaning + " (setting " + s.key + ")\n";
    }
    u += "  --offline-pages     policy pages from the local copies, in the app (setting\n";
    u += "                      offline_pages = true)\n";
    u += "  --log FILE          event log, one JSON object a line\n";
    u += "  --scene NAME        open this scene once the loading scene hands over\n";
    u += "  --shot-on-exit FILE\n";
    u += "                      the last frame as PNG when the run ends\n";
    u += "  --record FILE       at launch, one pass of the banner the stored settings show, as an\n";
    u += "                      animated WebP picture\n";
    u += "  --script FILE       headless: the commands to run ('-' reads standard input)\n";
    u += "  --refresh HZ        headless: frames of 1 / HZ seconds, as on a display of that\n";
    u += "                      rate (default: the app's frame interval, 0.025 s)\n";
    return u;
}

std::string defaultDesktopDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative or empty XDG_DATA_HOME is ignored, and HOME is tried next.
    if (xdg && *xdg == '/') return std::string(xdg) + "/tavrel/";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/tavrel/";
    // With neither variable usable, the data goes under the current directory.
    return "./tavrel-data/";
}

namespace {

// Length of the well-formed UTF-8 sequence at s[i] that is no control character, else 0.
size_t printableSequence(const std::string& s, size_t i) {
    const size_t len = stage::utf8SequenceLength(s, i);
    if (len < 2) return 0;
    size_t at = i;
    // Code points 0x80 to 0x9F are control characters although they are encoded in two bytes;
    // returning 0 makes the caller escape them.
    return stage::utf8DecodeAt(s, at) < 0xA0 ? 0 : len;
}

}  // namespace

std::string quoteForMessage(const std::string& text, size_t maxCodePoints) {
    static const char* const hex = "0123456789abcdef";
    std::string out = "'";
    size_t shown = 0, i = 0;
    while (i < text.size() && shown < maxCodePoints) {
        // Unsigned, because a negative char would break the range tests and the hex table index
        // below.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            // Escaping the backslash keeps a typed backslash and n, shown with a doubled
            // backslash, distinct from a real newline.
            if (c == '\'' || c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (size_t len = c >= 0x80 ? printableSequence(text, i) : 0) {
            out.append(text, i, len);
            i += len;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else if (c == '\r') {
            out += "\\r";
            ++i;
        } else {
            out += "\\x";
            // High half first: byte 0x1B gives 1, then b.
            out += hex[c >> 4];
            out += hex[c & 15];
            ++i;
        }
        // A whole UTF-8 sequence counts once, but escaped bytes count one by one.
        ++shown;
    }
    out += "'";
    // Bytes left over mean the text was cut; the count is for the full text and stands outside the
    // quotes.
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace host
