/*
 * Checks the typed setting keys against the store beneath them. A key carries its stored name, and
 * reading it gives the stored value or, when there is none, the key's default. The cases follow
 * that path from a fresh store, through writes and a reopened file, to a default that comes from
 * the text table. The expected names and defaults are written out here a second time, so a changed
 * key in the class fails until the table is changed with it. A few process-wide values outside the
 * store are checked as well.
 */
#include "app/shell/GameSetting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#include "tests/app/shell/ShellTestSupport.h"
#include "app/account/CommentSence.h"
#include "app/shell/SceneFrame.h"

namespace {

class GameSettingTest : public shelltest::ShellTest {};

// The process-wide values as the process starts, before any test could change them: they are
// constant-initialised, so these dynamic initialisers see their start values.
const bool kSoundOpenAtStart = GameUtil::isSoundOpen;
// Copied because the variables can be changed while the tests run; the first case compares these
// copies and so does not depend on the order of the tests.
const bool kNativeAtStart = GameUtil::isNative;

}  // namespace

TEST_F(GameSettingTest, ProcessWideValuesStartAsTheAppExpects) {
    EXPECT_TRUE(kSoundOpenAtStart);  // the sound switch starts on at every launch
    EXPECT_FALSE(kNativeAtStart);    // the remote pages, not the offline ones
    EXPECT_EQ(CommentSence::packge, "com.quen.tavrel");
}

// Needs a store with nothing in it, since a single saved value would hide the default of its key.
// A new key in the class needs a row in the matching table below.
TEST_F(GameSettingTest, FreshStoreReadsEveryDefault) {
    struct IntCase {
        const GameSetting::IntKey& key;
        const char* name;
        int fallback;
    };
    // The stored name can differ from the member's name, as with appUseTimeNew and
    // "appUseTime_new". It is what finds values saved earlier, so renaming a member is harmless
    // while changing the string loses the user's setting.
    const IntCase ints[] = {
        {GameSetting::savedItemNo, "savedItemNo", 1},
        {GameSetting::appUseTimeNew, "appUseTime_new", 0},
        {GameSetting::userSelectdWayIndex, "userSelectdWayIndex", 1},
        {GameSetting::userSelectdFontSizeIndex, "userSelectdFontSizeIndex", 2},
        {GameSetting::userSelectdSpeedIndex, "userSelectdSpeedIndex", 2},
        {GameSetting::userSelectdFontColorIndex, "userSelectdFontColorIndex", 1},
        {GameSetting::userSelectdBgColorIndex, "userSelectdBgColorIndex", 9},
        {GameSetting::userSelectdFontActionIndex2, "userSelectdFontActionIndex2", 1},
        {GameSetting::userSelectdFontSizeIndex2, "userSelectdFontSizeIndex2", 2},
        {GameSetting::userSelectdFontColorIndex2, "userSelectdFontColorIndex2", 1},
        {GameSetting::userSelectdBgColorIndex2, "userSelectdBgColorIndex2", 9},
        {GameSetting::userSelectdBgColorIndex3, "userSelectdBgColorIndex3", 10},
        // The banner's looks: every one off, the LED size in the middle.
        {GameSetting::userSelectdDotMatrixIndex, "userSelectdDotMatrixIndex", 0},
        {GameSetting::userSelectdLedSizeIndex, "userSelectdLedSizeIndex", 2},
        {GameSetting::userSelectdGlowIndex, "userSelectdGlowIndex", 0},
        {GameSetting::userSelectdMirrorIndex, "userSelectdMirrorIndex", 0},
        {GameSetting::userSelectdBlinkIndex, "userSelectdBlinkIndex", 0},
        {GameSetting::userSelectdDotMatrixIndex2, "userSelectdDotMatrixIndex2", 0},
        {GameSetting::userSelectdLedSizeIndex2, "userSelectdLedSizeIndex2", 2},
        {GameSetting::userSelectdGlowIndex2, "userSelectdGlowIndex2", 0},
        {GameSetting::userSelectdMirrorIndex2, "userSelectdMirrorIndex2", 0},
        {GameSetting::userSelectdBlinkIndex2, "userSelectdBlinkIndex2", 0},
    };
    struct BoolCase {
        const GameSetting::BoolKey& key;
        const char* name;
        bool fallback;
    };
    const BoolCase bools[] = {
        {GameSetting::isUserAgreeYszc, "isUserAgreeYszc", false},
        {GameSetting::isBaseMode, "isBaseMode", false},
        {GameSetting::age14more, "age14more", true},
    };
    // Must not be empty: with no text loaded, the two content rows would compare empty with empty
    // and prove nothing.
    const std::string content = SceneFrame::getText("game610_default_content");
    ASSERT_FALSE(content.empty());
    struct StringCase {
        const GameSetting::StringKey& key;
        const char* name;
        std::string fallback;
    };
    const StringCase strings[] = {
        {GameSetting::userId, "user_id", ""},
        {GameSetting::userComment, "user_comment", ""},
        {GameSetting::userInputContentStr, "userInputContentStr", content},
        {GameSetting::userInputContentStr2, "userInputContentStr2", content},
    };
    // The table holds every key the class declares, and each once.
    std::ifstream header(std::string(TAVREL_SOURCE_DIR) + "/app/shell/GameSetting.h");
    ASSERT_TRUE(header) << "app/shell/GameSetting.h";
    const std::string source((std::istreambuf_iterator<char>(header)), std::istreambuf_iterator<char>());
    // Group 1 is the kind and group 2 the quoted name, so a declaration such as static constexpr
    // IntKey savedItemNo{"savedItemNo", 1} yields "Int savedItemNo". A key declared in another
    // form, for example with an equals sign before the brace, is not matched.
    const std::regex declared(R"re(static\s+constexpr\s+(Int|Bool|String)Key\s+\w+\s*\{\s*"([^"]+)")re");
    // Multisets keep repeats, so a key listed twice in the table but declared once makes the two
    // sides differ. Plain sets would hide that.
    std::multiset<std::string> inClass, inTable;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), declared); it != std::sregex_iterator(); ++it)
        inClass.insert((*it)[1].str() + " " + (*it)[2].str());
    for (const auto& c : ints) inTable.insert(std::string("Int ") + c.key.name);
    for (const auto& c : bools) inTable.insert(std::string("Bool ") + c.key.name);
    for (const auto& c : strings) inTable.insert(std::string("String ") + c.key.name);
    EXPECT_FALSE(inClass.empty());
    // A mismatch either way fails: a key declared without a row, or a row whose declaration the
    // pattern did not find.
    EXPECT_EQ(inTable, inClass);

    for (const auto& c : ints) {
        // Compares the characters, not the pointers. The set comparison above used the key's own
        // name on the table side, so only this line holds the name to the written-out one.
        EXPECT_STREQ(c.key.name, c.name);
        EXPECT_EQ(GameSetting::get(c.key), c.fallback) << c.name;
    }
    for (const auto& c : bools) {
        EXPECT_STREQ(c.key.name, c.name);
        EXPECT_EQ(GameSetting::get(c.key), c.fallback) << c.name;
    }
    for (const auto& c : strings) {
        EXPECT_STREQ(c.key.name, c.name);
        EXPECT_EQ(GameSetting::get(c.key), c.fallback) << c.name;
    }
    // Reading wrote nothing.
    EXPECT_TRUE(stage::SettingsStore::instance().allValues().empty());
}

// Every value written differs from its key's default (4 against 2, false against true, empty
// against the default content), so a read that fell back to the default would show.
TEST_F(GameSettingTest, WritesLandUnderTheStoredKeyAndSurviveAReopen) {
    auto& store = stage::SettingsStore::instance();
    GameSetting::set(GameSetting::userSelectdSpeedIndex, 4);
    GameSetting::set(GameSetting::age14more, false);
    GameSetting::set(GameSetting::userInputContentStr2, "");  // an empty text is a value too
    GameSetting::set(GameSetting::userId, "1234561700000000");
    store.close();  // the next read opens the file again
    // Read past the typed keys, by the raw stored name. The fallbacks -1, true and "x" differ from
    // what was written, so a missing entry cannot pass for a saved one.
    EXPECT_EQ(store.getIntegerForKey("userSelectdSpeedIndex", -1), 4);
    EXPECT_FALSE(store.getBoolForKey("age14more", true));
    EXPECT_EQ(store.getStringForKey("userInputContentStr2", "x"), "");
    EXPECT_EQ(GameSetting::get(GameSetting::userSelectdSpeedIndex), 4);
    EXPECT_FALSE(GameSetting::get(GameSetting::age14more));
    // The default stands in only for an absent entry. A user who cleared the text gets it back
    // empty, not the default content.
    EXPECT_EQ(GameSetting::get(GameSetting::userInputContentStr2), "");
    EXPECT_EQ(GameSetting::get(GameSetting::userId), "1234561700000000");
    // The other scene's text keeps its default.
    EXPECT_EQ(GameSetting::get(GameSetting::userInputContentStr), SceneFrame::getText("game610_default_content"));
}

TEST_F(GameSettingTest, ContentDefaultFollowsTheTextTable) {
    // Nothing is stored for this key, so the read must fall back. An empty result after clearing
    // shows that the default is looked up in the table at each read, not kept from an earlier one,
    // and that a missing text reads as empty.
    stage::TextTable::instance().clear();
    EXPECT_EQ(GameSetting::get(GameSetting::userInputContentStr), "");
    EXPECT_EQ(CommentSence::packge, "com.quen.tavrel");
}
