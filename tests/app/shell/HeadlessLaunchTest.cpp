// Runs the real program headless through launch, loading and the hand-over to the menu, and reads
// back its event log and node tree.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/shell/ShellTestSupport.h"
#include "tests/host/JsonLite.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool parseJson(const std::string& text, jsonlite::Json& out) { return jsonlite::Parser(text).parse(out); }

// Every label in the tree, depth first.
void collectLabels(const jsonlite::Json& node, std::vector<const jsonlite::Json*>& out) {
    if (node["kind"].str == "label") out.push_back(&node);
    for (const auto& child : node["children"].items) collectLabels(child, out);
}

class HeadlessLaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef TAVREL_BIN
        binary_ = TAVREL_BIN;
#else
        binary_ = TAVREL_BINARY_DIR "/tavrel";
#endif
        ASSERT_TRUE(fs::exists(binary_)) << "no program at " << binary_;
        dir_ = shelltest::makeTempDir("tavrel-launch");
        ASSERT_FALSE(dir_.empty());
        fs::create_directories(dir_ + "data");
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // Runs the script at the given window size; returns the exit status.
    int run(const std::string& script, const char* size) {
        std::ofstream(dir_ + "script.txt") << script;
        // The program runs with the sanitizer options of the suite, the leak checker included.
        std::string cmd = "'" + binary_ + "' --headless --size " + size + " --data '" + dir_ + "data' --log '" + dir_ +
                          "log.jsonl' --script '" + dir_ + "script.txt' 2>'" + dir_ + "stderr.txt'";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string binary_;
    std::string dir_;
};

}  // namespace

TEST_F(HeadlessLaunchTest, LoadingScreenHandsOverToTheMenuWithItsLabelsInPlace) {
    // The cache hands out one finished picture a frame, so the progress moves one notice a frame:
    // after frame n the label shows n of 52, truncated.
    struct Step {
        int frames;        // frames to run before the tree is taken
        const char* text;  // progress text then
    };
    const Step steps[] = {{1, "1%"}, {1, "3%"}, {24, "50%"}, {25, "98%"}, {1, "100%"}};
    std::string script;
    for (size_t i = 0; i < std::size(steps); ++i)
        script +=
            "frames " + std::to_string(steps[i].frames) + "\ntree " + dir_ + "loading" + std::to_string(i) + ".json\n";
    script += "frames 1\ntree " + dir_ + "menu.json\n";
    ASSERT_EQ(run(script, "1000x600"), 0) << readFile(dir_ + "stderr.txt");

    // The one debug line of the entry, under the tag "main".
    EXPECT_NE(readFile(dir_ + "stderr.txt").find("main"), std::string::npos);

    // The scenes in the order they ran: the loading screen, then the menu.
    std::vector<std::string> scenes;
    std::istringstream log(readFile(dir_ + "log.jsonl"));
    for (std::string line; std::getline(log, line);) {
        jsonlite::Json event;
        ASSERT_TRUE(parseJson(line, event)) << line;
        if (event["event"].str == "scene") scenes.push_back(event["class"].str);
    }
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[0], "LoadingSence");
    EXPECT_EQ(scenes[1], "MenuSence");
    EXPECT_EQ(scenes.size(), 2u);

    for (size_t i = 0; i < std::size(steps); ++i) {
        jsonlite::Json tree;
        ASSERT_TRUE(parseJson(readFile(dir_ + "loading" + std::to_string(i) + ".json"), tree)) << i;
        ASSERT_FALSE(tree["children"].items.empty());
        EXPECT_EQ(tree["children"][0]["class"].str, "LoadingSence") << i;
        std::vector<const jsonlite::Json*> found;
        collectLabels(tree, found);
        ASSERT_EQ(found.size(), 2u) << i;
        EXPECT_EQ((*found[1])["text"].str, steps[i].text) << "after step " << i;
    }

    jsonlite::Json loading;
    ASSERT_TRUE(parseJson(readFile(dir_ + "loading0.json"), loading));
    ASSERT_FALSE(loading["children"].items.empty());
    EXPECT_EQ(loading["children"][0]["class"].str, "LoadingSence");
    std::vector<const jsonlite::Json*> labels;
    collectLabels(loading, labels);
    ASSERT_EQ(labels.size(), 2u);
    // Centres in window pixels (origin top left): (50 %, 55 %) and (50 %, 45 %) from the bottom.
    const double expectedY[] = {600 * (1 - 0.55), 600 * (1 - 0.45)};
    for (size_t i = 0; i < 2; ++i) {
        const auto& box = (*labels[i])["box"];
        EXPECT_NEAR(box["x"].num + box["w"].num / 2, 500.0, 1.0) << i;
        EXPECT_NEAR(box["y"].num + box["h"].num / 2, expectedY[i], 1.0) << i;
        EXPECT_GT(box["w"].num, 0.0);
    }
    EXPECT_FALSE((*labels[0])["text"].str.empty());

    jsonlite::Json menu;
    ASSERT_TRUE(parseJson(readFile(dir_ + "menu.json"), menu));
    EXPECT_EQ(menu["children"][0]["class"].str, "MenuSence");
}
