/*
 * Supplies scenes and an application object that let a script drive the engine in-process, with
 * what the scenes saw collected in one shared Probe. runHeadless clears the probe and runs the
 * script; its entry callback registers the scenes, and the launch callback then creates the one
 * named by g_firstScene. By default that scene hands over to HostProbeSence, whose callbacks write
 * to the probe for the test to read after the run. The port, the first scene's name and the added
 * scenes are process-wide and stay set from one run to the next, so set them before the run that
 * uses them.
 */
#include "tests/host/HostTestScenes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "host/common/HeadlessRunner.h"
#include "stage/action/Action.h"
#include "stage/director/Director.h"
#include "stage/director/SceneRegistry.h"
#include "stage/input/EventListener.h"
#include "stage/node/Label.h"
#include "stage/node/Scene.h"
#include "stage/platform/audio/AudioPlayer.h"
#include "stage/platform/net/HttpClient.h"
#include "stage/platform/storage/SettingsStore.h"
#include "stage/platform/system/JavaBridge.h"
#include "stage/platform/system/OpenURL.h"
#include "stage/ui/Button.h"
#include "stage/ui/EditBox.h"

using namespace stage;

namespace hosttest {

namespace {

int g_refusedPort = 9;
std::string g_firstScene = "HostLoadSence";

Scene* wrap(Layer* layer) {
    Scene* scene = Scene::create();
    // A layer that failed to initialise arrives as null and gives an empty scene, not a null one.
    if (layer) scene->addChild(layer);
    return scene;
}

// Two-phase creation: init reports failure by its return value, so a layer leaves here only once
// init has succeeded.
template <typename T>
T* createLayer() {
    T* layer = new (std::nothrow) T();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Covers both failures: init returned false, or the nothrow new gave null, where delete does
    // nothing.
    delete layer;
    return nullptr;
}

}  // namespace

// One object for the whole process, built on the first call. reset() assigns over it, so
// references taken earlier stay valid.
Probe& Probe::get() {
    static Probe probe;
    return probe;
}

}  // namespace hosttest

// The scene classes are global, like the app's, so that their names come out bare.

// Hands over to the probe scene after 0.1 s, without a transition, as a loading scene does.
class HostLoadSence : public Layer {
public:
    bool init() override {
        if (!Layer::init()) return false;
        schedule(
            [this](float) {
                // Removing the timer by its key first keeps the handover to a single request.
                unschedule("handover");
                Director::instance().replaceScene(SceneRegistry::create("HostProbeSence"));
            },
            0.1f, "handover");
        return true;
    }
};

// The layer is its own edit box delegate. Results go to the probe and not into members, so they
// outlast the scene.
class HostProbeSence : public Layer, public ui::EditBoxDelegate {
public:
    bool init() override {
        using hosttest::Probe;
        if (!Layer::init()) return false;
        Size win = Director::instance().getWinSize();

        auto* button = ui::Button::create("btn_exit.png");
        button->setScale9Enabled(true);
        button->setContentSize(Size(hosttest::kButtonW, hosttest::kButtonH));
        button->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The layout constant counts down from the top while y counts up from the bottom: in a
        // window 480 high, y is 480 - 100 = 380.
        button->setPosition(Vec2(hosttest::kButtonX, win.height - hosttest::kButtonFromTop));
        // Tags 7, 8 and 50 differ within this scene, so a search by tag finds the node meant.
        button->setTag(7);
        button->setTitleText("go");
        // Each event is kept in order as its enum number, but only ENDED raises the count, so a
        // press that finishes otherwise shows in buttonEvents alone.
        button->addTouchEventListener([](Ref*, ui::Widget::TouchEventType type) {
            Probe::get().buttonEvents.push_back(static_cast<int>(type));
            if (type == ui::Widget::TouchEventType::ENDED) ++Probe::get().buttonEnded;
        });
        addChild(button);

        auto* edit = ui::EditBox::create(Size(hosttest::kEditW, hosttest::kEditH), "btn_exit.png");
        edit->setAnchorPoint(Vec2(0.5f, 0.5f));
        edit->setPosition(Vec2(hosttest::kEditX, win.height - hosttest::kEditFromTop));
        edit->setPlaceHolder("say \"hi\"");
        edit->setDelegate(this);
        edit->setTag(8);
        addChild(edit);

        auto* mover = Node::create();
        mover->setContentSize(Size(10, 10));
        mover->setPosition(Vec2(0, 100));
        mover->setTag(50);
        mover->setName("mover");
        // 400 units in 2 s is 200 a second: after 0.5 s the node is at (100, 100), and one 0.025 s
        // frame moves it 5 units.
        mover->runAction(MoveTo::create(2.0f, Vec2(400, 100)));
        addChild(mover);

        auto* caption = Label::createWithSystemFont("caption\ttab", "Arial", 20);
        caption->setPosition(Vec2(50, 20));
        caption->setColor(Color3B(10, 20, 30));
        caption->setOpacity(128);
        caption->setRotation(90);
        caption->setName("caption");
        addChild(caption, 3);

        // The callbacks capture nothing, so they hold no pointer to the layer.
        auto* touch = EventListenerTouchOneByOne::create();
        touch->onTouchBegan = [](Touch* t, Event*) {
            Probe::get().began.push_back(t->getLocation());
            return true;
        };
        touch->onTouchMoved = [](Touch* t, Event*) { Probe::get().moved.push_back(t->getLocation()); };
        touch->onTouchEnded = [](Touch* t, Event*) { Probe::get().ended.push_back(t->getLocation()); };
        Director::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);

        auto* keys = EventListenerKeyboard::create();
        // Only releases are recorded; a key pressed and still held leaves no entry.
        keys->onKeyReleased = [](KeyCode code, Event*) { Probe::get().keysReleased.push_back(static_cast<int>(code)); };
        Director::instance().getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

        SettingsStore& store = SettingsStore::instance();
        store.setIntegerForKey("probeInt", 42);
        store.setBoolForKey("probeBool", true);
        // The stored text holds two real quotes, one backslash, a line break and multi-byte
        // characters, so a writer of quoted or line-based output has to escape it.
        store.setStringForKey("probeText", "a \"quoted\"\\ line\nand 中文");
        return true;
    }

    void editBoxTextChanged(ui::EditBox*, const std::string& text) override { hosttest::Probe::get().editText = text; }
    void editBoxReturn(ui::EditBox*) override { ++hosttest::Probe::get().editReturns; }
};

// Inherits init unchanged and writes nothing to the probe; only its registered name tells it
// apart.
class HostOtherSence : public Layer {};

// Asks every platform service once, then ends the app.
class HostServiceSence : public Layer {
public:
    bool init() override {
        if (!Layer::init()) return false;
        schedule(
            [this](float) {
                // The app runs on until 0.5 s, so a 0.1 s timer left in place could ask the
                // services again.
                unschedule("services");
                AudioPlayer& audio = AudioPlayer::instance();
                audio.playEffect("ef_btn.mp3", false, 1.0f, 0.0f, 1.0f);
                audio.playBackgroundMusic("bgmusic_menu.mp3", true);
                openURL("https://example.org/policy.html");
                HttpRequest request;
                request.setRequestType(HttpRequest::Type::POST);
                // The port is read when the timer fires, so a setRefusedPort call made after
                // registration still counts.
                request.setUrl("http://127.0.0.1:" + std::to_string(hosttest::g_refusedPort) + "/app/addComment.php");
                request.setRequestData("packge=com.quen.tavrel&comment=hi");
                request.setResponseCallback([](const HttpResponse&) {});
                request.setReceiver(answers.ref());
                HttpClient::instance().send(std::move(request));
                JavaBridge::callStaticObjectMethod("com/quen/tavrel/AppActivity", "rtnActivity",
                                                   "()Ljava/lang/Object;");
            },
            0.1f, "services");
        // Comes 0.4 s after the service calls, about 16 frames at 40 a second, which leaves the
        // request time to finish.
        schedule([](float) { Director::instance().end(); }, 0.5f, "end");
        return true;
    }

private:
    // Destroyed with the layer, which ties the request's receiver to the layer's life.
    Lifetime answers;
};

namespace hosttest {

namespace {
// Built on first use, so addScene works even from another source file's static initialiser.
std::vector<std::pair<std::string, Scene* (*)()>>& addedScenes() {
    static std::vector<std::pair<std::string, Scene* (*)()>> added;
    return added;
}
}  // namespace

void addScene(const std::string& name, Scene* (*factory)()) { addedScenes().emplace_back(name, factory); }

// Run from the entry callback on every launch, which is why added scenes are kept in a list and
// replayed here, ahead of the built-in ones.
void registerScenes() {
    for (const auto& [name, factory] : addedScenes()) SceneRegistry::add(name, factory);
    SceneRegistry::add("HostLoadSence", [] { return wrap(createLayer<HostLoadSence>()); });
    SceneRegistry::add("HostProbeSence", [] { return wrap(createLayer<HostProbeSence>()); });
    SceneRegistry::add("HostOtherSence", [] { return wrap(createLayer<HostOtherSence>()); });
    SceneRegistry::add("HostServiceSence", [] { return wrap(createLayer<HostServiceSence>()); });
}

void setRefusedPort(int port) { g_refusedPort = port; }
void setFirstScene(const std::string& name) { g_firstScene = name; }

void ProbeApp::initGLContextAttrs() {
    GLContextAttrs attrs;
    attrs.redBits = attrs.greenBits = attrs.blueBits = attrs.alphaBits = 8;
    attrs.depthBits = 24;
    attrs.stencilBits = 8;
    attrs.multisamplingCount = 0;
    View::setGLContextAttrs(attrs);
}

bool ProbeApp::applicationDidFinishLaunching() {
    ++launches;
    Director* director = &Director::instance();
    // A view that is already set is kept; one is created only when there is none.
    if (!director->getView()) director->setView(View::create("host-test"));
    // 0.025 s is 40 frames a second, so the 0.1 s handover falls about four frames in.
    director->setAnimationInterval(0.025);
    director->runWithScene(SceneRegistry::create(g_firstScene));
    return true;
}

void ProbeApp::applicationDidEnterBackground() {
    ++backgrounds;
    Director::instance().stopAnimation();
}

void ProbeApp::applicationWillEnterForeground() {
    ++foregrounds;
    Director::instance().startAnimation();
}

TempDir::TempDir() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string. On
    // failure path_ stays empty.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-host-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, as a destructor needs; the empty
    // check skips a directory that was never made.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode keeps
// the bytes as they are.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int runHeadless(const std::string& script, host::HostOptions options, std::string* err, ProbeApp* app) {
    // Cleared before the run and not after it, so the caller can read the probe once this returns.
    Probe::reset();
    ProbeApp local;
    // Pass an app to read its counters afterwards; the local one is declared before the runner and
    // so outlives it.
    ProbeApp* used = app ? app : &local;
    std::istringstream in(script);
    std::ostringstream errors;
    host::HeadlessRunner runner(options);
    int status = runner.run(
        [used]() -> Application* {
            hosttest::registerScenes();
            return used;
        },
        in, errors);
    if (err) *err = errors.str();
    return status;
}

int refusedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 9;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back the choice, and ntohs
    // puts it in host byte order.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 9;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    // The socket was bound but never listened, and closing it gives the port back; if a step above
    // failed, 9 is returned.
    close(fd);
    return port;
}

}  // namespace hosttest
