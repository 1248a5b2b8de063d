/*
 * Parses JSON text by recursive descent into a tree of Json values. One cursor, pos_, is shared by
 * the parsing methods: value() looks at the next byte, picks the matching reader and calls itself
 * for nested items, and the first false travels straight up to parse(). The cursor is not moved
 * back on failure, so it marks where reading stopped. Lookups in the finished tree do not fail; a
 * missing key or index yields a shared null value, so they can be chained.
 */
#pragma once
// A small JSON reader for the host tests: parses what the runner writes back into a tree, and
// fails loudly (parse() returns false with the offset) on anything that is not strict JSON,
// text that is not well-formed UTF-8 included.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace jsonlite {

// A tagged value: type tells which of the other fields counts, and the rest keep their defaults.
// Containers hold their children by value, so copying a node copies its whole subtree.
struct Json {
    enum class Type { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT };
    Type type = Type::NUL;
    bool b = false;
    double num = 0;
    std::string str;
    std::vector<Json> items;
    // Duplicate keys are all kept; lookups by name return the first.
    std::vector<std::pair<std::string, Json>> members;  // in file order

    // Tells a missing key from one whose value is null, which operator[] cannot, as both come back
    // with type NUL.
    bool has(const std::string& k) const {
        for (const auto& m : members)
            if (m.first == k) return true;
        return false;
    }
    // On anything but an object members is empty, so this returns the null value. The reference
    // points into the tree and lasts only as long as the tree does.
    const Json& operator[](const std::string& k) const {
        static const Json none;
        for (const auto& m : members)
            if (m.first == k) return m.second;
        return none;
    }
    // Looks in items alone, so indexing an object by number gives the null value.
    const Json& operator[](size_t i) const {
        static const Json none;
        return i < items.size() ? items[i] : none;
    }
};

// Single pass over the text, with pos_ never going past its end; each read of a byte is preceded
// by a bounds check.
class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    // Pass a fresh Json: the readers append to str, items and members without clearing them. After
    // a failure out may hold the part read so far.
    bool parse(Json& out) {
        pos_ = 0;
        if (!value(out)) return false;
        ws();
        // Anything left after the value is an error. In "01" the number ends after the 0, so this
        // compares 1 with 2 and fails.
        return pos_ == s_.size();
    }
    // The offset is at the offending byte or just past it, depending on whether the reader had
    // consumed it. For "[1 2]" it is 3, the position of the 2.
    size_t errorOffset() const { return pos_; }

private:
    void ws() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\t' || s_[pos_] == '\r'))
            ++pos_;
    }
    // Moves the cursor only on a full match, so value() can try one word after another from the
    // same place.
    bool lit(const char* word) {
        std::string w(word);
        if (s_.compare(pos_, w.size(), w) != 0) return false;
        pos_ += w.size();
        return true;
    }
    // Splits the code point into six-bit groups behind a lead byte that gives the length. 0xE9
    // becomes C3 A9, and 0x1F600 becomes F0 9F 98 80.
    static void appendUtf8(std::string& out, unsigned cp) {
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
    // Reads the continuation bytes of the sequence whose lead byte was just consumed.
    bool utf8(unsigned char lead) {
        int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        // Refuses a stray continuation byte (80 to BF) and leads above F7. It has to come before
        // the shift below, which needs a non-negative count.
        if (more < 0 || lead > 0xF7) return false;
        // Keeps the payload bits of the lead: five, four or three for one, two or three more
        // bytes. For E4 B8 AD that is 4, then 0x138, then 0x4E2D.
        unsigned cp = lead & (0x3F >> more);
        for (int k = 0; k < more; ++k) {
            if (pos_ >= s_.size()) return false;
            unsigned char c = static_cast<unsigned char>(s_[pos_++]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest code point that needs each length, indexed by the number of continuation bytes.
        // C0 80 decodes to 0, below 0x80, and is refused as overlong.
        static const unsigned shortest[] = {0, 0x80, 0x800, 0x10000};
        return cp >= shortest[more] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    // Reads exactly four hex digits of either case, the first being the highest: "00e9" gives
    // 0xE9.
    bool hex4(unsigned& v) {
        if (pos_ + 4 > s_.size()) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = s_[pos_++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= unsigned(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    // Appends the decoded text to out, without the quotes. Object keys and string values both come
    // through here.
    bool string(std::string& out) {
        if (pos_ >= s_.size() || s_[pos_] != '"') return false;
        ++pos_;
        while (pos_ < s_.size()) {
            unsigned char c = static_cast<unsigned char>(s_[pos_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;  // raw control characters are not allowed
            if (c >= 0x80) {
                // JSON text is UTF-8: take one whole, shortest-form, non-surrogate sequence.
                size_t start = pos_ - 1;
                if (!utf8(c)) return false;
                // Copies the checked bytes as they stand, lead byte included, without encoding
                // them again.
                out.append(s_, start, pos_ - start);
                continue;
            }
            if (c != '\\') {
                out += char(c);
                continue;
            }
            if (pos_ >= s_.size()) return false;
            char e = s_[pos_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    unsigned v = 0;
                    if (!hex4(v)) return false;
                    // Code points above 0xFFFF are written as two escapes, so a high surrogate has
                    // to be followed at once by a low one.
                    if (v >= 0xD800 && v < 0xDC00) {
                        unsigned lo = 0;
                        if (!lit("\\u") || !hex4(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
                        // Each half carries ten bits. For D83D and DE00 that is 0x10000 + 0xF400 +
                        // 0x200 = 0x1F600.
                        v = 0x10000 + ((v - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    appendUtf8(out, v);
                    break;
                }
                default: return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }
    bool number(double& out) {
        size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        if (pos_ >= s_.size() || !isdigit(s_[pos_])) return false;
        // A leading zero stands alone, so further digits are left unread and make the caller fail.
        if (s_[pos_] == '0')
            ++pos_;
        else
            while (pos_ < s_.size() && isdigit(s_[pos_])) ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (pos_ >= s_.size() || !isdigit(s_[pos_])) return false;
            while (pos_ < s_.size() && isdigit(s_[pos_])) ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (pos_ >= s_.size() || !isdigit(s_[pos_])) return false;
            while (pos_ < s_.size() && isdigit(s_[pos_])) ++pos_;
        }
        // The slice was checked first because strtod alone also takes forms such as "0x10" or
        // "inf". Integers beyond 2^53 may be rounded to the nearest double.
        out = std::strtod(s_.substr(start, pos_ - start).c_str(), nullptr);
        return true;
    }
    // Hides the C library function inside the class; it accepts ASCII digits only and is fine with
    // negative char values.
    static bool isdigit(char c) { return c >= '0' && c <= '9'; }
    bool value(Json& out) {
        ws();
        if (pos_ >= s_.size()) return false;
        char c = s_[pos_];
        if (c == '{') {
            out.type = Json::Type::OBJECT;
            ++pos_;
            ws();
            // The empty object is handled before the loop, because the loop insists on a key. For
            // the same reason a trailing comma, as in {"a":1,}, fails.
            if (pos_ < s_.size() && s_[pos_] == '}') return ++pos_, true;
            for (;;) {
                ws();
                std::string k;
                if (!string(k)) return false;
                ws();
                if (pos_ >= s_.size() || s_[pos_++] != ':') return false;
                Json v;
                if (!value(v)) return false;
                out.members.emplace_back(std::move(k), std::move(v));
                ws();
                if (pos_ >= s_.size()) return false;
                if (s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (s_[pos_] == '}') return ++pos_, true;
                return false;
            }
        }
        if (c == '[') {
            out.type = Json::Type::ARRAY;
            ++pos_;
            ws();
            if (pos_ < s_.size() && s_[pos_] == ']') return ++pos_, true;
            for (;;) {
                Json v;
                // After a comma another value is required: in "[1,]" the bracket falls through to
                // number(), which refuses it.
                if (!value(v)) return false;
                out.items.push_back(std::move(v));
                ws();
                if (pos_ >= s_.size()) return false;
                if (s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                if (s_[pos_] == ']') return ++pos_, true;
                return false;
            }
        }
        if (c == '"') {
            out.type = Json::Type::STRING;
            return string(out.str);
        }
        if (lit("true")) {
            out.type = Json::Type::BOOL;
            out.b = true;
            return true;
        }
        if (lit("false")) {
            out.type = Json::Type::BOOL;
            out.b = false;
            return true;
        }
        if (lit("null")) {
            out.type = Json::Type::NUL;
            return true;
        }
        // Everything else has to be a number, so an unknown word or stray symbol is refused here,
        // with type already set to NUMBER.
        out.type = Json::Type::NUMBER;
        return number(out.num);
    }

    // A reference, not a copy: the text has to outlive the Parser.
    const std::string& s_;
    size_t pos_ = 0;
};

// Shortcut for callers who need only success or failure; use a Parser directly to get the error
// offset.
inline bool parse(const std::string& text, Json& out) {
    Parser p(text);
    return p.parse(out);
}

}  // namespace jsonlite
