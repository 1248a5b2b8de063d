// The saved-text list and the editor driven through the headless program, on their own and from
// the scrolling text screen: order, use, delete, add, edit, cancel and back, and texts that must
// come through every step unchanged.
#include "tests/support/TestEngine.h"
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/display/TavrelRun.h"
#include "app/shell/GameSetting.h"
#include "stage/platform/storage/TextTable.h"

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
    // The test's engine, made before SetUp and destroyed after TearDown.
    testsupport::TestEngine engine_;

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

    // The saved texts of a run (of this fixture's own session when none is given), newest first.
    std::vector<std::string> savedTextsOnly() const { return savedTextsOnly(session); }
    static std::vector<std::string> savedTextsOnly(const Session& run) {
        std::vector<std::string> out;
        for (const auto& row : run.savedTexts()) out.push_back(row.second);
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

// The texts of the entries that show in the list with where each is drawn (the top of its label),
// top first.
std::vector<std::pair<std::string, double>> entriesWithPlaces(const Json& tree) {
    std::vector<std::pair<std::string, double>> out;
    const Json* layer = tavrelrun::layerOf(tree, "Game610TopicListSence");
    if (layer == nullptr) return out;
    auto lists = findAll(*layer, [](const Json& n) { return n["kind"].str == "list_view"; });
    if (lists.size() != 1) return out;
    const tavrelrun::Box list = boxOf(*lists[0]);
    for (const Json* label : findAll(*lists[0], [](const Json& n) { return n["kind"].str == "label"; })) {
        const tavrelrun::Box box = boxOf(*label);
        if (box.y + box.h > list.y && box.y < list.y + list.h) out.emplace_back((*label)["text"].str, box.y);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

// The button of this tag nearest the middle of the window.
const Json* middleButton(const Json& tree, int tag) {
    const Json* best = nullptr;
    for (const Json* b : findAll(tree, [&](const Json& n) {
             return n["kind"].str == "button" && n["tag"].num == tag && !n["name"].str.empty();
         }))
        if (best == nullptr || std::abs(boxOf(*b).cy() - 0.5 * kH) < std::abs(boxOf(*best).cy() - 0.5 * kH)) best = b;
    return best;
}

// A list scrolled down a way: the editor's cancel and a delete bring it back where it was; back to
// the display screen and the list again starts at the top.
TEST_F(TopicScreensRun, TheEditorsRoundTripAndADeleteKeepThePlace) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 30; ++i) texts.push_back("t" + std::to_string(i));
    session.seedTexts(texts);
    // A slow drag of 0.4 of the window: no fling.
    const std::string scrolled = tavrelrun::openWait() + "swipe " + at(0.525, 0.25, kW, kH) + " " +
                                 at(0.525, 0.65, kW, kH) + " 1\nwait 1\n" + tree("scrolled.json");
    ASSERT_EQ(session.run(scrolled, kW, kH, "Game610TopicListSence"), 0) << session.errors();
    const Json before = session.json("scrolled.json");
    const auto places = entriesWithPlaces(before);
    ASSERT_GE(places.size(), 2u);
    ASSERT_NE(places.front().first, "t30") << "the list is scrolled";
    const Json* edit = middleButton(before, kEdit);
    const Json* del = middleButton(before, kDelete);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(del, nullptr);
    const std::string deleted = "t" + std::to_string(31 - std::stoi((*del)["name"].str));
    const std::string tapEdit = "tap " + point(boxOf(*edit).cx(), boxOf(*edit).cy()) + "\n";
    const std::string tapDelete = "tap " + point(boxOf(*del).cx(), boxOf(*del).cy()) + "\n";

    ASSERT_EQ(session.run(scrolled + tapEdit + "wait 1\n" + tapEditorCancel() + "wait 1\n" + tree("back.json") +
                              "key back\nwait 1\n" + tapAt(kListX, kTextY) + "wait 1\n" + tree("again.json"),
                          kW, kH, "Game610TopicListSence"),
              0)
        << session.errors();
    EXPECT_EQ(entriesWithPlaces(session.json("back.json")), places);
    const auto again = entriesWithPlaces(session.json("again.json"));
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front().first, "t30");

    ASSERT_EQ(session.run(scrolled + tapDelete + "wait 1\n" + tree("deleted.json"), kW, kH, "Game610TopicListSence"), 0)
        << session.errors();
    const auto after = entriesWithPlaces(session.json("deleted.json"));
    // The entries above the deleted one stay where they were; the next one takes its place.
    std::vector<std::pair<std::string, double>> expected;
    double gap = -1;
    for (const auto& e : places) {
        if (e.first == deleted) {
            gap = e.second;
            continue;
        }
        if (gap < 0) expected.push_back(e);
    }
    ASSERT_GE(gap, 0) << deleted << " was on screen";
    ASSERT_GT(after.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(after[i], expected[i]) << i;
    EXPECT_EQ(after[expected.size()].second, gap);
    EXPECT_EQ(savedTextsOnly().size(), 29u);
}

// A list of 100,000 texts: flings carry it down (its entries read as they come into view, only a
// few made at a time); deleting the entry shown there removes that text and no other, the fresh
// list opens at the same place, and flung back up its first entry is the newest text, which use
// takes.
TEST_F(TopicScreensRun, AHundredThousandTextsFlingDeleteAndUse) {
    constexpr int kTexts = 100000;
    session.seedNumberedTexts(kTexts);
    std::string flung = tavrelrun::openWait();
    for (int i = 0; i < 40; ++i)
        flung += "swipe " + at(0.525, 0.22, kW, kH) + " " + at(0.525, 0.66, kW, kH) + " 0.05\n";
    flung += "wait 4\n";
    ASSERT_EQ(session.run(flung + tree("flung.json"), kW, kH, "Game610TopicListSence"), 0) << session.errors();
    const Json flungTree = session.json("flung.json");
    // The delete button nearest the middle of the list, and its entry.
    const Json* target = nullptr;
    for (const Json* b : findAll(flungTree, [](const Json& n) {
             return n["kind"].str == "button" && n["tag"].num == kDelete && !n["name"].str.empty();
         }))
        if (target == nullptr || std::abs(boxOf(*b).cy() - 0.5 * kH) < std::abs(boxOf(*target).cy() - 0.5 * kH))
            target = b;
    ASSERT_NE(target, nullptr);
    const int entry = std::stoi((*target)["name"].str);
    ASSERT_GT(entry, 64) << "the flings went past the first page of rows read";
    EXPECT_LT(findAll(flungTree, [](const Json& n) { return n["kind"].str == "label"; }).size(), 12u);
    const std::vector<std::string> shown = entryTexts(flungTree);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "text " + std::to_string(kTexts + 1 - entry)), shown.end());

    const tavrelrun::Box box = boxOf(*target);
    std::string back;
    for (int i = 0; i < 40; ++i) back += "swipe " + at(0.525, 0.66, kW, kH) + " " + at(0.525, 0.22, kW, kH) + " 0.05\n";
    ASSERT_EQ(
        session.run(flung + "tap " + point(box.cx(), box.cy()) + "\nwait 1\n" + tree("rebuilt.json") + back +
                        "wait 4\n" + tree("top.json") + tapEntry(1, kUse) + "wait 1\n" + settings("settings.json"),
                    kW, kH, "Game610TopicListSence"),
        0)
        << session.errors();
    const auto rows = session.savedTexts();
    ASSERT_EQ(rows.size(), size_t(kTexts - 1));
    const int gone = kTexts + 1 - entry;
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == gone; }), 0);
    EXPECT_EQ(rows.front(), (std::pair<int, std::string>{kTexts, "text 100000"}));
    // The entry after the deleted one is where it was.
    const auto rebuilt = entriesWithPlaces(session.json("rebuilt.json"));
    const auto at_ = std::find_if(rebuilt.begin(), rebuilt.end(),
                                  [&](const auto& e) { return e.first == "text " + std::to_string(gone - 1); });
    EXPECT_NE(at_, rebuilt.end()) << "the next older text is in view";
    const auto top = entriesWithPlaces(session.json("top.json"));
    ASSERT_FALSE(top.empty());
    EXPECT_EQ(top.front().first, "text 100000");
    EXPECT_EQ(session.json("settings.json")[GameSetting::userInputContentStr.name].str, "text 100000");
    EXPECT_EQ(session.scenes().back(), "Game610GameSence");
}

// Every way between the list, the editor and the display screens fades for 0.5 s: delete (the
// list rebuilt), add, OK, edit, cancel, use, and the list's back to either display screen.
TEST_F(TopicScreensRun, EachStepFadesForHalfASecond) {
    // The scenes that came after the one the run opened on, each with the time between the last
    // click before it and its arrival (the end of its transition).
    const auto arrivals = [this](const std::string& opened) {
        std::vector<std::pair<std::string, double>> out;
        const auto clicks = session.times("sound", "file", "ef_btn.mp3");
        bool started = false;
        for (const auto& e : session.events()) {
            if (e.event != "scene") continue;
            if (!started) {
                started = e.fields["class"].str == opened;
                continue;
            }
            double click = -1;
            for (double t : clicks)
                if (t <= e.t) click = t;
            out.emplace_back(e.fields["class"].str, click < 0 ? -1 : e.t - click);
        }
        return out;
    };
    const auto expectHalfSecondFades = [](const std::vector<std::pair<std::string, double>>& seen,
                                          const std::vector<std::string>& steps) {
        ASSERT_EQ(seen.size(), steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(seen[i].first, steps[i]) << i;
            EXPECT_NEAR(seen[i].second, 0.5, 0.06) << i << " " << steps[i];
        }
    };

    session.seedTexts({"A", "B", "C"});
    ASSERT_EQ(session.run(tavrelrun::openWait() + tapEntry(2, kDelete) + "wait 1\n" + tapListAdd() + "wait 1\n" +
                              tapEditorBox() + "type X\n" + tapEditorOk() + "wait 1\n" + tapEntry(1, kEdit) +
                              "wait 1\n" + tapEditorCancel() + "wait 1\n" + tapEntry(1, kUse) + "wait 1\n",
                          kW, kH, "Game610TopicListSence"),
              0)
        << session.errors();
    expectHalfSecondFades(arrivals("Game610TopicListSence"),
                          {"Game610TopicListSence", "Game610TopicUpdateSence", "Game610TopicListSence",
                           "Game610TopicUpdateSence", "Game610TopicListSence", "Game610GameSence"});
    EXPECT_EQ(savedTextsOnly(), (std::vector<std::string>{"X", "C", "A"}));

    ASSERT_EQ(session.run(tavrelrun::openWait() + tapAt(kListX, kTextY) + "wait 1\n" + tapListBack() + "wait 1\n" +
                              tapAt(kListX, kTextY) + "wait 1\n" + tapEntry(1, kUse) + "wait 1\n",
                          kW, kH, "Game610GameSence2"),
              0)
        << session.errors();
    expectHalfSecondFades(arrivals("Game610GameSence2"),
                          {"Game610TopicListSence", "Game610GameSence2", "Game610TopicListSence", "Game610GameSence2"});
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

// ---- Another process on the same database -------------------------------------------------------

namespace {

// A text of the app's text table.
std::string textOf(const char* key) {
    stage::TextTable::instance().loadConfigFile("strings.plist");
    return stage::TextTable::instance().getValue(key, stage::Value::Null).asString();
}

// The labels of a screen's layer that show the notice of a text key.
size_t noticesOn(const Json& tree, const std::string& cls, const char* key = "game610_save_failed") {
    const Json* layer = tavrelrun::layerOf(tree, cls);
    if (layer == nullptr) {
        ADD_FAILURE() << "no " << cls << " on screen";
        return 0;
    }
    const std::string text = textOf(key);
    EXPECT_FALSE(text.empty()) << key << " is in the text table";
    return findAll(*layer, [&](const Json& n) { return n["kind"].str == "label" && n["text"].str == text; }).size();
}

std::string scrollBoxText(const Json& tree) {
    const Json* layer = tavrelrun::layerOf(tree, "Game610GameSence");
    if (layer == nullptr) return "<no screen>";
    auto boxes = findAll(*layer, [](const Json& n) { return n["kind"].str == "edit_box"; });
    return boxes.size() == 1 ? (*boxes[0])["text"].str : "<no edit box>";
}

}  // namespace

// While another process holds the database, a save is tried again on the following frames: the
// screen goes on (the script's next lines run, no notice yet), a second press adds nothing, and
// once the lock goes the text is saved once and the list opens with it.
TEST_F(TopicScreensRun, SaveWaitsForAnotherProcessThatHoldsTheDatabase) {
    session.seedTexts({});
    tavrelrun::DatabaseLock lock(session.dataDir() + "/user_record.db3", "exclusive");
    ASSERT_TRUE(lock.held());
    const pid_t run = session.start(tavrelrun::openWait() + tapAt(kEditX, kTextY) + "erase 60\ntype held\nreturn\n" +
                                        tapAt(kSaveX, kTextY) + "wait 0.3\n" + tapAt(kSaveX, kTextY) + "wait 0.2\n" +
                                        tree("during.json") + "wait 3\n" + tree("list.json"),
                                    kW, kH);
    ASSERT_GT(run, 0);
    // The program has drawn frames on past the press while the lock was held.
    const bool during = tavrelrun::waitForFile(session.out("during.json"));
    lock.release();
    ASSERT_TRUE(during);
    ASSERT_EQ(session.finish(run), 0) << session.errors();
    const Json waiting = session.json("during.json");
    EXPECT_EQ(scrollBoxText(waiting), "held");
    EXPECT_EQ(noticesOn(waiting, "Game610GameSence"), 0u);
    EXPECT_EQ(savedTextsOnly(), (std::vector<std::string>{"held"}));
    EXPECT_EQ(entryTexts(session.json("list.json")), (std::vector<std::string>{"held"}));
    EXPECT_EQ(session.times("scene", "class", "Game610TopicListSence").size(), 1u);
}

// A save that cannot be written (another process keeps the database past the 2 s of tries) is
// not shown as done: the screen goes on with the text in its box while it tries, then says so for
// a moment.
TEST_F(TopicScreensRun, SaveThatCannotBeWrittenStaysOnTheScreenWithTheText) {
    session.seedTexts({"A"});
    tavrelrun::DatabaseLock lock(session.dataDir() + "/user_record.db3", "immediate");
    ASSERT_TRUE(lock.held());
    ASSERT_EQ(
        session.run(tavrelrun::openWait() + tapAt(kEditX, kTextY) + "erase 60\ntype kept\nreturn\n" +
                        tapAt(kSaveX, kTextY) + tree("trying.json") + "wait 1.9\n" + tree("still.json") + "wait 0.2\n" +
                        tree("failed.json") + "shot " + session.out("notice.png") + "\nwait 2\n" + tree("later.json"),
                    kW, kH),
        0)
        << session.errors();
    lock.release();
    EXPECT_EQ(session.scenes(), (std::vector<std::string>{"LoadingSence", "MenuSence", "Game610GameSence"}));
    for (const char* f : {"trying.json", "still.json"}) {
        SCOPED_TRACE(f);
        const Json trying = session.json(f);
        EXPECT_EQ(scrollBoxText(trying), "kept");
        EXPECT_EQ(noticesOn(trying, "Game610GameSence"), 0u) << "still trying";
    }
    const Json failed = session.json("failed.json");
    EXPECT_EQ(scrollBoxText(failed), "kept");
    EXPECT_EQ(noticesOn(failed, "Game610GameSence"), 1u);
    const Json later = session.json("later.json");
    EXPECT_EQ(noticesOn(later, "Game610GameSence"), 0u) << "the notice goes away by itself";
    EXPECT_EQ(scrollBoxText(later), "kept");
    EXPECT_EQ(savedTextsOnly(), (std::vector<std::string>{"A"}));
}

// The same for the editor's OK: the editor stays with the text, and OK can be pressed again.
TEST_F(TopicScreensRun, EditorOkThatCannotBeWrittenStaysInTheEditor) {
    session.seedTexts({"A"});
    tavrelrun::DatabaseLock lock(session.dataDir() + "/user_record.db3", "immediate");
    ASSERT_TRUE(lock.held());
    ASSERT_EQ(session.run(tavrelrun::openWait() + tapListAdd() + "wait 1\n" + tapEditorBox() + "type fresh\n" +
                              tapEditorOk() + tree("trying.json") + "wait 2.1\n" + tree("failed.json") + "wait 2\n" +
                              tree("later.json"),
                          kW, kH, "Game610TopicListSence"),
              0)
        << session.errors();
    lock.release();
    EXPECT_EQ(session.scenes().back(), "Game610TopicUpdateSence");
    const Json trying = session.json("trying.json");
    EXPECT_EQ(editorText(trying), "fresh");
    EXPECT_FALSE(okEnabled(trying)) << "OK waits for the write it started";
    EXPECT_EQ(noticesOn(trying, "Game610TopicUpdateSence"), 0u);
    const Json failed = session.json("failed.json");
    EXPECT_EQ(editorText(failed), "fresh");
    EXPECT_TRUE(okEnabled(failed));
    EXPECT_EQ(noticesOn(failed, "Game610TopicUpdateSence"), 1u);
    EXPECT_EQ(noticesOn(session.json("later.json"), "Game610TopicUpdateSence"), 0u);
    EXPECT_EQ(savedTextsOnly(), (std::vector<std::string>{"A"}));
}

// A delete while another process keeps others from writing: the list stays as it is while it is
// tried; a lock that goes within the 2 s lets it through (the list is rebuilt without the entry),
// one that stays makes the list say that the text could not be deleted, and the entry stays.
TEST_F(TopicScreensRun, DeleteWhileAnotherProcessHoldsTheDatabase) {
    for (const bool lockGoes : {true, false}) {
        SCOPED_TRACE(lockGoes ? "the lock goes" : "the lock stays");
        Session run;
        run.seedTexts({"A", "B", "C"});
        tavrelrun::DatabaseLock lock(run.dataDir() + "/user_record.db3", "immediate");
        ASSERT_TRUE(lock.held());
        const pid_t pid =
            run.start(tavrelrun::openWait() + tapEntry(2, kDelete) + "wait 0.5\n" + tapEntry(2, kDelete) + "tree " +
                          run.out("during.json") + "\nwait 2\ntree " + run.out("after.json") + "\n",
                      kW, kH, "Game610TopicListSence");
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(tavrelrun::waitForFile(run.out("during.json")));
        if (lockGoes) lock.release();
        ASSERT_EQ(run.finish(pid), 0) << run.errors();
        lock.release();
        const Json during = run.json("during.json");
        EXPECT_EQ(entryTexts(during), (std::vector<std::string>{"C", "B", "A"}));
        EXPECT_EQ(noticesOn(during, "Game610TopicListSence", "game610_delete_failed"), 0u);
        const Json after = run.json("after.json");
        const std::vector<std::string> stored = savedTextsOnly(run);
        if (lockGoes) {
            EXPECT_EQ(entryTexts(after), (std::vector<std::string>{"C", "A"}));
            EXPECT_EQ(stored, (std::vector<std::string>{"C", "A"}));
            EXPECT_EQ(run.times("scene", "class", "Game610TopicListSence").size(), 2u);
        } else {
            EXPECT_EQ(entryTexts(after), (std::vector<std::string>{"C", "B", "A"}));
            EXPECT_EQ(noticesOn(after, "Game610TopicListSence", "game610_delete_failed"), 1u);
            EXPECT_EQ(stored, (std::vector<std::string>{"C", "B", "A"}));
            EXPECT_EQ(run.times("scene", "class", "Game610TopicListSence").size(), 1u);
        }
    }
}

// The list opened while another process keeps others from reading the database: it is read on a
// later frame once the lock goes (the entries appear then); a lock that stays makes the list say
// that the texts could not be read. Either way nothing is set aside and every text stays.
TEST_F(TopicScreensRun, ListOpenedWhileAnotherProcessHoldsTheDatabase) {
    for (const bool lockGoes : {true, false}) {
        SCOPED_TRACE(lockGoes ? "the lock goes" : "the lock stays");
        Session run;
        run.seedTexts({"A", "B", "C"});
        tavrelrun::DatabaseLock lock(run.dataDir() + "/user_record.db3", "exclusive");
        ASSERT_TRUE(lock.held());
        // The list opens at the end of the loading screen, about 1.3 s into the run.
        const pid_t pid =
            run.start("wait 1.8\ntree " + run.out("during.json") + "\nwait 2.5\ntree " + run.out("after.json") + "\n",
                      kW, kH, "Game610TopicListSence");
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(tavrelrun::waitForFile(run.out("during.json")));
        if (lockGoes) lock.release();
        ASSERT_EQ(run.finish(pid), 0) << run.errors();
        lock.release();
        // The list is on screen while the lock is held (frames go on).
        ASSERT_NE(tavrelrun::layerOf(run.json("during.json"), "Game610TopicListSence"), nullptr);
        const Json after = run.json("after.json");
        if (lockGoes) {
            EXPECT_EQ(entryTexts(after), (std::vector<std::string>{"C", "B", "A"}));
            EXPECT_EQ(noticesOn(after, "Game610TopicListSence", "game610_read_failed"), 0u);
        } else {
            EXPECT_TRUE(entryTexts(after).empty());
            EXPECT_EQ(noticesOn(after, "Game610TopicListSence", "game610_read_failed"), 1u);
        }
        EXPECT_EQ(tavrelrun::filesSetAside(run.dataDir()), 0u);
        EXPECT_EQ(run.errors().find("saved texts:"), std::string::npos) << run.errors();
        const std::vector<std::string> stored = savedTextsOnly(run);
        EXPECT_EQ(stored, (std::vector<std::string>{"C", "B", "A"}));
    }
}

// A saved-text file with an index of its own on the table (another tool's, say) is used as it
// is: the list shows its texts, a save goes into it, and nothing is set aside.
TEST_F(TopicScreensRun, FileWithAnExtraIndexIsUsedAsItIs) {
    session.seedTexts({"A", "B", "C"});
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((session.dataDir() + "/user_record.db3").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "create index by_text on t_topic_game610(d_content)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(session.run(tavrelrun::openWait() + tree("list.json") + tapListBack() + "wait 1\n" +
                              saveFromScrollScreen("D") + tree("saved.json"),
                          kW, kH, "Game610TopicListSence"),
              0)
        << session.errors();
    EXPECT_EQ(entryTexts(session.json("list.json")), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(entryTexts(session.json("saved.json")), (std::vector<std::string>{"D", "C", "B", "A"}));
    EXPECT_EQ(savedTextsOnly(), (std::vector<std::string>{"D", "C", "B", "A"}));
    EXPECT_EQ(tavrelrun::filesSetAside(session.dataDir()), 0u);
    EXPECT_EQ(session.errors().find("saved texts:"), std::string::npos) << session.errors();
}

// A file whose table could refuse a save (a unique index) is set aside, and the list of the fresh
// database still shows every text it held.
TEST_F(TopicScreensRun, FileSetAsideKeepsItsTextsInTheList) {
    session.seedTexts({"A", "B", "C"});
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((session.dataDir() + "/user_record.db3").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "create unique index once on t_topic_game610(d_content)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    ASSERT_EQ(session.run(tavrelrun::openWait() + tree("list.json"), kW, kH, "Game610TopicListSence"), 0)
        << session.errors();
    EXPECT_EQ(entryTexts(session.json("list.json")), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(savedTextsOnly(), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(tavrelrun::filesSetAside(session.dataDir()), 1u);
    EXPECT_NE(session.errors().find("user_record.db3"), std::string::npos) << session.errors();
}

// Several programs at once on one data folder that does not exist yet, each saving a few texts:
// every save that the screen took as done (the list opened) is in the database. A few rounds,
// because whether two saves meet depends on timing.
//
// The folder is in memory (tmpfs): each save syncs its file to the disk several times while it
// holds the lock, and on a disk busy with other work one sync can take tens of milliseconds. The
// scripted runner's frames come one after the other, so a waiting save's 2 s of frames are only
// its tries' short waits for the lock in real time, less than a second: six programs queued
// behind each other's syncs could outlast that and a save give up, for the disk's sake and not
// for the locking that is tested here.
TEST_F(TopicScreensRun, ConcurrentProgramsOnOneNewDataFolderKeepEverySave) {
    constexpr int kRounds = 3, kPrograms = 6, kSaves = 2;
    char templ[] = "/dev/shm/tavrel-saves-XXXXXX";
    ASSERT_NE(::mkdtemp(templ), nullptr) << "no folder in /dev/shm: " << std::strerror(errno);
    struct Remove {
        std::string dir;
        ~Remove() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } remove{templ};
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string data = remove.dir + "/round" + std::to_string(round) + "/new/data";
        std::vector<std::unique_ptr<Session>> programs;
        std::vector<pid_t> pids;
        for (int p = 0; p < kPrograms; ++p) {
            programs.push_back(std::make_unique<Session>());
            programs.back()->useDataDir(data);
            // A small window: what is drawn does not matter here.
            constexpr int w = 400, h = 240;
            std::string script = tavrelrun::openWait();
            // A save that meets another program's lock is tried again for up to 2 s of frames; the
            // list then fades in for 1 s: its back is tapped after both.
            for (int k = 0; k < kSaves; ++k)
                script += "tap " + at(kEditX, kTextY, w, h) + "\nerase 60\ntype p" + std::to_string(p) + "s" +
                          std::to_string(k) + "\nreturn\ntap " + at(kSaveX, kTextY, w, h) + "\nwait 3.5\ntap " +
                          at(0.35, 0.065, w, h) + "\nwait 1\n";
            pids.push_back(programs.back()->start(script, w, h));
        }
        std::vector<std::string> acknowledged;
        for (int p = 0; p < kPrograms; ++p) {
            Session& program = *programs[p];
            ASSERT_EQ(program.finish(pids[p]), 0) << program.errors();
            EXPECT_EQ(program.errors().find("saved texts:"), std::string::npos) << program.errors();
            // A save that was taken as done is one that opened the list.
            const size_t done = program.times("scene", "class", "Game610TopicListSence").size();
            EXPECT_EQ(done, static_cast<size_t>(kSaves)) << "program " << p;
            for (size_t k = 0; k < done; ++k) acknowledged.push_back("p" + std::to_string(p) + "s" + std::to_string(k));
        }
        Session reader;
        reader.useDataDir(data);
        std::vector<std::string> stored;
        for (const auto& row : reader.savedTexts()) stored.push_back(row.second);
        std::sort(stored.begin(), stored.end());
        std::sort(acknowledged.begin(), acknowledged.end());
        EXPECT_EQ(stored, acknowledged);
    }
}
