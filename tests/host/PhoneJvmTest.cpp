// A desktop JVM plays the phone: a Java program loads libtavrel_native.so, gives it the package,
// the data folder and a GL context (an ES 2 pbuffer on Mesa, made through a test-only JNI library
// on its own "GL" thread, which asks for frames at 60 a second), and drives the app through the
// engine's Java class from its main thread as a phone's UI thread does: a fresh install through
// the age dialog and consent to the menu, the mode list, a banner with typed Chinese and an emoji,
// saved into the list of saved texts; pause, a surface loss with a new context, resume. The
// pictures read back from GL at the still screens (the mode list, the saved list) equal the
// scripted runner's frames of the same script within the GPU player's tolerance
// (PictureFidelity.h), and the picture after the surface loss equals the one before it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/PictureFidelity.h"
#include "tests/host/PngPixels.h"
#include "tests/host/HostTestScenes.h"
#include "tests/app/menu/SwitchServer.h"
#include "tests/support/TestZip.h"

// A sanitized library cannot be loaded into an unsanitized JVM: built in the plain build only.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {

// Runs the native library in a child JVM and judges the run from outside, by its exit status, its
// two output streams and the raw RGBA files it writes. The Java source held in this string is
// compiled by the fixture's SetUp, which also writes the packages and settings the program needs.
// run() then starts it with nine positional arguments that main reads as a[0] to a[8], so both
// sides must change together. In the program, GL work is queued to the thread that owns the
// context, while touches come from main. The tests read the pictures back once the process has
// ended.
const char* const kProbe = R"(import com.quen.stage.StageNative;
import java.io.*;
import java.util.concurrent.*;

public class PhoneProbe {
    static native boolean makeContext(int w, int h);
    static native void dropContext();
    static native byte[] readPixels(int w, int h);

    static final BlockingQueue<Runnable> glTasks = new LinkedBlockingQueue<>();
    static volatile boolean running = true;
    static int W, H;
    static String out;
    static final StringBuffer seen = new StringBuffer();
    static final StringBuffer logged = new StringBuffer();

    // Runs a task on the GL thread between two frames and waits for it.
    static void onGl(Runnable r) throws Exception {
        FutureTask<Void> t = new FutureTask<>(r, null);
        glTasks.add(t);
        t.get();
    }
    static void write(String name, byte[] px) {
        try (FileOutputStream f = new FileOutputStream(out + "/" + name)) {
            f.write(px);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }
    static void save(String name) throws Exception { onGl(() -> write(name, readPixels(W, H))); }
    // A still screen: read until two pictures a quarter of a second apart agree (a slow machine
    // may still be running the transition).
    static void saveStill(String name) throws Exception {
        final byte[][] last = new byte[1][];
        for (int i = 0; i < 60; ++i) {
            final byte[][] now = new byte[1][];
            onGl(() -> now[0] = readPixels(W, H));
            if (last[0] != null && java.util.Arrays.equals(last[0], now[0])) break;
            last[0] = now[0];
            Thread.sleep(250);
        }
        write(name, last[0]);
    }
    static void tap(float x, float y) throws Exception {
        StageNative.touchDown(0, x, y);
        Thread.sleep(80);
        StageNative.touchUp(0, x, y);
    }
    // Pause, the surface and its context lost, a new one, resume: the pictures around the loss.
    static void loseSurface() throws Exception {
        StageNative.pause();
        Thread.sleep(300);
        onGl(() -> write("before-loss.rgba", readPixels(W, H)));
        StageNative.surfaceLost();
        Thread.sleep(100);
        onGl(() -> {
            dropContext();
            if (!makeContext(W, H)) System.out.println("no second context");
            StageNative.surfaceCreated();
            StageNative.surfaceChanged(W, H);
            write("after-loss.rgba", readPixels(W, H));
        });
        StageNative.resume();
        Thread.sleep(500);
    }

    public static void main(String[] a) throws Exception {
        System.load(a[0]);
        System.load(a[1]);
        out = a[5];
        W = Integer.parseInt(a[6]);
        H = Integer.parseInt(a[7]);
        StageNative.setListener(new StageNative.Listener() {
            public boolean openURL(String address) { seen.append("url:" + address + ";"); return true; }
            public void showKeyboard() { seen.append("show;"); }
            public void hideKeyboard() { seen.append("hide;"); }
            // The native log's lines, one a line; the settings store's are taken (the rest stays
            // on the native side's stderr too).
            public boolean log(int priority, String tag, String text) {
                logged.append("log " + priority + " " + tag + ": " + text + "\n");
                if (tag.equals("picture"))
                    logged.append("picture-thread " + Thread.currentThread().getName() + "\n");
                return tag.equals("settings");
            }
        });
        System.out.println("cut " + StageNative.setAssets(a[3], "assets/"));
        System.out.println("package " + StageNative.setAssets(a[2], "assets/"));
        System.out.println("data-on-file " + StageNative.setDataDir(a[2]));
        System.out.println("data " + StageNative.setDataDir(a[4]));
        StageNative.nativeInit();
        // No surface yet: refused.
        StageNative.drawFrame();
        StageNative.touchDown(0, 1, 1);
        StageNative.insertText("x");
        Thread gl = new Thread(() -> {
            if (!makeContext(W, H)) {
                System.out.println("no context");
                return;
            }
            StageNative.surfaceCreated();
            StageNative.surfaceChanged(0, 0);
            StageNative.surfaceChanged(100000, 100000);
            StageNative.surfaceChanged(W, H);
            while (running) {
                for (Runnable t; (t = glTasks.poll()) != null;) t.run();
                StageNative.drawFrame();
                try {
                    Thread.sleep(16);
                } catch (InterruptedException e) {
                    return;
                }
            }
        }, "GL");
        gl.start();
        if (a[8].equals("walk")) {
            Thread.sleep(2500);
            tap(520, 360);  // age: 14 or older
            Thread.sleep(800);
            tap(504, 427);  // consent
            Thread.sleep(1500);
            tap(400, 461);  // the filing plate: an address for the browser
            Thread.sleep(400);
            tap(696, 346);  // start: the mode list
            Thread.sleep(2200);
            saveStill("gate.rgba");
            tap(400, 326);  // scrolling text
            Thread.sleep(2000);
            tap(344, 384);  // its text box
            Thread.sleep(300);
            for (int i = 0; i < 4; ++i) StageNative.deleteBackward();
            StageNative.insertText("你好🎉");
            Thread.sleep(300);
            tap(615, 384);  // save
            Thread.sleep(800);
            tap(719, 384);  // the saved list
            Thread.sleep(2200);
            saveStill("list.rgba");
            loseSurface();
            saveStill("resumed.rgba");
        } else {
            Thread.sleep(1500);
            loseSurface();
            StageNative.keyBack();
            Thread.sleep(200);
        }
        running = false;
        gl.join();
        System.out.println("seen " + seen);
        System.out.print(logged);
    }
}
)";

// Gives an empty vector when the file cannot be opened and raises no error. The comparisons below
// count an empty picture as a failure, so a picture the probe did not write still fails the test.
std::vector<uint8_t> readRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using hosttest::readPng;

// Counts pixels, not bytes: a pixel counts once if any of its four bytes differs, alpha included,
// whereas compareFidelity looks at three channels and allows a tolerance. Used between two GPU
// pictures, where an exact match is demanded.
size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // The result here must not be 0, which callers take as equal. Two missing pictures give 0 / 4
    // + 1 = 1, and an 800 x 480 picture against a missing one gives 1536000 / 4 + 1 = 384001.
    if (a.size() != b.size() || a.empty()) return std::max(a.size(), b.size()) / 4 + 1;
    size_t n = 0;
    // Steps over whole pixels, so the length, equal for both by now, has to be a multiple of 4;
    // otherwise the last memcmp would read past the end.
    for (size_t i = 0; i < a.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 4) != 0) ++n;
    return n;
}

// The phone's picture (drawn by the GPU) against the scripted runner's frame.
void expectClose(const std::vector<uint8_t>& phone, const std::vector<uint8_t>& runner, int w, int h,
                 const char* what) {
    // A picture that is empty or of another size than w x h leaves sameSize false, so ok() fails
    // before the shares are looked at.
    const hosttest::Fidelity f = hosttest::compareFidelity(phone, runner, w, h);
    // Printed on a pass too, so the log shows how much of the tolerance was used.
    std::printf("%s: %s\n", what, f.describe().c_str());
    EXPECT_TRUE(f.ok()) << what << ": " << f.describe();
}

// What is left of a finished child process. The status stays -1 if there was no normal exit, which
// no exit code can equal.
struct JvmRun {
    int status = -1;
    std::string out, err;
};

// Googletest makes a new fixture object for each test, so the tests share no folder, server or
// package, and the second one can overwrite its own package without touching the first one's.
class PhoneJvm : public testing::Test {
protected:
    // An ASSERT that fails in here keeps the test body from running, so the tests may rely on the
    // libraries, both packages and the compiled probe being there.
    void SetUp() override {
        lib_ = std::string(TAVREL_BINARY_DIR) + "/libtavrel_native.so";
        probe_ = std::string(TAVREL_BINARY_DIR) + "/libtavrel_egl_probe.so";
        ASSERT_TRUE(std::filesystem::exists(lib_)) << "libtavrel_native.so not built";
        ASSERT_TRUE(std::filesystem::exists(probe_)) << "libtavrel_egl_probe.so not built";
        apk_ = dir_.file("app.apk");
        cut_ = dir_.file("cut.apk");
        // Has to come before the settings are rewritten, because the loop below puts this server's
        // host into them.
        ASSERT_TRUE(switch_.ok()) << "the HTTPS switch host did not start";
        // The package's settings point the hosts the app reaches at 127.0.0.1: the switch file
        // comes from the test's server (trusted through the test CA), the back-end is refused.
        std::ifstream stock(std::string(TAVREL_ASSETS_DIR) + "/app.conf");
        std::string conf, line;
        while (std::getline(stock, line)) {
            // The key is what stands before the first space or '=': "static_host = a" and
            // "static_host=a" both give "static_host". A line with neither is its own key, and a
            // comment line gives "#" or a longer word, so such lines pass through unchanged. Keys
            // are replaced where they stand; one that the stock settings lack is not added.
            const std::string key = line.substr(0, line.find_first_of(" ="));
            if (key == "static_host")
                line = "static_host = " + switch_.host();
            else if (key == "backend_host")
                line = "backend_host = 127.0.0.1:" + std::to_string(hosttest::refusedPort());
            else if (key == "ca_bundle")
                line = "ca_bundle = " + switchserver::SwitchServer::caFile();
            conf += line + "\n";
        }
        // The same settings are kept as a loose file as well: headless() hands it to the scripted
        // runner, and the second test reads it back to build its package again.
        std::ofstream(dir_.file("app.conf")) << conf;
        ASSERT_TRUE(
            testzip::write(apk_, TAVREL_ASSETS_DIR, "assets/", {{"classes.dex", "dex"}, {"assets/app.conf", conf}}));
        ASSERT_TRUE(testzip::write(cut_, TAVREL_ASSETS_DIR, "assets/", {}));
        // A zip archive keeps its directory at the end, so a file cut to a third of its length has
        // lost it. The probe offers this package first and expects a refusal, then offers the
        // whole one.
        testzip::cutTo(cut_, std::filesystem::file_size(cut_) / 3);
        // Java wants a public class in a file of the same name. The unnamed stream is closed at
        // the end of the statement, so the source is complete on disk before javac reads it.
        std::ofstream(dir_.file("PhoneProbe.java")) << kProbe;
        // The source holds Chinese text and an emoji, so its encoding is named instead of being
        // left to the machine's locale. Paths stand in single quotes for the shell and so must not
        // contain one.
        const std::string compile = "javac -encoding UTF-8 -cp '" + std::string(TAVREL_JAVA_CLASSES) + "' -d '" +
                                    dir_.file("classes") + "' '" + dir_.file("PhoneProbe.java") + "' 2>'" +
                                    dir_.file("javac.txt") + "'";
        ASSERT_EQ(std::system(compile.c_str()), 0) << hosttest::readFile(dir_.file("javac.txt"));
    }
    // The mode "walk" takes the long branch of main; any other word takes the short one. Blocks
    // until the JVM has ended.
    JvmRun run(int w, int h, const std::string& mode) {
        // Java's FileOutputStream does not create missing folders, so without this the probe's
        // first write would throw.
        std::filesystem::create_directories(dir_.file("out"));
        // The order after the class name is the probe's a[0] to a[8]: library, GL probe library,
        // whole package, cut package, data folder, picture folder, width, height, mode. The two
        // streams go to separate files because the tests check which of them a line came out on.
        const std::string cmd = "SDL_AUDIODRIVER=dummy java -Xshare:auto -cp '" + dir_.file("classes") + ":" +
                                TAVREL_JAVA_CLASSES + "' PhoneProbe '" + lib_ + "' '" + probe_ + "' '" + apk_ + "' '" +
                                cut_ + "' '" + dir_.file("files") + "' '" + dir_.file("out") + "' " +
                                std::to_string(w) + " " + std::to_string(h) + " " + mode + " >'" +
                                dir_.file("out.txt") + "' 2>'" + dir_.file("err.txt") + "'";
        JvmRun r;
        const int raw = std::system(cmd.c_str());
        // std::system returns a wait status and not an exit code: on Linux an exit with 1 arrives
        // as 256. If the shell was ended by a signal there is no exit code, and -1 makes the
        // tests' check for 0 fail.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = hosttest::readFile(dir_.file("out.txt"));
        r.err = hosttest::readFile(dir_.file("err.txt"));
        return r;
    }
    std::vector<uint8_t> picture(const std::string& name) { return readRaw(dir_.file("out/" + name)); }
    // The scripted runner's frames of the same walk, as PNG files named after the shots.
    void headless(const std::string& script, int w, int h) {
        std::ofstream(dir_.file("walk.txt")) << script;
        // Takes the same rewritten settings as the package, so the runner is pointed at the same
        // local hosts as the phone.
        const std::string cmd = std::string("SDL_AUDIODRIVER=dummy '") + TAVREL_BIN + "' --headless --size " +
                                std::to_string(w) + "x" + std::to_string(h) + " --config '" + dir_.file("app.conf") +
                                "' --script '" + dir_.file("walk.txt") + "' 2>'" + dir_.file("headless.txt") + "'";
        // A failed ASSERT leaves this method but not the test that called it. The test goes on,
        // finds no PNG files, and its picture comparisons fail as well.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << hosttest::readFile(dir_.file("headless.txt"));
    }
    // Holds for both modes, since main makes these refused calls before it looks at the mode and
    // both branches lose the surface once. A refusal has to be a line on stderr and must not stop
    // the calls after it.
    void expectRefusals(const JvmRun& r) {
        EXPECT_NE(r.err.find("cut.apk is not a readable zip archive"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("setDataDir: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("drawFrame before the first surface"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("a touch before the first surface"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("surface 0 x 0 refused"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("surface 100000 x 100000 refused"), std::string::npos) << r.err;
        // Depends on timing: the GL thread goes on asking for frames during the 100 ms between
        // surfaceLost() and the new context. At a sleep of 16 ms a frame there is room for about
        // six such calls.
        EXPECT_NE(r.err.find("drawFrame while the surface is lost"), std::string::npos) << r.err;
        // The JVM reports an uncaught throwable as "Exception in thread ..." on stderr. One that
        // ends the GL thread would not change the exit status, so the status check alone could
        // miss it.
        EXPECT_EQ(r.err.find("Exception"), std::string::npos) << r.err;
    }

    // Declared first and so destroyed last: the folder's object outlives the server's.
    hosttest::TempDir dir_;
    switchserver::SwitchServer switch_;
    std::string lib_, probe_, apk_, cut_;
};

TEST_F(PhoneJvm, AFreshInstallWalkedFromJavaToASavedText) {
    // The size has to be the one given to headless() below, as both walks tap at the same window
    // coordinates.
    const JvmRun r = run(800, 480, "walk");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // Everything before "seen " must be exactly these four lines, so a "no context" or "no second
    // context" from the GL thread fails here too. The order shows that a refused package or data
    // folder does not block a good one offered next.
    EXPECT_EQ(r.out.substr(0, r.out.find("seen ")), "cut false\npackage true\ndata-on-file false\ndata true\n")
        << r.err;
    EXPECT_NE(r.out.find("url:https://beian.miit.gov.cn"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("show;"), std::string::npos) << r.out;
    expectRefusals(r);
    EXPECT_NE(r.err.find("drawing with OpenGL ES 2 surface (draw lists played on the GPU)"), std::string::npos)
        << r.err;
    // Nothing was put into this folder beforehand, unlike in the other test, so the store found
    // here comes from the run.
    EXPECT_TRUE(std::filesystem::exists(dir_.file("files/settings.sqlite")));
    // Counted before headless() starts, because the runner is given the same switch host and could
    // raise the number.
    EXPECT_EQ(switch_.requests(), 1) << "the consent asked the package's switch host once";

    // Follows the Java walk tap for tap, except for the filing plate at (400, 461), which opens an
    // address. A coordinate changed there must be changed here. The pauses may differ, as both
    // shots are taken of screens that have come to rest.
    headless("wait 2\ntap 520 360\nwait 0.5\ntap 504 427\nwait 1\ntap 696 346\nwait 1.5\nshot " +
                 dir_.file("gate.png") +
                 "\ntap 400 326\nwait 1.5\ntap 344 384\nerase 4\ntype 你好🎉\nframes 2\ntap 615 384\nwait 0.5\n"
                 "tap 719 384\nwait 1.5\nshot " +
                 dir_.file("list.png") + "\n",
             800, 480);
    const std::vector<uint8_t> gate = readPng(dir_.file("gate.png")), list = readPng(dir_.file("list.png"));
    expectClose(picture("gate.rgba"), gate, 800, 480, "the mode list");
    expectClose(picture("list.rgba"), list, 800, 480, "the saved list with the typed text");
    expectClose(picture("before-loss.rgba"), list, 800, 480, "before the surface loss");
    // A new context, its textures and glyph atlas made again: the same picture, exactly.
    EXPECT_EQ(differing(picture("after-loss.rgba"), picture("before-loss.rgba")), 0u) << "the new surface";
    // Both are GPU pictures taken by saveStill, so no tolerance is needed: after the loss and the
    // resume the screen must settle to the same bytes.
    EXPECT_EQ(differing(picture("resumed.rgba"), picture("list.rgba")), 0u) << "resumed";
}

// Also: the native log's lines reach the activity's listener with their priority and tag, from
// the engine's own threads too (a damaged picture, decoded on the loader's thread); the settings
// store, finding its file damaged, warns through it, and a line the listener takes is not written
// to stderr as well.
TEST_F(PhoneJvm, AWidePhoneKeepsItsPictureOverASurfaceLoss) {
    std::filesystem::create_directories(dir_.file("files"));
    // Written before the JVM starts, so the store meets it on opening. The file has the store's
    // name but no SQLite header, just 4096 times the letter x.
    std::ofstream(dir_.file("files/settings.sqlite"), std::ios::binary) << std::string(4096, 'x');
    // The eight signature bytes are right, so the data looks like a PNG, but the 200 bytes after
    // them form no valid chunk and decoding has to fail.
    const std::string damagedPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, 'x');
    // Replaces the package SetUp wrote. The rewritten settings must be passed again, or the local
    // hosts would be lost with the old package. Both sizes of the button are damaged, so it does
    // not matter which one this surface uses.
    ASSERT_TRUE(testzip::write(apk_, TAVREL_ASSETS_DIR, "assets/",
                               {{"classes.dex", "dex"},
                                {"assets/app.conf", hosttest::readFile(dir_.file("app.conf"))},
                                {"assets/btn_next.png", damagedPng},
                                {"assets/3x/btn_next.png", damagedPng}}));
    const JvmRun r = run(2400, 1080, "short");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    expectRefusals(r);
    // Put together as the probe's listener writes it: "log", priority, tag, colon, text. For the
    // tag "settings" the listener returns true, so the line must be in stdout and, by the second
    // check, absent from stderr.
    const std::string damaged = "log 5 settings: " + dir_.file("files/settings.sqlite") + " is damaged";
    EXPECT_NE(r.out.find(damaged), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("is damaged"), std::string::npos) << r.err;
    // Lines the listener leaves: at their priority in Java, on stderr with their level letter.
    EXPECT_NE(r.out.find("log 5 phone: surface 0 x 0 refused"), std::string::npos) << r.out;
    // The listener returned false for this tag, so the same message is on both sides: priority 5
    // in Java is the letter W here.
    EXPECT_NE(r.err.find("W/phone: surface 0 x 0 refused"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("log 3 main: tavrelEntry: creating the application\n"), std::string::npos) << r.out;
    const size_t pictureLine = r.out.find("log 5 picture: ");
    ASSERT_NE(pictureLine, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("btn_next.png", pictureLine), std::string::npos) << r.out;
    // The listener adds this line after the picture's own, but other threads' lines may fall
    // between the two, so it is searched for from there on and not expected right behind.
    const size_t thread = r.out.find("picture-thread ", pictureLine);
    ASSERT_NE(thread, std::string::npos) << r.out;
    // "picture-thread " is 15 characters long and the name runs to the end of the line:
    // "picture-thread Thread-3" gives "Thread-3".
    const std::string threadName = r.out.substr(thread + 15, r.out.find('\n', thread) - thread - 15);
    EXPECT_NE(threadName, "GL") << "a thread the Java side did not start";
    EXPECT_NE(threadName, "main");
    EXPECT_NE(r.err.find("W/picture: "), std::string::npos) << "left to stderr too: " << r.err;
    const std::vector<uint8_t> before = picture("before-loss.rgba");
    // differing() would also give 0 for two equal pictures of a wrong size, so the size is pinned
    // first: 2400 * 1080 * 4 = 10368000 bytes.
    EXPECT_EQ(before.size(), size_t(2400) * 1080 * 4);
    EXPECT_EQ(differing(before, picture("after-loss.rgba")), 0u);
}

}  // namespace
#endif
