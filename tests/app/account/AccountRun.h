#pragma once
// What the account page scenario tests share: a headless session pointed at a recording HTTPS
// back-end, stored settings written before a run and read after it, and the places of the pages'
// controls.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "tests/app/account/BackendServer.h"
#include "tests/app/display/TavrelRun.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/storage/SettingsStore.h"

namespace accountrun {

using tavrelrun::Json;
using Stored = std::variant<std::string, bool, int>;

// Writes keys into the settings store of the session's data directory, as earlier runs would have.
inline void seed(const tavrelrun::Session& session, const std::map<std::string, Stored>& values) {
    stage::SettingsStore store(session.dataDir());
    for (const auto& [key, value] : values) {
        if (auto* s = std::get_if<std::string>(&value)) store.setStringForKey(key.c_str(), *s);
        if (auto* b = std::get_if<bool>(&value)) store.setBoolForKey(key.c_str(), *b);
        if (auto* i = std::get_if<int>(&value)) store.setIntegerForKey(key.c_str(), *i);
    }
    store.close();
}

// Every key of the session's settings store, as the program left it.
inline std::map<std::string, stage::Value> stored(const tavrelrun::Session& session) {
    stage::SettingsStore store(session.dataDir());
    std::map<std::string, stage::Value> out;
    for (auto& [key, value] : store.allValues()) out[key] = value;
    store.close();
    return out;
}

// The runner's typing of text: line breaks and backslashes escaped.
inline std::string typed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// A session whose runs talk to a fresh recording back-end.
class BackendSession : public tavrelrun::Session {
public:
    BackendSession() { useBackend(server_.host()); }
    // Points the runs at another back-end host (e.g. one where nothing listens).
    void useBackend(const std::string& host) {
        options_ = "--backend-host " + host + " --ca-bundle '" + backend::Certificates::shared().ca +
                   "' --static-host static.test.example" + extra_;
    }
    // Further program options for every later run (e.g. "--offline-pages").
    void addOptions(const std::string& options) {
        extra_ += " " + options;
        useBackend(server_.host());
    }
    backend::Server& server() { return server_; }

    // Runs the script as Session::run does, with the back-end options.
    int run(const std::string& script, int width, int height, const std::string& scene) {
        return Session::run(script, width, height, scene, options_);
    }

private:
    backend::Server server_;
    std::string options_;
    std::string extra_;
};

// The tree's layer of an app class; fails the test when absent.
inline const Json& layer(const Json& tree, const std::string& cls) {
    static const Json empty;
    const Json* found = tavrelrun::layerOf(tree, cls);
    if (found == nullptr) {
        ADD_FAILURE() << "no layer " << cls;
        return empty;
    }
    return *found;
}

inline std::vector<const Json*> ofKind(const Json& root, const std::string& kind) {
    return tavrelrun::findAll(root, [&](const Json& n) { return n["kind"].str == kind; });
}

// The button with the tag below root; null when there is none or more than one.
inline const Json* button(const Json& root, int tag) {
    auto found =
        tavrelrun::findAll(root, [&](const Json& n) { return n["kind"].str == "button" && n["tag"].num == tag; });
    return found.size() == 1 ? found[0] : nullptr;
}

// The layout directly on the layer that holds the result panel's button (tag 3).
inline const Json* resultPanel(const Json& page) {
    for (const Json* panel : tavrelrun::childrenOfKind(page, "layout"))
        if (button(*panel, 3) != nullptr) return panel;
    return nullptr;
}

inline bool panelShown(const Json& page) {
    const Json* panel = resultPanel(page);
    if (panel == nullptr) {
        ADD_FAILURE() << "no result panel";
        return false;
    }
    return (*panel)["visible"].b;
}

inline bool inside(const tavrelrun::Box& inner, const tavrelrun::Box& outer, double slack = 0.5) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

inline bool overlap(const tavrelrun::Box& a, const tavrelrun::Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// A point of the design space as the script's "X Y" (origin top left).
inline std::string at(double fx, double fy, int w, int h) { return tavrelrun::at(fx, fy, w, h); }

// The colour of one pixel of a PNG picture; {-1, -1, -1} when it cannot be read.
struct Rgb {
    int r = -1, g = -1, b = -1;
};
inline Rgb pixel(const std::string& png, int x, int y) {
    Rgb out;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (loaded == nullptr) return out;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (s == nullptr) return out;
    if (x >= 0 && y >= 0 && x < s->w && y < s->h) {
        const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
        out = {p[0], p[1], p[2]};
    }
    SDL_FreeSurface(s);
    return out;
}
inline bool isBlack(const Rgb& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

// Copies a picture to $TAVREL_SHOT_DIR when that is set, to look at after the run.
inline void keepShot(const std::string& file, const std::string& name) {
    const char* dir = std::getenv("TAVREL_SHOT_DIR");
    if (dir == nullptr || *dir == '\0') return;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::copy_file(file, std::string(dir) + "/" + name, std::filesystem::copy_options::overwrite_existing,
                               ec);
}

}  // namespace accountrun

#include "stage/platform/storage/TextTable.h"

namespace accountrun {

// A text of the app's text table.
inline std::string text(const char* key) {
    auto& table = stage::TextTable::instance();
    if (table.getValue(key, stage::Value::Null).asString().empty()) table.loadConfigFile("strings.plist");
    return table.getValue(key, stage::Value::Null).asString();
}

// The cards of the personal information list, top first: each the card's item layout.
inline std::vector<const Json*> cards(const Json& tree) {
    std::vector<const Json*> out;
    auto lists = ofKind(layer(tree, "MyCollectInfoSence"), "list_view");
    if (lists.size() != 1) {
        ADD_FAILURE() << "expected one list view";
        return out;
    }
    // list view > inner container > items
    for (const Json& inner : (*lists[0])["children"].items)
        for (const Json& item : inner["children"].items)
            if (item["kind"].str == "layout") out.push_back(&item);
    return out;
}

// The texts of a card's labels in their order: title, category caption, category, purpose
// caption, purpose, scene caption, scene of use, status caption, status, content caption, content.
inline std::vector<std::string> cardTexts(const Json& card) {
    std::vector<std::string> out;
    for (const Json* label : tavrelrun::childrenOfKind(card, "label")) out.push_back((*label)["text"].str);
    return out;
}

constexpr size_t kStatus = 8, kContent = 10;

}  // namespace accountrun
