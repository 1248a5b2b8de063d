// The include rules' check (scripts/check_layers.cmake) run on a copy of the tree's sources, with
// one planted file at a time: what it refuses, with its one line, and what it lets through.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The status stays -1 when the command could not be started or was ended by a signal, so neither
// can be taken for a pass. The output holds both streams of the check.
struct CheckRun {
    int status = -1;
    std::string output;
};

// The copy is shared by the tests of one process, while planted_ belongs to a single test. A
// planted file has to be gone before the next check runs, because a leftover would add its own
// broken rule to that check's output.
class IncludeRulesTest : public ::testing::Test {
protected:
    // One copy a test process (ctest runs every test in a process of its own).
    static void SetUpTestSuite() {
        // mkdtemp writes the final name over the six X characters, so it needs a writable buffer,
        // and the path can be taken from it only after the call.
        std::string pattern = (fs::temp_directory_path() / "tavrel-includes-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        const fs::path source = TAVREL_SOURCE_DIR;
        // The scripts folder is copied as well, because the check is run from the copy and not
        // from the source tree.
        for (const char* folder : {"stage", "app", "host", "tests", "bench", "tools", "scripts"}) {
            for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
                const fs::path ext = entry.path().extension();
                // Folders themselves are skipped: one reaches the copy only when a file with one
                // of these extensions lies in or below it.
                if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".cmake")) continue;
                // The path relative to the source root is kept because the rules go by folder:
                // stage/node/Node.h has to land at stage/node/Node.h under root_.
                const fs::path to = root_ / fs::relative(entry.path(), source);
                fs::create_directories(to.parent_path());
                fs::copy_file(entry.path(), to);
            }
        }
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }

    void TearDown() override {
        // A failed ASSERT inside a loop returns before the loop has removed its file, so it is
        // removed here. After a full loop the file is already gone, which fs::remove does not
        // treat as an error. A test that planted nothing has to skip this, since root_ joined with
        // an empty path names the copy's own folder.
        if (!planted_.empty()) fs::remove(root_ / planted_);
    }

    // The name is stored before anything is written, so TearDown can find the file however the
    // test ends. Missing folders are created and stay behind when the file is removed. The
    // temporary stream closes at the end of its statement, which puts the whole text on disk
    // before a check starts.
    void plant(const std::string& file, const std::string& text) {
        planted_ = file;
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file) << text << "\n";
    }

    // Runs the check as a CMake script and waits for it. The -D definition has to stand before -P,
    // or the script would not see SOURCE_DIR. popen hands over standard output only, so 2>&1
    // brings in the error stream, where CMake writes its errors. The quotes keep paths with spaces
    // in one piece.
    static CheckRun check() {
        const std::string command = std::string("\"") + TAVREL_CMAKE + "\" -DSOURCE_DIR=\"" + root_.string() +
                                    "\" -P \"" + (root_ / "scripts/check_layers.cmake").string() + "\" 2>&1";
        CheckRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return run;
        // A line longer than the buffer arrives in several pieces, and appending them joins it
        // again, so the buffer size does not limit the length of a reported line.
        std::array<char, 4096> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) run.output += buffer.data();
        const int status = pclose(pipe);
        // pclose gives a wait status and not the exit code: an exit with 1 usually arrives as 256
        // and has to be unpacked.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // The lines of the output that report a broken rule (one per include).
    static std::vector<std::string> violations(const std::string& output) {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            // Two kinds of report count: one about an include, which has ": #include " after the
            // file name, and one about a file that no row covers, which names no include.
            // Everything else in the output, such as CMake's own words around an error, is
            // dropped.
            if (line.find(": #include ") != std::string::npos || line.find(": no row of") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    static inline fs::path root_;
    // Relative to root_, and empty until the test plants something.
    std::string planted_;
};

// The baseline for the other tests: a rule already broken in the tree would add its line to each
// of their checks as well.
TEST_F(IncludeRulesTest, TheTreeAsItIsPasses) {
    const CheckRun run = check();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(violations(run.output).empty()) << run.output;
}

TEST_F(IncludeRulesTest, AnIncludeAgainstTheRulesIsOneLineNamingFileIncludeAndRule) {
    struct Case {
        const char* file;
        const char* text;
        const char* line;  // the one line the check prints
    };
    // Each text must give exactly one line, even where it breaks two rules: "../ui/Button.h" in
    // stage/node is both written from its own folder and out of reach, and only the second is
    // reported. "../base/Ref.h" may be included from there, so its way of writing is what gets
    // reported. The rule named can belong to a parent folder: app/menu answers to app, while
    // stage/platform/net has a row of its own.
    const Case cases[] = {
        // Upward in the engine layer, in every form of writing it.
        {"stage/node/Planted.h", "#include <stage/ui/Button.h>",
         "stage/node/Planted.h: #include <stage/ui/Button.h>: stage/ui/Button.h is not in what rule stage/node may "
         "include (stage/node stage/render stage/platform stage/base)"},
        {"stage/node/Planted.cpp", "#include \"../ui/Button.h\"",
         "stage/node/Planted.cpp: #include \"../ui/Button.h\": stage/ui/Button.h is not in what rule stage/node may "
         "include (stage/node stage/render stage/platform stage/base)"},
        {"stage/node/Planted.cpp", "  #  include   \"stage/ui/Button.h\"",
         "stage/node/Planted.cpp: #include \"stage/ui/Button.h\": stage/ui/Button.h is not in what rule stage/node "
         "may include (stage/node stage/render stage/platform stage/base)"},
        // A path that climbs out of an allowed folder is judged by where it lands.
        {"stage/render/Planted.cpp", "#include \"stage/render/../ui/Button.h\"",
         "stage/render/Planted.cpp: #include \"stage/render/../ui/Button.h\": stage/ui/Button.h is not in what rule "
         "stage/render may include (stage/render stage/platform stage/base)"},
        {"stage/render/Planted.cpp", "#include <stage/render/./../ui/Button.h>",
         "stage/render/Planted.cpp: #include <stage/render/./../ui/Button.h>: stage/ui/Button.h is not in what rule "
         "stage/render may include (stage/render stage/platform stage/base)"},
        // The app and the hosts from inside the engine layer, the hosts from the app.
        {"stage/ui/Planted.cpp", "#include \"app/shell/SceneFrame.h\"",
         "stage/ui/Planted.cpp: #include \"app/shell/SceneFrame.h\": app/shell/SceneFrame.h is not in what rule "
         "stage/ui may include (stage/ui stage/director stage/input stage/action stage/node stage/render "
         "stage/platform stage/base)"},
        {"stage/platform/Planted.cpp", "#include \"host/common/AppHost.h\"",
         "stage/platform/Planted.cpp: #include \"host/common/AppHost.h\": host/common/AppHost.h is not in what rule "
         "stage/platform may include (stage/platform stage/base)"},
        {"app/menu/Planted.cpp", "#include \"host/common/AppHost.h\"",
         "app/menu/Planted.cpp: #include \"host/common/AppHost.h\": host/common/AppHost.h is not in what rule app "
         "may include (app stage)"},
        // Outside libraries where their folders are not.
        {"stage/node/Planted.cpp", "#include <SDL.h>",
         "stage/node/Planted.cpp: #include <SDL.h>: library sdl, but rule stage/node may use no library"},
        {"stage/platform/net/Planted.cpp", "#include <SDL_mixer.h>",
         "stage/platform/net/Planted.cpp: #include <SDL_mixer.h>: library sdl, but rule stage/platform/net may use "
         "curl"},
        {"stage/render/Planted.cpp", "#include <fontconfig/fontconfig.h>",
         "stage/render/Planted.cpp: #include <fontconfig/fontconfig.h>: library fontconfig, but rule stage/render may "
         "use sdl"},
        {"app/menu/Planted.cpp", "#include <sqlite3.h>",
         "app/menu/Planted.cpp: #include <sqlite3.h>: library sqlite, but rule app may use no library"},
        {"app/display/Planted.h", "#include <jni.h>",
         "app/display/Planted.h: #include <jni.h>: library jni, but rule app may use no library"},
        {"stage/platform/system/Planted.cpp", "#include <jni.h>",
         "stage/platform/system/Planted.cpp: #include <jni.h>: library jni, but rule stage/platform may use no "
         "library"},
        // Written another way than in quotes from the root of the tree.
        {"stage/node/Planted.cpp", "#include \"Node.h\"",
         "stage/node/Planted.cpp: #include \"Node.h\": written from its own folder: write \"stage/node/Node.h\", the "
         "path from the root"},
        {"stage/node/Planted.cpp", "#include \"../base/Ref.h\"",
         "stage/node/Planted.cpp: #include \"../base/Ref.h\": written from its own folder: write "
         "\"stage/base/Ref.h\", the path from the root"},
        {"stage/node/Planted.cpp", "#include \"stage/node/../base/Ref.h\"",
         "stage/node/Planted.cpp: #include \"stage/node/../base/Ref.h\": written with . or .. in its path: write "
         "\"stage/base/Ref.h\""},
        {"app/menu/Planted.cpp", "#include <stage/base/Ref.h>",
         "app/menu/Planted.cpp: #include <stage/base/Ref.h>: a header of the tree: write it in quotes, "
         "\"stage/base/Ref.h\""},
        {"app/menu/Planted.cpp", "#include \"shell/SceneFrame.h\"",
         "app/menu/Planted.cpp: #include \"shell/SceneFrame.h\": no such file in the tree (outside headers are "
         "included in <>)"},
        // What the table does not know.
        {"stage/platform/storage/Planted.cpp", "#include <unknownlib/unknown.h>",
         "stage/platform/storage/Planted.cpp: #include <unknownlib/unknown.h>: belongs to no library of "
         "scripts/include_rules.cmake"},
        {"stage/node/Planted.cpp", "#include \"stage/node/Missing.h\"",
         "stage/node/Planted.cpp: #include \"stage/node/Missing.h\": no such file in the tree (outside headers are "
         "included in <>)"},
        {"stage/extra/Planted.cpp", "#include <vector>",
         "stage/extra/Planted.cpp: no row of scripts/include_rules.cmake covers this file"},
    };
    for (const Case& c : cases) {
        plant(c.file, c.text);
        const CheckRun run = check();
        // A check that never ran gives -1 and passes this line too; the comparison of the printed
        // line below is what shows that the rule was really judged.
        EXPECT_NE(run.status, 0) << c.file << ": " << c.text;
        const std::vector<std::string> lines = violations(run.output);
        // This has to be an ASSERT, because lines[0] is read next and does not exist when nothing
        // was reported.
        ASSERT_EQ(lines.size(), 1u) << c.file << ": " << c.text << "\n" << run.output;
        EXPECT_EQ(lines[0], c.line);
        // The next case often plants under another name and would not overwrite this file, so its
        // check would then report two lines.
        fs::remove(root_ / c.file);
    }
}

TEST_F(IncludeRulesTest, WhatTheRulesAllowPasses) {
    struct Case {
        const char* file;
        const char* text;
    };
    // Several of these are the counterpart of a refused case: jni.h passes in
    // stage/platform/system/bridge but not one folder up, and sqlite3.h passes in app/texts but
    // not in app/menu. Together they pin down where an exception begins and ends.
    const Case cases[] = {
        {"stage/node/Planted.cpp", "#include \"stage/render/Renderer.h\"\n#include <vector>\n#include <sys/stat.h>"},
        {"stage/render/Planted.cpp", "#include <SDL.h>\n#include <SDL_ttf.h>"},
        {"stage/render/fonts/fontconfig/Planted.cpp", "#include <fontconfig/fontconfig.h>"},
        {"stage/render/gles2/Planted.cpp", "#include <GLES2/gl2.h>"},
        {"stage/platform/storage/assets/zip/Planted.cpp", "#include <zip.h>"},
        {"stage/platform/audio/sdlmixer/Planted.cpp", "#include <SDL_mixer.h>\n#include \"stage/base/Ref.h\""},
        {"stage/platform/storage/Planted.cpp", "#include <sqlite3.h>\n#include \"stage/platform/net/HttpClient.h\""},
        {"stage/platform/system/bridge/Planted.h", "#include <jni.h>"},
        {"app/texts/Planted.cpp", "#include <sqlite3.h>\n#include \"stage/ui/Button.h\""},
        {"app/shell/Planted.h", "#include <jni.h>"},
        {"host/common/Planted.cpp", "#include <SDL.h>\n#include \"app/shell/SceneFrame.h\""},
        {"host/jni/Planted.cpp", "#include <jni.h>\n#include \"host/common/AppHost.h\""},
    };
    for (const Case& c : cases) {
        plant(c.file, c.text);
        const CheckRun run = check();
        // The exit status is enough here, since the test above shows that a broken rule makes it
        // other than 0. EXPECT lets the remaining cases run after a failure.
        EXPECT_EQ(run.status, 0) << c.file << ":\n" << c.text << "\n" << run.output;
        fs::remove(root_ / c.file);
    }
}

}  // namespace
