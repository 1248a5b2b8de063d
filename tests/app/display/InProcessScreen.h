#pragma once
// Runs one of the app's screens inside the test process: a director with a window of a chosen
// size, the assets of this checkout, the text table, and a fresh writable directory (settings
// store and database) that is removed afterwards. Frames are stepped by hand.
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/TestEngine.h"
#include "stage/base/Ref.h"
#include "stage/director/Director.h"
#include "stage/director/View.h"
#include "stage/input/TextInput.h"
#include "stage/node/Node.h"
#include "stage/node/Scene.h"
#include "stage/platform/storage/TextTable.h"
#include "stage/platform/storage/FileUtils.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/render/TextureCache.h"

namespace inprocess {

class Screens {
public:
    // An engine of its own on a fresh data directory (and what `configure` adds to its
    // configuration), with the text table loaded and a view of the window's size.
    explicit Screens(const stage::Size& window, const std::function<void(stage::EngineConfig&)>& configure = {})
        : dir_(makeDir()), engine_(configured(dir_, configure)) {
        stage::TextTable::instance().loadConfigFile("strings.plist");
        director()->setView(stage::View::createWithFrameSize("screen-test", window));
    }
    ~Screens() {
        engine_.stop();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;

    static stage::Director* director() { return &stage::Director::instance(); }
    const std::string& dir() const { return dir_; }
    // Ends this run and starts the next one on the same directory.
    void restart() {
        const stage::Size window = director()->getWinSize();
        engine_.restart();
        stage::TextTable::instance().loadConfigFile("strings.plist");
        director()->setView(stage::View::createWithFrameSize("screen-test", window));
    }

    // Makes the scene the running one and returns its layer of class T (null when it has none).
    template <class T>
    T* open(stage::Scene* scene) {
        if (scene == nullptr) return nullptr;
        director()->runWithScene(scene);
        director()->drawFrame(0.f);
        for (stage::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<T*>(child)) return layer;
        return nullptr;
    }
    void frames(int n, float dt = 0.025f) {
        for (int i = 0; i < n; ++i) director()->drawFrame(dt);
    }

    // A finger on the node's centre: down, one frame, up (as the headless runner taps).
    void tap(const stage::Node* node) {
        if (node == nullptr || node->getParent() == nullptr) return;
        const stage::Rect box = node->getBoundingBox();
        const stage::Vec2 centre(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
        const stage::Vec2 view = director()->convertToUI(node->getParent()->convertToWorldSpace(centre));
        director()->getEventDispatcher()->touchBegan(1, view);
        frames(1);
        director()->getEventDispatcher()->touchEnded(1, view);
    }
    // Typing into whatever edit box is being edited.
    static void type(const std::string& text) { stage::TextInput::instance().insertText(text); }

    // The direct children of a node that are of kind `kind` ("label", "sprite", ...).
    template <class N = stage::Node>
    static N* childOfKind(stage::Node* parent, const std::string& kind, int index = 0) {
        if (parent == nullptr) return nullptr;
        for (stage::Node* child : parent->getChildren())
            if (kind == child->kind() && index-- == 0) return dynamic_cast<N*>(child);
        return nullptr;
    }

private:
    static stage::EngineConfig configured(const std::string& dir,
                                          const std::function<void(stage::EngineConfig&)>& configure) {
        stage::EngineConfig config = testsupport::testEngineConfig(dir);
        if (configure) configure(config);
        return config;
    }
    static std::string makeDir() {
        char templ[] = "/tmp/tavrel-inprocess-XXXXXX";
        return ::mkdtemp(templ) != nullptr ? std::string(templ) : std::string();
    }

    std::string dir_;
    testsupport::TestEngine engine_;
};

}  // namespace inprocess
