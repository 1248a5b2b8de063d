// Stored numbers at the edges of int (a damaged or hand-edited store) through the headless
// program, on every screen that reads them: the run ends cleanly (in the sanitizer build, without
// undefined behaviour) and the screen shows what it shows for an ordinary value outside its range.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/display/TavrelRun.h"
#include "app/shell/GameSetting.h"

namespace {

using tavrelrun::Json;
using tavrelrun::Session;

struct ReaderCase {
    const char* name;
    // The screen opened once loading hands over, and what the script does there before the tree.
    const char* scene;
    const char* script;
    // The screen whose node tree is compared.
    const char* shownClass;
    std::vector<GameSetting::IntKey> keys;
    // An ordinary value outside the range of every key above.
    int outOfRange;
};

// A JSON value as text, members in file order.
void write(const Json& j, std::ostringstream& out) {
    switch (j.type) {
        case Json::Type::NUL: out << "null"; break;
        case Json::Type::BOOL: out << (j.b ? "true" : "false"); break;
        case Json::Type::NUMBER: out << j.num; break;
        case Json::Type::STRING: out << '"' << j.str << '"'; break;
        case Json::Type::ARRAY:
            out << '[';
            for (const Json& item : j.items) {
                write(item, out);
                out << ',';
            }
            out << ']';
            break;
        case Json::Type::OBJECT:
            out << '{';
            for (const auto& [key, value] : j.members) {
                out << '"' << key << "\":";
                write(value, out);
                out << ',';
            }
            out << '}';
            break;
    }
}

// The node tree of one screen's layer, as text.
std::string layerText(const Json& tree, const std::string& cls) {
    const Json* layer = tavrelrun::layerOf(tree, cls);
    if (layer == nullptr) return std::string();
    std::ostringstream out;
    write(*layer, out);
    return out.str();
}

class DamagedNumbers : public ::testing::TestWithParam<ReaderCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrelrun::binaryAvailable()) << "no tavrel program at " << tavrelrun::binaryPath();
    }

    // Stores `value` in every key of the case (consent given, so that the menu asks nothing) and
    // returns the compared screen's tree after the case's script.
    std::string shownWith(int value) {
        const ReaderCase& c = GetParam();
        Session session;
        session.seedSettings([&] {
            GameSetting::set(GameSetting::isUserAgreeYszc, true);
            for (const GameSetting::IntKey& key : c.keys) GameSetting::set(key, value);
        });
        const std::string treeFile = session.out("tree.json");
        const int status = session.run(tavrelrun::openWait() + c.script + "tree " + treeFile + "\n", 400, 240, c.scene);
        EXPECT_EQ(status, 0) << "stored " << value << ": " << session.errors();
        const std::string shown = layerText(session.json("tree.json"), c.shownClass);
        EXPECT_FALSE(shown.empty()) << "stored " << value << ": no " << c.shownClass;
        return shown;
    }
};

TEST_P(DamagedNumbers, EdgesOfIntFallBackLikeAnyValueOutOfRange) {
    const std::string expected = shownWith(GetParam().outOfRange);
    for (const int value : {INT_MIN, INT_MAX, -1, 0}) EXPECT_EQ(shownWith(value), expected) << "stored " << value;
}

// The start button of the menu, in window pixels of 400 x 240, and the time of its flip.
constexpr const char* kMenuToModeList = "tap 348 173\nwait 1.2\n";
// The back key on a display screen with its panel up, and the fade to the mode list.
constexpr const char* kBackToModeList = "key back\nwait 1.2\n";

INSTANTIATE_TEST_SUITE_P(
    Readers, DamagedNumbers,
    ::testing::Values(
        ReaderCase{"ScrollingText",
                   "Game610GameSence",
                   "wait 0.5\n",
                   "Game610GameSence",
                   {GameSetting::userSelectdWayIndex, GameSetting::userSelectdFontSizeIndex,
                    GameSetting::userSelectdSpeedIndex, GameSetting::userSelectdFontColorIndex,
                    GameSetting::userSelectdBgColorIndex},
                   1000},
        ReaderCase{"AnimatedText",
                   "Game610GameSence2",
                   "wait 0.5\n",
                   "Game610GameSence2",
                   {GameSetting::userSelectdFontActionIndex2, GameSetting::userSelectdFontSizeIndex2,
                    GameSetting::userSelectdFontColorIndex2, GameSetting::userSelectdBgColorIndex2},
                   1000},
        ReaderCase{"ColourScreen",
                   "Game610GameSence3",
                   "wait 0.5\n",
                   "Game610GameSence3",
                   {GameSetting::userSelectdBgColorIndex3},
                   1000},
        ReaderCase{"MenuToModeList",
                   "MenuSence",
                   kMenuToModeList,
                   "GateSence",
                   {GameSetting::savedItemNo, GameSetting::appUseTimeNew},
                   4},
        ReaderCase{
            "DisplayBackToModeList", "Game610GameSence", kBackToModeList, "GateSence", {GameSetting::savedItemNo}, 4}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
