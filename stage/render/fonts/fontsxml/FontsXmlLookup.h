#pragma once
// Fonts of a fonts directory described by an Android-style "fonts.xml" (a phone has no
// fontconfig: /system/etc/fonts.xml lists the families of /system/fonts):
//
//   <familyset>
//     <family name="sans-serif"><font weight="400" style="normal">Roboto-Regular.ttf</font></family>
//     <alias name="arial" to="sans-serif"/>
//     <family lang="zh-Hans"><font weight="400" style="normal" index="2">NotoSansCJK-Regular.ttc</font></family>
//     <family lang="und-Zsye"><font weight="400" style="normal">NotoColorEmoji.ttf</font></family>
//   </familyset>
//
// A family name (or alias) gives its regular face, an unknown name the first named family
// ("sans-serif" comes first on a phone); the Chinese face is the "zh-Hans" family's, the emoji
// face the "und-Zsye" family's. When the file is missing or is not well-formed, or it names no
// usable face, the faces come from the font files the directory holds (one log line when the file
// itself cannot be used, or is larger than a font list can be). Each face found is opened once to
// check that it shows what it is for; a file there that is not a font is left out with one line.
// Only files of the directory itself are used: a name with a '/' in fonts.xml is not.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "stage/render/fonts/FontLookup.h"

namespace stage {

class FontsXmlLookup : public FontLookup {
public:
    // xmlPath empty: "fonts.xml" in the directory, else "../etc/fonts.xml" beside it (a phone's
    // /system/fonts with /system/etc/fonts.xml).
    explicit FontsXmlLookup(const std::string& fontsDir, const std::string& xmlPath = "");

    FontFace match(const std::string& family) override;
    FontFace chinese() override;
    FontFace emoji() override;

    // One font of a family, as the file lists it.
    struct Font {
        std::string file;
        int weight = 400;
        std::string style = "normal";
        long index = 0;
    };
    struct Family {
        std::string name;  // lower case; empty for fallback families
        std::string lang;
        std::vector<Font> fonts;
    };
    // Reads a fonts.xml text; false (with the reason) when it is not well-formed or not a
    // <familyset>.
    static bool parse(const std::string& xml, std::vector<Family>& families,
                      std::map<std::string, std::string>& aliases, std::string& error);

private:
    // What a face shows, found by opening it (once: the answer is kept).
    struct Coverage {
        bool opened = false, latin = false, chinese = false, emoji = false;
    };
    Coverage coverage(const std::string& path, long index);
    struct Scanned {
        FontFace face;
        bool latin = false;
        bool emoji = false;
    };
    FontFace usable(const Family& family, bool chinese, bool emoji);
    const std::vector<Scanned>& scan();

    std::string dir_;
    std::vector<Family> families_;
    std::map<std::string, std::string> aliases_;
    bool scanned_ = false;
    std::vector<Scanned> files_;  // the directory's own fonts, by file name
    std::map<std::pair<std::string, long>, Coverage> covered_;
};

}  // namespace stage
