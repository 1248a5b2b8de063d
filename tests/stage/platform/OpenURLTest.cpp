/*
 * Exercises stage::openURL from two sides: which addresses it accepts and reports, and how it
 * passes them to a launcher, either a callback or an external program. The fixture gives each test
 * a temporary directory and an observer that gathers reported addresses in reported_. Observer and
 * launcher settings outlive a test, so TearDown resets them.
 */
#include "tests/support/TestEngine.h"
#include "stage/platform/system/OpenURL.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "stage/platform/system/Observer.h"

namespace fs = std::filesystem;

namespace {

class OpenURLTest : public ::testing::Test {
protected:
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

protected:
    void SetUp() override {
        char tmpl[] = "/tmp/stage-openurl-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        stage::ServiceObserver::set([this](const std::string& event, const stage::ValueFields& fields) {
            if (event == "url" && fields.size() == 1 && fields[0].first == "address")
                reported_.push_back(fields[0].second.asString());
        });
    }
    void TearDown() override {
        // The observer's lambda captures this, so it has to be removed before the fixture is
        // destroyed.
        stage::ServiceObserver::set(nullptr);
        stage::setURLLauncher(nullptr);
        stage::setURLLauncherProgram("xdg-open");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A stand-in launcher program that writes each argument it got, NUL-terminated, to a file.
    std::string makeRecorder() {
        std::string script = dir_ + "/fake-open";
        // The temporary stream closes at the end of this statement, so the script is complete
        // before it is run. The shell's printf reuses its format for each argument, ending each
        // with NUL, and the mv makes args appear only once it is fully written.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << dir_ << "/args.tmp'\nmv '" << dir_
                              << "/args.tmp' '" << dir_ << "/args'\n";
        chmod(script.c_str(), 0755);
        return script;
    }
    std::vector<std::string> waitForArgs() {
        const std::string file = dir_ + "/args";
        // Polls up to 500 times, 10 ms apart, so about five seconds at least; if the file never
        // appears, the result is an empty vector.
        for (int i = 0; i < 500 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file, std::ios::binary);
        std::vector<std::string> args;
        std::string arg;
        while (std::getline(in, arg, '\0')) args.push_back(arg);
        return args;
    }
    std::string dir_;
    std::vector<std::string> reported_;
};

TEST_F(OpenURLTest, OnlyWebAndFileAddressesAreHandedOn) {
    std::vector<std::string> launched;
    stage::setURLLauncher([&](const std::string& a) {
        launched.push_back(a);
        return true;
    });
    struct Case {
        const char* address;
        bool handed;
    };
    // Scheme case does not matter, but a bare "https:", a longer scheme such as httpx or a leading
    // space is enough for refusal.
    const Case cases[] = {
        {"https://beian.example.test/", true},
        {"http://example.test/page?a=1&b=2", true},
        {"HTTPS://EXAMPLE.TEST", true},
        {"file:///android_asset/www/privacy.html", true},
        {"javascript:alert(1)", false},
        {"intent://scan#Intent;end", false},
        {"ftp://example.test/file", false},
        {"mailto:someone@example.test", false},
        {"/etc/passwd", false},
        {"example.test", false},
        {"https:", false},
        {"", false},
        {"httpx://example.test", false},
        {" https://leading.space", false},
    };
    std::vector<std::string> expectLaunched, expectReported;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(stage::isOpenableURL(c.address), c.handed);
        EXPECT_EQ(stage::openURL(c.address), c.handed);
        expectReported.push_back(c.address);
        if (c.handed) expectLaunched.push_back(c.address);
    }
    EXPECT_EQ(launched, expectLaunched);
    EXPECT_EQ(reported_, expectReported);  // every call is reported, handed on or not

    // An accepted address still gives false when the launcher itself reports failure.
    stage::setURLLauncher([](const std::string&) { return false; });
    EXPECT_FALSE(stage::openURL("https://refused.test/"));
}

TEST_F(OpenURLTest, AddressReachesLauncherProgramVerbatimAsOneArgument) {
    stage::setURLLauncherProgram(makeRecorder());
    // A shell parsing this text would split it at the space and semicolon and expand the
    // substitutions; one argument equal to the whole address shows that none did.
    const std::string address =
        "https://example.test/a b;touch " + dir_ + "/pwned;$(touch " + dir_ + "/pwned2)`id`'\"|&>x";
    EXPECT_TRUE(stage::openURL(address));
    auto args = waitForArgs();
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], address);
    EXPECT_FALSE(fs::exists(dir_ + "/pwned"));
    EXPECT_FALSE(fs::exists(dir_ + "/pwned2"));
    EXPECT_FALSE(fs::exists(dir_ + "/x"));
}

TEST_F(OpenURLTest, MissingLauncherProgramIsAFailure) {
    stage::setURLLauncherProgram(dir_ + "/no-such-program");
    EXPECT_FALSE(stage::openURL("https://example.test/"));
    stage::setURLLauncherProgram("");
    EXPECT_FALSE(stage::openURL("https://example.test/"));
    // Both failed launches, with a missing program and with an empty name, were still reported.
    EXPECT_EQ(reported_.size(), 2u);
}

}  // namespace
