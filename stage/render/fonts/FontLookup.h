#pragma once
// Where the installed fonts are found: the face for a family name, a face that shows Simplified
// Chinese and the colour emoji face. FontLibrary asks its lookup once per name and keeps the
// answer. Two backends: fontconfig/ (desktop Linux) and fontsxml/ (a fonts directory described by
// an Android-style "fonts.xml", as /system/fonts with /system/etc/fonts.xml on a phone).
#include <string>

namespace stage {

struct FontFace {
    std::string path;      // the font file; empty: none found
    long index = 0;        // the face within a collection (.ttc)
    bool chinese = false;  // shows both Latin letters and Simplified Chinese

    bool found() const { return !path.empty(); }
};

class FontLookup {
public:
    virtual ~FontLookup() = default;
    // The face installed for a family name ("Arial", "sans-serif"), or the default face when the
    // name is unknown.
    virtual FontFace match(const std::string& family) = 0;
    // A face that shows Simplified Chinese as well as Latin text.
    virtual FontFace chinese() = 0;
    // The colour emoji face.
    virtual FontFace emoji() = 0;
};

}  // namespace stage
