#pragma once
// The command line shared by the desktop window and the headless runner.
#include <string>
#include <utility>
#include <vector>

#include "stage/base/Types.h"

namespace host {

struct HostOptions {
    bool headless = false;
    bool help = false;
    stage::Size size;     // zero: the mode's default (window 1280 x 768, headless 800 x 480)
    std::string dataDir;  // writable directory; empty: the mode's default
    bool dataDirGiven = false;
    std::string assetsDir;   // a directory or a zip file; empty: the compiled-in assets directory
    std::string configFile;  // empty: "app.conf" in the assets
    // Settings given on the command line, as (settings key, value), in the order given.
    std::vector<std::pair<std::string, std::string>> settings;
    std::string logFile;      // event log; empty: none
    std::string scriptFile;   // headless script; "-" is standard input; empty: no commands
    std::string sceneName;    // scene to open once the loading scene hands over; empty: none
    std::string shotOnExit;   // PNG of the last frame, written when the run ends; empty: none
    std::string recordFile;   // one pass of the stored banner as an animated WebP, made at launch; empty: none
    bool fullscreen = false;  // window only: start in the desktop's full-screen mode
    // Headless only: frames of 1 / refresh seconds, as on a display of that rate (kMinRefresh to
    // kMaxRefresh); 0: frames of the app's frame interval.
    int refresh = 0;
    static constexpr int kMinRefresh = 1;
    static constexpr int kMaxRefresh = 1000;

    // The size the mode uses.
    stage::Size effectiveSize() const;
};

// One per-setting option: "--backend-host" sets the settings key "backend_host".
struct SettingOption {
    const char* option;
    const char* key;
    const char* meaning;
};
const std::vector<SettingOption>& settingOptions();

// Parses argv[1..]. On a bad option, returns false with the reason in error.
bool parseHostOptions(int argc, const char* const* argv, HostOptions& out, std::string& error);

// "WxH" with two positive whole numbers.
bool parseSize(const std::string& text, stage::Size& out);

// The usage text printed by --help.
std::string usageText(const char* program);

// The writable directory of the desktop app: $XDG_DATA_HOME/tavrel/, else ~/.local/share/tavrel/.
std::string defaultDesktopDataDir();

// Text from the outside (a script line, a file name) as an error message shows it: in single
// quotes, control bytes, quotes, backslashes and bytes that are not UTF-8 escaped (\n, \xNN),
// and cut after maxCodePoints with "..." and the full length in bytes.
std::string quoteForMessage(const std::string& text, size_t maxCodePoints = 60);

}  // namespace host
