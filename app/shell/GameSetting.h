#pragma once
// Every setting the app keeps in the persistent key-value store, with its type and the default a
// reader gets while the key was never written. This is the only place that names a stored key or
// its default: readers and writers go through the constants and get/set below, e.g.
//
//   int way = GameSetting::get(GameSetting::userSelectdWayIndex);
//   GameSetting::set(GameSetting::userSelectdWayIndex, 2);
//
// Values survive restarts; a write replaces the value at once; keys are never deleted.
// Main thread only.
#include <string>

class GameSetting {
public:
    struct IntKey {
        const char* name;
        int fallback;
    };
    struct BoolKey {
        const char* name;
        bool fallback;
    };
    // A string default may come from the text table, so it is a function.
    struct StringKey {
        const char* name;
        std::string (*fallback)();
    };

    // Defaults of the string keys.
    static std::string emptyText();       // ""
    static std::string defaultContent();  // the text table's "game610_default_content"

    // The user's id: six random digits and the seconds since the epoch, made once by the menu.
    static constexpr StringKey userId{"user_id", &emptyText};
    // The mode list item (1 to 3) chosen last.
    static constexpr IntKey savedItemNo{"savedItemNo", 1};
    // The consent state.
    static constexpr BoolKey isUserAgreeYszc{"isUserAgreeYszc", false};
    static constexpr BoolKey isBaseMode{"isBaseMode", false};
    static constexpr BoolKey age14more{"age14more", true};
    static constexpr IntKey appUseTimeNew{"appUseTime_new", 0};
    // The last feedback or account update text.
    static constexpr StringKey userComment{"user_comment", &emptyText};

    // Scrolling text.
    static constexpr IntKey userSelectdWayIndex{"userSelectdWayIndex", 1};
    static constexpr IntKey userSelectdFontSizeIndex{"userSelectdFontSizeIndex", 2};
    static constexpr IntKey userSelectdSpeedIndex{"userSelectdSpeedIndex", 2};
    static constexpr IntKey userSelectdFontColorIndex{"userSelectdFontColorIndex", 1};
    static constexpr IntKey userSelectdBgColorIndex{"userSelectdBgColorIndex", 9};
    static constexpr StringKey userInputContentStr{"userInputContentStr", &defaultContent};

    // Animated text.
    static constexpr IntKey userSelectdFontActionIndex2{"userSelectdFontActionIndex2", 1};
    static constexpr IntKey userSelectdFontSizeIndex2{"userSelectdFontSizeIndex2", 2};
    static constexpr IntKey userSelectdFontColorIndex2{"userSelectdFontColorIndex2", 1};
    static constexpr IntKey userSelectdBgColorIndex2{"userSelectdBgColorIndex2", 9};
    static constexpr StringKey userInputContentStr2{"userInputContentStr2", &defaultContent};

    // Looks of the scrolling text: dot-matrix (0 off, 1 on) with its LED size (1 to 3, small to
    // large), glow (0 off, 1 on), mirror (0 off, 1 on) and blink (0 off, 1 slow, 2 fast). A value
    // outside its range (a damaged store) reads as off; a damaged LED size as the middle one.
    static constexpr IntKey userSelectdDotMatrixIndex{"userSelectdDotMatrixIndex", 0};
    static constexpr IntKey userSelectdLedSizeIndex{"userSelectdLedSizeIndex", 2};
    static constexpr IntKey userSelectdGlowIndex{"userSelectdGlowIndex", 0};
    static constexpr IntKey userSelectdMirrorIndex{"userSelectdMirrorIndex", 0};
    static constexpr IntKey userSelectdBlinkIndex{"userSelectdBlinkIndex", 0};

    // The same looks of the animated text.
    static constexpr IntKey userSelectdDotMatrixIndex2{"userSelectdDotMatrixIndex2", 0};
    static constexpr IntKey userSelectdLedSizeIndex2{"userSelectdLedSizeIndex2", 2};
    static constexpr IntKey userSelectdGlowIndex2{"userSelectdGlowIndex2", 0};
    static constexpr IntKey userSelectdMirrorIndex2{"userSelectdMirrorIndex2", 0};
    static constexpr IntKey userSelectdBlinkIndex2{"userSelectdBlinkIndex2", 0};

    // Colour screen.
    static constexpr IntKey userSelectdBgColorIndex3{"userSelectdBgColorIndex3", 10};

    // The stored value, or the key's default when it was never written.
    static int get(const IntKey& key);
    static bool get(const BoolKey& key);
    static std::string get(const StringKey& key);

    static void set(const IntKey& key, int value);
    static void set(const BoolKey& key, bool value);
    static void set(const StringKey& key, const std::string& value);
};
