// The Android library's entry, loaded by a real JVM: JNI_OnLoad accepts the VM and the host
// activity's native init is taken (the entry runs when the app launches).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include "tests/host/HostTestScenes.h"

namespace {

[[maybe_unused]] bool onPath(const char* program) {
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

}  // namespace

// A sanitized library cannot be loaded into an unsanitized JVM: built in the plain build only.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(JniEntry, AJvmLoadsTheLibraryAndRunsTheEntry) {
    std::string lib = std::string(TAVREL_BINARY_DIR) + "/libtavrel_native.so";
    ASSERT_TRUE(std::filesystem::exists(lib)) << "libtavrel_native.so not built";
    ASSERT_TRUE(onPath("javac") && onPath("java")) << "no JDK on the PATH (scripts/deps.sh installs one)";

    hosttest::TempDir dir;
    std::filesystem::create_directories(dir.file("src/com/quen/tavrel"));
    std::ofstream(dir.file("src/com/quen/tavrel/AppActivity.java")) << R"(package com.quen.tavrel;
public class AppActivity {
    private static native void nativeInit();
    public static Object rtnActivity() { return null; }
    public static void main(String[] args) {
        System.load(args[0]);
        nativeInit();
        System.out.println("entry returned");
    }
}
)";
    std::string compile = "javac -d '" + dir.file("classes") + "' '" +
                          dir.file("src/com/quen/tavrel/AppActivity.java") + "' 2>'" + dir.file("javac.txt") + "'";
    ASSERT_EQ(std::system(compile.c_str()), 0) << hosttest::readFile(dir.file("javac.txt"));
    std::string run = "SDL_AUDIODRIVER=dummy java -Xshare:auto -cp '" + dir.file("classes") +
                      "' com.quen.tavrel.AppActivity '" + lib + "' >'" + dir.file("out.txt") + "' 2>'" +
                      dir.file("err.txt") + "'";
    int raw = std::system(run.c_str());
    std::string out = hosttest::readFile(dir.file("out.txt"));
    std::string err = hosttest::readFile(dir.file("err.txt"));
    ASSERT_TRUE(WIFEXITED(raw)) << err;
    EXPECT_EQ(WEXITSTATUS(raw), 0) << err;
    EXPECT_NE(out.find("entry returned"), std::string::npos) << out << err;
    // The init call's one debug line under the tag "main" (stderr off the phone).
    EXPECT_NE(err.find("main:"), std::string::npos) << err;
    EXPECT_EQ(err.find("UnsatisfiedLinkError"), std::string::npos) << err;
}
#endif
