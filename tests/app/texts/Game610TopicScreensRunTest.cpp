// The saved-text list and the editor driven through the headless program, on their own and from
// the scrolling text screen: order, use, delete, add, edit, cancel and back, and texts that must
// come through every step unchanged.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/display/TavrelRun.h"
#include "app/shell/GameSetting.h"

namespace {

using tavrelrun::at;
using tavrelrun::boxOf;
using tavrelrun::findAll;
using tavrelrun::Json;
using tavrelrun::Session;
using namespace tavrelrun::scrollpanel;

constexpr int kW = 800, kH = 480;
constexpr int kEdit = 1, kDelete = 2, kUse = 4;

// The texts of the list's entries, top first.
std::vector<std::string> entryTexts(const Json& tree) {
    std::vector<std::string> out;
    const Json* layer = tavrelrun::layerOf(tree, "Game610TopicListSence");
    if (layer == nullptr) return out;
    auto lists = findAll(*layer, [](const Json& n) { return n["kind"].str == "list_view"; });
    if (lists.size() != 1) return out;
    for (const Json* label : findAll(*lists[0], [](const Json& n) { return n["kind"].str == "label"; }))
        out.push_back((*label)["text"].str);
    return out;
}

const Json* editorBox(const Json& tree) {
    const Json* layer = tavrelrun::layerOf(tree, "Game610TopicUpdateSence");
    if (layer == nullptr) return nullptr;
    auto boxes = findAll(*layer, [](const Json& n) { return n["kind"].str == "edit_box"; });
    return boxes.size() == 1 ? boxes[0] : nullptr;
}

// The editor's OK button (tag 1).
const Json* editorOk(const Json& tree) {
    const Json* layer = tavrelrun::layerOf(tree, "Game610TopicUpdateSence");
    if (layer == nullptr) return nullptr;
    auto ok = findAll(*layer, [](const Json& n) { return n["kind"].str == "button" && n["tag"].num == 1; });
    return ok.size() == 1 ? ok[0] : nullptr;
}

bool okEnabled(const Json& tree) {
    const Json* ok = editorOk(tree);
    if (ok == nullptr) {
        ADD_FAILURE() << "no OK button";
        return false;
    }
    return (*ok)["enabled"].b;
}

std::string editorText(const Json& tree) {
    const Json* box = editorBox(tree);
    if (box == nullptr) {
        ADD_FAILURE() << "no edit box";
        return "<none>";
    }
    return (*box)["text"].str;
}

std::string point(double x, double y) {
    std::ostringstream s;
    s << x << " " << y;
    return s.str();
}

class TopicScreensRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrelrun::binaryAvailable()) << "no tavrel program at " << tavrelrun::binaryPath();
        locateEntryButtons();
    }

    // Where the buttons of the first two entries are on screen, read once from a list of two texts.
    static void locateEntryButtons() {
        if (!entryButtons().empty()) return;
        Session probe;
        probe.seedTexts({"one", "two"});
        ASSERT_EQ(
            probe.run(tavrelrun::openWait() + "tree " + probe.out("list.json") + "\n", kW, kH, "Game610TopicListSence"),
            0)
            << probe.errors();
        Json tree = probe.json("list.json");
        for (const Json* b :
             findAll(tree, [](const Json& n) { return n["kind"].str == "button" && !n["name"].str.empty(); })) {
            tavrelrun::Box box = boxOf(*b);
            entryButtons()[{std::stoi((*b)["name"].str), static_cast<int>((*b)["tag"].num)}] =
                point(box.cx(), box.cy());
        }
        ASSERT_EQ(entryButtons().size(), 6u) << "three buttons on each of two entries";
    }
    static std::map<std::pair<int, int>, std::string>& entryButtons() {
        static std::map<std::pair<int, int>, std::string> buttons;
        return buttons;
    }

    static std::string tapEntry(int entry, int tag) { return "tap " + entryButtons()[{entry, tag}] + "\n"; }
    static std::string tapAt(double fx, double fy) { return "tap " + at(fx, fy, kW, kH) + "\n"; }
    static std::string tapListBack() { return tapAt(0.35, 0.065); }
    static std::string tapListAdd() { return tapAt(0.65, 0.065); }
    static std::string tapEditorBox() { return tapAt(0.5, 0.5); }
    static std::string tapEditorCancel() { return tapAt(0.30, 0.12); }
    static std::string tapEditorOk() { return tapAt(0.70, 0.12); }
    std::string tree(const std::string& f) const { return "tree " + session.out(f) + "\n"; }
    std::string settings(const std::string& f) const { return "settings " + session.out(f) + "\n"; }
    // On the scrolling text screen: replaces the edit box's text and saves it (the list opens).
    static std::string saveFromScrollScreen(const std::string& text) {
        return tapAt(kEditX, kTextY) + "erase 60\ntype " + text + "\nreturn\n" + tapAt(kSaveX, kTextY) + "wait 1.5\n";
    }

    std::vector<std::string> savedTextsOnly() const {
        std::vector<std::string> out;
        for (const auto& row : session.savedTexts()) out.push_back(row.second);
        return out;
    }

    Session session;
};

// Texts saved A, B, C from the scrolling text screen read C, B, A from the top.
TEST_F(TopicScreensRun, SavedTextsListNewestFirst) {
    std::string script = tavrelrun::openWait();
    for (const char* t : {"A", "B", "C"}) script += saveFromScrollScreen(t) + tapListBack() + "wait 1\n";
    script += tapAt(kListX, kTextY) + "wait 1\n" + tree("list.json");
    ASSERT_EQ(session.run(script, kW, kH), 0) << session.errors();
    EXPECT_EQ(entryTexts(session.json("list.json")), (std::vector<std::string>{"C", "B", "A"}));
    auto rows = session.savedTexts();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::pair<int, std::string>{3, "C"}));
    EXPECT_EQ(rows[2], (std::pair<int, std::string>{1, "A"}));
    std::vector<std::string> expected = {"LoadingSence", "MenuSence", "Game610GameSence"};
    for (int i = 0; i < 4; ++i) {
        expected.push_back("Game610TopicListSence");
        if (i < 3) expected.push_back("Game610GameSence");
    }
    EXPECT_EQ(session.scenes(), expected);
}

// Use: the entry is highlighted, its text becomes the scrolling screen's text and the app returns.
// A text with line breaks (typed in the editor) keeps them everywhere it is stored; the banner and
// the scrolling screen's one-line edit box show it on one line, the breaks as spaces.
TEST_F(TopicScreensRun, UseReturnsWithTheText) {
    const std::string multiLine = "one\ntwo\nthree \xF0\x9F\x8E\x89\nfour";  // and 🎉
    session.seedTexts({"A", multiLine, "C"});
    ASSERT_EQ(session.run(tavrelrun::openWait() + tree("list.json") + tapEntry(2, kUse) + tree("fading.json") +
                              "wait 1\n" + tree("screen.json") + settings("settings.json"),
                          kW, kH, "Game610TopicListSence"),
              0)
        << session.errors();
    EXPECT_EQ(entryTexts(session.json("list.json")), (std::vector<std::string>{"C", multiLine, "A"}));
    EXPECT_EQ(session.scenes().back(), "Game610GameSence");
    EXPECT_EQ(session.json("settings.json")[GameSetting::userInputContentStr.name].str, multiLine);
    EXPECT_FALSE(session.json("settings.json").has(GameSetting::userInputContentStr2.name));
    Json screen = session.json("screen.json");
    const Json* layer = tavrelrun::layerOf(screen, "Game610GameSence");
    ASSERT_NE(layer, nullptr);
    auto labels = tavrelrun::childrenOfKind(*layer, "label");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ((*labels[0])["text"].str, multiLine);
    EXPECT_LT(boxOf(*labels[0]).h, 2 * 220.0);  // one line of size 220
    auto boxes = findAll(*layer, [](const Json& n) { return n["kind"].str == "edit_box"; });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ((*boxes[0])["text"].str, multiLine);
    auto inBox = findAll(*boxes[0], [](const Json& n) { return n["kind"].str == "label"; });
    ASSERT_EQ(inBox.size(), 1u);
    EXPECT_LT(boxOf(*inBox[0]).h, boxOf(*boxes[0]).h);  // one line, inside the box
    // During the fade the used entry shows the chosen background and its use button is disabled.
    Json fading = session.json("fading.json");
    auto used = findAll(fading, [](const Json& n) { return n["kind"].str == "button" && n["tag"].num == kUse; });
    int disabled = 0;
    for (const Json* b : used) disabled += (*b)["enabled"].b ? 0 : 1;
    EXPECT_EQ(disabled, 1);
    auto chosen =
        findAll(fading, [](const Json& n) { return n["picture"].str == "game610_topiclist_itembg_selected.png"; });
    EXPECT_EQ(chosen.size(), 1u);
}

// Delete removes the entry from the database and rebuilds the list without it.
TEST_F(TopicScreensRun, DeleteRebuildsTheList) {
    session.seedTexts({"A", "B", "C"});
    ASSERT_EQ(session.run(tavrelrun::openWait() + tapEntry(2, kDelete) + "wait 1\n" + tree("list.json"), kW, kH,
                          "Game610TopicListSence"),
              0)
        << session.errors();
    EXPECT_EQ(entryTexts(session.json("list.json")), (std::vector<std::string>{"C", "A"}));
    auto rows = session.savedTexts();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, 3);
    EXPECT_EQ(rows[1].first, 1);
    EXPECT_EQ(session.times("scene", "class", "Game610TopicListSence").size(), 2u);
}

// Add: the editor's OK is disabled until there is text; the new text, line break and all, is the
// list's first entry.
TEST_F(TopicScreensRun, AddPutsTheNewTextOnTop) {
    session.seedTexts({"A", "B"});
    ASSERT_EQ(session.run(tavrelrun::openWait() + tapListAdd() + "wait 1\n" + tree("editor.json") + tapEditorBox() +
                              "type New one\n" + tree("typed.json") + "erase 7\n" + tree("erased.json") +
                              "type New\\none\n" + tapEditorOk() + "wait 1\n" + tree("list.json"),
                          kW, kH, "Game610TopicListSence"),
              0)
        << session.errors();
    const Json editor = session.json("editor.json");
    ASSERT_NE(editorOk(editor), nullptr);
    EXPECT_FALSE(okEnabled(editor));
    EXPECT_EQ(editorText(editor), "");
    EXPECT_TRUE(okEnabled(session.json("typed.json")));
    EXPECT_FALSE(okEnabled(session.json("erased.json")));
    // The editor takes any text: the line break typed is kept.
    EXPECT_EQ(entryTexts(session.json("list.json")), (std::vector<std::string>{"New\none", "B", "A"}));
    EXPECT_EQ(savedTextsOnly(), (std::vector<std::string>{"New\none", "B", "A"}));
}

// Edit: the stored text is loaded, OK waits for a change, and the text keeps its place and id.
TEST_F(TopicScreensRun, EditKeepsThePlace) {
    session.seedTexts({"A", "B", "C"});
    ASSERT_EQ(session.run(tavrelrun::openWait() + tapEntry(2, kEdit) + "wait 1\n" + tree("editor.json") +
                              tapEditorBox() + "erase 1\n" + tree("empty.json") + "type B2\n" + tree("changed.json") +
                              tapEditorOk() + "wait 1\n" + tree("list.json"),
                          kW, kH, "Game610TopicListSence"),
              0)
        << session.errors();
    const Json editor = session.json("editor.json");
    ASSERT_NE(editorBox(editor), nullptr);
    EXPECT_EQ(editorText(editor), "B");
    EXPECT_FALSE(okEnabled(editor));
    EXPECT_FALSE(okEnabled(session.json("empty.json")));
    EXPECT_TRUE(okEnabled(session.json("changed.json")));
    EXPECT_EQ(entryTexts(session.json("list.json")), (std::vector<std::string>{"C", "B2", "A"}));
    auto rows = session.savedTexts();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], (std::pair<int, std::string>{2, "B2"}));
}

// Cancel and back in the editor return to the list with the same origin, so the list's back
// still leads to the display screen that opened it; an unchanged text cannot be confirmed.
TEST_F(TopicScreensRun, CancelAndBackKeepTheOrigin) {
    session.seedTexts({"A"});
    ASSERT_EQ(session.run(tavrelrun::openWait() + tapListAdd() + "wait 1\n" + tapEditorCancel() + "wait 1\n" +
                              tapEntry(1, kEdit) + "wait 1\n" + tapEditorOk() + "wait 1\n" + "key back\nwait 1\n" +
                              "key back\nwait 1\n" + tapAt(kListX, kTextY) + "wait 1\n" + tapListBack() + "wait 1\n",
                          kW, kH, "Game610TopicListSence"),
              0)
        << session.errors();
    EXPECT_EQ(session.scenes(),
              (std::vector<std::string>{"LoadingSence", "MenuSence", "Game610TopicListSence", "Game610TopicUpdateSence",
                                        "Game610TopicListSence", "Game610TopicUpdateSence", "Game610TopicListSence",
                                        "Game610GameSence", "Game610TopicListSence", "Game610GameSence"}));
    EXPECT_EQ(savedTextsOnly(), (std::vector<std::string>{"A"}));

    // Opened from the animated text screen (origin 2): the editor's back and cancel hand that
    // origin back, and the list returns there.
    ASSERT_EQ(session.run(tavrelrun::openWait() + tapAt(kListX, kTextY) + "wait 1\n" + tapListAdd() + "wait 1\n" +
                              "key back\nwait 1\n" + tapListAdd() + "wait 1\n" + tapEditorCancel() + "wait 1\n" +
                              tapListBack() + "wait 1\n",
                          kW, kH, "Game610GameSence2"),
              0)
        << session.errors();
    EXPECT_EQ(session.scenes(),
              (std::vector<std::string>{"LoadingSence", "MenuSence", "Game610GameSence2", "Game610TopicListSence",
                                        "Game610TopicUpdateSence", "Game610TopicListSence", "Game610TopicUpdateSence",
                                        "Game610TopicListSence", "Game610GameSence2"}));
}

// Texts that must come through save, list, use and edit unchanged; at most 50 characters can be
// typed, in the scrolling screen's edit box (a 51st is not taken) and in the editor.
struct TextCase {
    const char* name;
    std::string text;        // what is stored
    std::string typed = {};  // what is typed into the scrolling screen's box (empty: the text)
};

class TopicTextsRun : public TopicScreensRun, public ::testing::WithParamInterface<TextCase> {};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST_P(TopicTextsRun, ComesThroughUnchanged) {
    const std::string text = GetParam().text;
    const std::string typed = GetParam().typed.empty() ? text : GetParam().typed;
    const std::string script = tavrelrun::openWait() + saveFromScrollScreen(typed) + tree("list.json") +
                               tapEntry(1, kUse) + "wait 1\n" + tree("screen.json") + settings("settings.json") +
                               tapAt(kListX, kTextY) + "wait 1\n" + tapEntry(1, kEdit) + "wait 1\n" +
                               tree("editor.json") + tapEditorBox() + "type 字\n" + tree("longer.json");
    ASSERT_EQ(session.run(script, kW, kH), 0) << session.errors();
    EXPECT_EQ(savedTextsOnly(), std::vector<std::string>{text});
    EXPECT_EQ(entryTexts(session.json("list.json")), std::vector<std::string>{text});
    EXPECT_EQ(session.json("settings.json")[GameSetting::userInputContentStr.name].str, text);
    const Json screen = session.json("screen.json");
    const Json* layer = tavrelrun::layerOf(screen, "Game610GameSence");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ((*tavrelrun::childrenOfKind(*layer, "label").at(0))["text"].str, text);
    const Json editor = session.json("editor.json");
    const Json* box = editorBox(editor);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ((*box)["text"].str, text);
    // One more character goes in only below the limit of 50.
    const bool full = GetParam().name == std::string("Chinese50");
    EXPECT_EQ(editorText(session.json("longer.json")), full ? text : text + "字");
}

INSTANTIATE_TEST_SUITE_P(SpecialTexts, TopicTextsRun,
                         ::testing::Values(TextCase{"Apostrophe", "It's Bob's"}, TextCase{"Percent", "100% 50%d %s"},
                                           TextCase{"Chinese", "欢迎光临，今天打折"},
                                           TextCase{"Chinese50", repeat("汉", 50), repeat("汉", 51)},
                                           TextCase{"Emoji", "🎉❤️😀 party"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
