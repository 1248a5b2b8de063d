/*
 * Turns UTF-8 bytes into code points and back. Reading goes through utf8DecodeAt, which moves the
 * index by at least one byte per call, so the loops that count, measure and repair text end even
 * on broken input.
 */
#include "stage/base/Utf8.h"

namespace stage {

uint32_t utf8DecodeAt(const std::string& s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation byte
    // matches no case and gives 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 1) {
        ++i;
        return c;
    }
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload bits; each continuation byte then adds six. E2 82 AC runs 0x2,
    // 0x82, 0x20AC.
    uint32_t cp = c & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) {
        unsigned char cc = b(i + size_t(k));
        if ((cc & 0xC0) != 0x80) {
            // Skips the lead byte alone, so the interrupting byte is read afresh: C3 41 gives
            // U+FFFD, then 'A'.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Smallest code point that needs each length, indexed by len; a lower result is an overlong
    // form.
    static const uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++i;
        return 0xFFFD;
    }
    i += size_t(len);
    return cp;
}

size_t utf8SequenceLength(const std::string& s, size_t i) {
    if (i >= s.size()) return 0;
    size_t next = i;
    const uint32_t cp = utf8DecodeAt(s, next);
    // U+FFFD itself is three bytes; a broken sequence also reads as U+FFFD but moves on by one.
    return cp == 0xFFFD && next - i == 1 ? 0 : next - i;
}

std::vector<uint32_t> utf8Decode(const std::string& s) {
    std::vector<uint32_t> out;
    // A code point takes at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(utf8DecodeAt(s, i));
    return out;
}

size_t utf8Length(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) utf8DecodeAt(s, i);
    return n;
}

size_t utf8PrefixBytes(const std::string& s, size_t codepoints) {
    size_t i = 0;
    for (size_t n = 0; n < codepoints && i < s.size(); ++n) utf8DecodeAt(s, i);
    return i;
}

size_t utf8CutLength(const std::string& s, size_t maxBytes) {
    if (s.size() <= maxBytes) return s.size();
    // s[n] is the first byte left out, in range because the text is longer than maxBytes. For 61
    // E2 82 AC cut to 3, n steps back from 3 to 1, dropping the partial character.
    size_t n = maxBytes;
    // Back over continuation bytes to the start of the character that would be cut (at most
    // three: a longer run is broken text, cut anywhere).
    for (size_t back = 0; back < 3 && n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80; ++back) --n;
    return (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80 ? maxBytes : n;
}

std::string utf8Repair(const std::string& s) {
    size_t i = 0;
    // Most text is valid: copy it as it is.
    while (i < s.size()) {
        size_t at = i;
        // A U+FFFD really present in the text spans three bytes and must not count as damage.
        if (utf8DecodeAt(s, i) == 0xFFFD && !(i - at == 3 && s.compare(at, 3, "\xEF\xBF\xBD") == 0)) {
            i = at;
            break;
        }
    }
    if (i >= s.size()) return s;
    std::string out = s.substr(0, i);
    while (i < s.size()) utf8Append(out, utf8DecodeAt(s, i));
    return out;
}

void utf8Append(std::string& out, uint32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;  // not a character
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace stage
