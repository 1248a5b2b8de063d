// The app behaves the same at any frame rate: a few journeys run by the real program, headless,
// with frames of 1 / 40, 1 / 60 and 1 / 120 s (--refresh), show the same screens at the same
// virtual moments, within one frame. The 40 Hz run also writes the tree a frame before and a
// frame after each checkpoint; at the checkpoint, every node of the other runs' trees is the same
// node (kind, class, children), each of its texts, pictures and switches is what the 40 Hz run
// shows at one of those three moments, and each of its numbers (place, size, turn, opacity,
// colour, scroll) lies within what the 40 Hz run shows over them.
//
// Checkpoints and input are at multiples of 0.05 s, moments that frames of each of the three
// lengths reach exactly; taps are a touch down and up with no frame between, so that no frame of
// a rate's own length shifts what comes after.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/display/TavrelRun.h"

namespace {

using tavrelrun::Json;

constexpr int kReferenceHz = 40;
constexpr double kReferenceFrame = 1.0 / kReferenceHz;

// One step of a journey, at an absolute virtual moment (seconds since launch).
struct Step {
    double at;
    std::string input;  // script lines run at that moment; empty: a checkpoint
    double lasts = 0;   // virtual seconds the input runs frames for (a swipe)
};

struct Journey {
    const char* name;
    const char* scene;
    const char* options;
    std::vector<Step> steps;
};

Step checkpoint(double at) { return Step{at, "", 0}; }
Step touch(double at, int x, int y) {
    return Step{at,
                "down " + std::to_string(x) + " " + std::to_string(y) + "\nup " + std::to_string(x) + " " +
                    std::to_string(y) + "\n",
                0};
}
Step swipe(double at, int x1, int y1, int x2, int y2, double seconds) {
    std::ostringstream line;
    line << "swipe " << x1 << " " << y1 << " " << x2 << " " << y2 << " " << seconds << "\n";
    return Step{at, line.str(), seconds};
}

// The script of a journey for one rate; checkpoint k writes cpK.json (and, for the reference,
// cpK-before.json and cpK-after.json a frame away).
std::string scriptFor(const Journey& j, int hz, const tavrelrun::Session& session) {
    std::ostringstream s;
    s.precision(12);
    double now = 0;
    auto waitUntil = [&](double t) {
        if (t > now + 1e-9) s << "wait " << (t - now) << "\n";
        now = std::max(now, t);
    };
    int k = 0;
    for (const Step& step : j.steps) {
        if (!step.input.empty()) {
            waitUntil(step.at);
            s << step.input;
            now += step.lasts;
            continue;
        }
        const std::string cp = "cp" + std::to_string(k++);
        if (hz == kReferenceHz) {
            waitUntil(step.at - kReferenceFrame);
            s << "tree " << session.out(cp + "-before.json") << "\n";
        }
        waitUntil(step.at);
        s << "tree " << session.out(cp + ".json") << "\n";
        if (hz == kReferenceHz) {
            waitUntil(step.at + kReferenceFrame);
            s << "tree " << session.out(cp + "-after.json") << "\n";
        }
    }
    return s.str();
}

// The menu's twinkling stars come at random places: left out of the trees compared.
Json withoutStars(Json tree) {
    for (auto& [key, value] : tree.members) {
        if (key != "children") continue;
        std::vector<Json> kept;
        for (Json& child : value.items)
            if (child["picture"].str.rfind("star_ani", 0) != 0) kept.push_back(withoutStars(std::move(child)));
        value.items = std::move(kept);
    }
    return tree;
}

// The node at the same place in another tree (null when that tree has no such node).
const Json* follow(const Json* node, size_t child) {
    if (node == nullptr || child >= (*node)["children"].items.size()) return nullptr;
    return &(*node)["children"].items[child];
}

class Comparison {
public:
    Comparison(const std::string& where) : where_(where) {}
    // `refs`: the reference's node a frame before, at and a frame after (any may be null; the one
    // at the checkpoint is not).
    void node(const Json& other, const std::vector<const Json*>& refs, const std::string& path) {
        const Json& at = *refs[1];
        if (other["kind"].str != at["kind"].str || other["class"].str != at["class"].str) {
            fail(path, "is a " + other["kind"].str + " " + other["class"].str + ", at 40 Hz a " + at["kind"].str + " " +
                           at["class"].str);
            return;
        }
        for (const char* key : {"text", "picture", "address", "placeholder", "visible", "enabled", "tag"})
            discrete(other, refs, key, path);
        for (const char* key : {"opacity", "rotation", "scroll", "z"}) number(other[key], refs, {key}, path);
        for (const char* key : {"x", "y", "w", "h"}) number(other["box"][key], refs, {"box", key}, path);
        for (size_t i = 0; i < 3; ++i) number(other["color"][i], refs, {"color", std::to_string(i)}, path);
        const auto& children = other["children"].items;
        if (children.size() != at["children"].items.size()) {
            fail(path, std::to_string(children.size()) + " children, at 40 Hz " +
                           std::to_string(at["children"].items.size()));
            return;
        }
        for (size_t i = 0; i < children.size(); ++i) {
            std::vector<const Json*> below;
            for (const Json* r : refs) below.push_back(follow(r, i));
            node(children[i], below, path + "/" + std::to_string(i) + ":" + children[i]["kind"].str);
        }
    }
    bool ok() const { return failures_ == 0; }

private:
    static std::string show(const Json& v) {
        switch (v.type) {
            case Json::Type::STRING: return "\"" + v.str + "\"";
            case Json::Type::BOOL: return v.b ? "true" : "false";
            case Json::Type::NUMBER: {
                std::ostringstream s;
                s << v.num;
                return s.str();
            }
            default: return "none";
        }
    }
    static bool same(const Json& a, const Json& b) {
        return a.type == b.type && a.str == b.str && a.b == b.b && a.num == b.num;
    }
    void discrete(const Json& other, const std::vector<const Json*>& refs, const char* key, const std::string& path) {
        const Json& v = other[key];
        std::string seen;
        for (const Json* r : refs) {
            if (r == nullptr) continue;
            if (same(v, (*r)[key])) return;
            seen += " " + show((*r)[key]);
        }
        fail(path, std::string(key) + " " + show(v) + ", at 40 Hz within a frame:" + seen);
    }
    static const Json& at(const Json& node, const std::vector<std::string>& keys) {
        const Json* j = &node;
        for (const std::string& k : keys)
            j = k.size() == 1 && std::isdigit(k[0]) ? &(*j)[size_t(k[0] - '0')] : &(*j)[k];
        return *j;
    }
    void number(const Json& v, const std::vector<const Json*>& refs, const std::vector<std::string>& keys,
                const std::string& path) {
        double lo = 1e300, hi = -1e300;
        bool any = false;
        for (const Json* r : refs) {
            if (r == nullptr) continue;
            const Json& x = at(*r, keys);
            if (x.type != Json::Type::NUMBER) continue;
            lo = std::min(lo, x.num);
            hi = std::max(hi, x.num);
            any = true;
        }
        if (!any && v.type != Json::Type::NUMBER) return;
        // The tree's numbers are written to 4 decimals; floats summed another way differ by a hair.
        constexpr double kHair = 0.01;
        if (any && v.type == Json::Type::NUMBER && v.num >= lo - kHair && v.num <= hi + kHair) return;
        std::ostringstream range;
        range << "[" << lo << ", " << hi << "]";
        fail(path, keys.front() + (keys.size() > 1 ? "." + keys.back() : "") + " " + show(v) +
                       ", at 40 Hz within a frame " + (any ? range.str() : "none"));
    }
    void fail(const std::string& path, const std::string& what) {
        if (++failures_ <= 12) ADD_FAILURE() << where_ << " " << path << ": " << what;
    }
    std::string where_;
    int failures_ = 0;
};

class RefreshRates : public ::testing::TestWithParam<Journey> {};

TEST_P(RefreshRates, TheSameScreensAtTheSameMomentsWithinAFrame) {
    const Journey& j = GetParam();
    ASSERT_TRUE(tavrelrun::binaryAvailable()) << tavrelrun::binaryPath();
    size_t checkpoints = 0;
    for (const Step& s : j.steps) checkpoints += s.input.empty() ? 1 : 0;
    std::vector<std::unique_ptr<tavrelrun::Session>> runs;
    for (int hz : {kReferenceHz, 60, 120}) {
        runs.push_back(std::make_unique<tavrelrun::Session>());
        tavrelrun::Session& session = *runs.back();
        const std::string options = std::string(j.options) + " --refresh " + std::to_string(hz);
        ASSERT_EQ(session.run(scriptFor(j, hz, session), 800, 480, j.scene, options), 0)
            << hz << " Hz: " << session.errors();
    }
    for (size_t k = 0; k < checkpoints; ++k) {
        const std::string cp = "cp" + std::to_string(k);
        const Json before = withoutStars(runs[0]->json(cp + "-before.json")),
                   at = withoutStars(runs[0]->json(cp + ".json")),
                   after = withoutStars(runs[0]->json(cp + "-after.json"));
        for (size_t r = 1; r < runs.size(); ++r) {
            Comparison c(std::string(j.name) + " " + cp + " at " + (r == 1 ? "60" : "120") + " Hz:");
            c.node(withoutStars(runs[r]->json(cp + ".json")), {&before, &at, &after}, "");
            EXPECT_TRUE(c.ok()) << j.name << " checkpoint " << k;
        }
    }
}

// At 800 x 480. A fresh install: loading, the menu's title letters and pulsing buttons under the
// age and consent dialogs (the switch file's host does not answer: consent is granted), then the
// flip into the mode list.
const Journey kMenu{"menu",
                    "",
                    "--static-host 127.0.0.1:9",
                    {checkpoint(1.0), checkpoint(1.6), checkpoint(2.0), touch(2.1, 520, 360), checkpoint(2.5),
                     touch(2.6, 504, 427), checkpoint(3.0), checkpoint(3.5), touch(3.6, 696, 346), checkpoint(4.0),
                     checkpoint(4.35), checkpoint(4.8), checkpoint(5.5)}};
// The scrolling text: the loading count, the banner under its panel, the panel
// hidden by OK and brought back by a swipe.
const Journey kBanner{"banner",
                      "Game610GameSence",
                      "",
                      {checkpoint(0.5), checkpoint(1.0), checkpoint(2.0), touch(2.1, 560, 442), checkpoint(2.6),
                       swipe(2.7, 100, 240, 500, 240, 0.3), checkpoint(3.2), checkpoint(6.0)}};
// The animated text: blink, then spin, then fade (the action row at 68 % of the panel).
const Journey kAnimated{
    "animated",
    "Game610GameSence2",
    "",
    {checkpoint(2.0), touch(2.1, 280, 154), checkpoint(2.4), checkpoint(2.6), checkpoint(3.0), touch(3.1, 488, 154),
     checkpoint(3.5), touch(3.6, 696, 154), checkpoint(4.6), checkpoint(5.6)}};
// The mode list: a steady drag that flings the row and lets it spring back inside its ends, a
// short flick (the finger's speed measured over a few frames), then a fade into the screen tapped.
const Journey kModes{"modes",
                     "GateSence",
                     "",
                     {checkpoint(2.0), swipe(2.1, 640, 336, 400, 336, 0.3), checkpoint(2.45), checkpoint(2.6),
                      checkpoint(3.0), swipe(3.5, 400, 336, 250, 336, 0.1), checkpoint(3.7), checkpoint(3.9),
                      checkpoint(4.3), touch(5.1, 400, 240), checkpoint(5.5), checkpoint(6.5)}};
// The hub's offline information page in its popup, scrolled by a drag.
const Journey kPage{"page",
                    "MySence",
                    "--offline-pages",
                    {checkpoint(2.0), touch(2.1, 240, 389), checkpoint(2.6), swipe(2.7, 400, 340, 400, 130, 0.5),
                     checkpoint(3.3), checkpoint(3.6)}};

INSTANTIATE_TEST_SUITE_P(Journeys, RefreshRates, ::testing::Values(kMenu, kBanner, kAnimated, kModes, kPage),
                         [](const ::testing::TestParamInfo<Journey>& p) { return std::string(p.param.name); });

}  // namespace
