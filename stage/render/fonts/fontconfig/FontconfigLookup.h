#pragma once
// Fonts through fontconfig: its best match for a name, WenQuanYi Micro Hei (else any face for
// "zh-cn") for Chinese, Noto Color Emoji (else fontconfig's "emoji") for emoji.
#include "stage/render/fonts/FontLookup.h"

namespace stage {

class FontconfigLookup : public FontLookup {
public:
    FontconfigLookup();
    ~FontconfigLookup() override;
    FontconfigLookup(const FontconfigLookup&) = delete;
    FontconfigLookup& operator=(const FontconfigLookup&) = delete;

    FontFace match(const std::string& family) override;
    FontFace chinese() override;
    FontFace emoji() override;

private:
    bool ready_ = false;
};

}  // namespace stage
