// The engine's Java class on a real JVM with the Android library loaded: the assets from a
// package's folder, the fonts from a fonts directory, the entry, and the listener that the native
// side's requests go to.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/host/HostTestScenes.h"
#include "stage/render/fonts/fontconfig/FontconfigLookup.h"
#include "tests/support/TestZip.h"

// A sanitized library cannot be loaded into an unsanitized JVM: built in the plain build only.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {

// A small Java program is held here as text, compiled with javac against the engine's built
// classes, and run by java in a child process. It prints one labelled result for each call it
// checks, so its output is a record in call order that the test compares as a whole. Its arguments
// are, in order, the library, a whole package, a cut package, a fonts folder and an empty folder.
// The whole package is set again after the two failing setAssets calls and before nativeInit.
const char* const kProbe = R"(import com.quen.stage.StageNative;
public class StageNativeProbe {
    public static void main(String[] args) {
        System.load(args[0]);
        // A fonts folder relative to the working directory, before the assets and after them.
        System.out.println("relative-before " + StageNative.setFontsDir("fonts"));
        System.out.println("package " + StageNative.setAssets(args[1], "assets/"));
        System.out.println("relative-after " + StageNative.setFontsDir("fonts"));
        System.out.println("wrong-folder " + StageNative.setAssets(args[1], "asset/"));
        System.out.println("cut " + StageNative.setAssets(args[2], "assets/"));
        System.out.println("fonts " + StageNative.setFontsDir(args[3]));
        System.out.println("no-fonts " + StageNative.setFontsDir(args[4]));
        StageNative.setAssets(args[1], "assets/");
        StageNative.nativeInit();
        System.out.println("entry returned");
        System.out.println("unheard " + StageNative.openURL("https://a.example/"));
        final StringBuilder seen = new StringBuilder();
        StageNative.setListener(new StageNative.Listener() {
            public boolean openURL(String address) { seen.append("url:" + address + ";"); return true; }
            public void showKeyboard() { seen.append("show;"); }
            public void hideKeyboard() { seen.append("hide;"); }
        });
        System.out.println("heard " + StageNative.openURL("https://b.example/"));
        StageNative.showKeyboard();
        StageNative.hideKeyboard();
        StageNative.setListener(null);
        StageNative.showKeyboard();
        System.out.println("seen " + seen);
    }
}
)";

TEST(StageNativeJvm, TheJavaClassReachesTheLibraryAndItsListener) {
    // System.load accepts only an absolute path, so the build directory must be given as one; the
    // child also changes its working directory.
    const std::string lib = std::string(TAVREL_BINARY_DIR) + "/libtavrel_native.so";
    ASSERT_TRUE(std::filesystem::exists(lib)) << "libtavrel_native.so not built";
    ASSERT_TRUE(std::filesystem::exists(std::string(TAVREL_JAVA_CLASSES) + "/com/quen/stage/StageNative.class"));

    hosttest::TempDir dir;
    // An installed package: the assets below "assets/", beside the code.
    const std::string apk = dir.file("app.apk"), cut = dir.file("cut.apk");
    ASSERT_TRUE(testzip::write(apk, TAVREL_ASSETS_DIR, "assets/", {{"classes.dex", "dex"}}));
    ASSERT_TRUE(testzip::write(cut, TAVREL_ASSETS_DIR, "assets/", {}));
    // A zip keeps its central directory at the end, so the first third alone (3000 bytes of 9000,
    // say) has lost the index that a reader starts from.
    testzip::cutTo(cut, std::filesystem::file_size(cut) / 3);
    // A phone's fonts directory, from the files fontconfig picks.
    stage::FontconfigLookup fc;
    const stage::FontFace cjk = fc.chinese();
    ASSERT_TRUE(cjk.found()) << "scripts/deps.sh installs WenQuanYi Micro Hei";
    // This is also the folder that the probe's relative "fonts" names, since the child starts in
    // the temporary directory.
    std::filesystem::create_directories(dir.file("fonts"));
    std::filesystem::create_directories(dir.file("empty"));
    ASSERT_EQ(symlink(cjk.path.c_str(), dir.file("fonts/NotoSansCJK-Regular.ttc").c_str()), 0);
    // The face index goes along with the path because one .ttc file can hold several faces. The
    // file name in the XML must match the link made above. The unnamed stream closes at the end of
    // the statement, so the file is complete before java starts.
    std::ofstream(dir.file("fonts/fonts.xml"))
        << "<familyset><family lang=\"zh-Hans\"><font weight=\"400\" style=\"normal\" index=\"" << cjk.index
        << "\">NotoSansCJK-Regular.ttc</font></family></familyset>";

    // javac requires a public class to stand in a file of the same name.
    std::ofstream(dir.file("StageNativeProbe.java")) << kProbe;
    const std::string classpath = dir.file("classes") + ":" + TAVREL_JAVA_CLASSES;
    std::string compile = "javac -cp '" + std::string(TAVREL_JAVA_CLASSES) + "' -d '" + dir.file("classes") + "' '" +
                          dir.file("StageNativeProbe.java") + "' 2>'" + dir.file("javac.txt") + "'";
    ASSERT_EQ(std::system(compile.c_str()), 0) << hosttest::readFile(dir.file("javac.txt"));
    std::string run = "cd '" + dir.path() + "' && SDL_AUDIODRIVER=dummy java -Xshare:auto -cp '" + classpath +
                      "' StageNativeProbe '" + lib + "' '" + apk + "' '" + cut + "' '" + dir.file("fonts") + "' '" +
                      dir.file("empty") + "' >'" + dir.file("out.txt") + "' 2>'" + dir.file("err.txt") + "'";
    // system() gives a wait status, not an exit code: on Linux an exit with 1 arrives as 256,
    // hence the macros below.
    int raw = std::system(run.c_str());
    const std::string out = hosttest::readFile(dir.file("out.txt"));
    const std::string err = hosttest::readFile(dir.file("err.txt"));
    ASSERT_TRUE(WIFEXITED(raw)) << err;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << err;
    // "seen" holds a single "show;" and no a.example address: calls made before the listener is
    // set or after it is cleared leave no trace.
    EXPECT_EQ(out,
              "relative-before true\npackage true\nrelative-after true\nwrong-folder false\ncut false\nfonts "
              "true\nno-fonts false\nentry returned\n"
              "unheard false\nheard true\nseen url:https://b.example/;show;hide;\n")
        << err;
    EXPECT_NE(err.find("cut.apk is not a readable zip archive"), std::string::npos) << err;
    EXPECT_NE(err.find("empty/fonts.xml not found"), std::string::npos) << err;
    EXPECT_NE(err.find("main:"), std::string::npos) << err;  // the entry's one line
    // An uncaught exception on a thread other than main leaves the exit status at 0, so the error
    // text is searched too.
    EXPECT_EQ(err.find("Exception"), std::string::npos) << err;
}

}  // namespace
#endif
