#pragma once
// The one UTF-8 codec of the engine and its hosts. Decoding never reads past the end; a broken
// sequence (cut or interrupted, a stray continuation byte, an overlong form such as C0 AF for '/',
// a surrogate half such as ED A0 80, anything beyond U+10FFFF) reads as U+FFFD for one byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stage {

// Decodes the code point at s[i] (i < s.size()) and moves i past it.
uint32_t utf8DecodeAt(const std::string& s, size_t& i);
// Length of the well-formed sequence at s[i], or 0 when the bytes there are broken (or i is at the end).
size_t utf8SequenceLength(const std::string& s, size_t i);
std::vector<uint32_t> utf8Decode(const std::string& s);
size_t utf8Length(const std::string& s);
// Byte length of the first `codepoints` code points.
size_t utf8PrefixBytes(const std::string& s, size_t codepoints);
// The longest prefix of at most maxBytes bytes that ends between two characters (a text cut to a
// size keeps no half character).
size_t utf8CutLength(const std::string& s, size_t maxBytes);
// Appends one code point; a surrogate half or a value beyond U+10FFFF appends U+FFFD.
void utf8Append(std::string& out, uint32_t cp);
// The text with each broken byte replaced by U+FFFD (what utf8Decode reads it as); valid UTF-8
// comes back unchanged.
std::string utf8Repair(const std::string& s);

}  // namespace stage
