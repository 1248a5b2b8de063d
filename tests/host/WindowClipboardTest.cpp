// The bound a paste reads of the clipboard: cut at a whole character, at the first NUL, and said
// when cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/WindowClipboard.h"

using host::WindowClipboard;

namespace {

TEST(WindowClipboard, ATextIsCutToTheBoundAtAWholeCharacter) {
    constexpr size_t kMax = WindowClipboard::MAX_BYTES;
    const std::string zhong = "\xE4\xB8\xAD";  // 3 bytes
    struct Case {
        const char* name;
        std::string bytes;
        size_t wantBytes;
        bool cut;
    };
    const std::vector<Case> cases = {
        {"short", "abc", 3, false},
        {"exactly the bound", std::string(kMax, 'a'), kMax, false},
        {"one byte over", std::string(kMax + 1, 'a'), kMax, true},
        // The bound falls inside the character that starts one byte before it.
        {"a character across the bound", std::string(kMax - 1, 'a') + zhong, kMax - 1, true},
        {"a character ending at the bound", std::string(kMax - 3, 'a') + zhong + "b", kMax, true},
        // Broken bytes at the bound are the box's business (shown as U+FFFD), not moved over.
        {"continuation bytes only", std::string(kMax - 2, 'a') + std::string(8, '\x80'), kMax, true},
        {"a character starting at the bound", std::string(kMax, 'a') + zhong, kMax, true},
        {"four bytes across the bound", std::string(kMax - 2, 'a') + "\xF0\x9F\x98\x80", kMax - 2, true},
        {"a NUL ends it", std::string("ab\0cd", 5), 2, false},
        {"a NUL before the bound", "ab" + std::string(1, '\0') + std::string(kMax * 2, 'x'), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowClipboard::Text t = WindowClipboard::bounded(c.bytes);
        EXPECT_EQ(t.utf8.size(), c.wantBytes);
        EXPECT_TRUE(t.utf8 == c.bytes.substr(0, c.wantBytes));
        EXPECT_EQ(t.note.empty(), !c.cut) << t.note;
    }
}

}  // namespace
