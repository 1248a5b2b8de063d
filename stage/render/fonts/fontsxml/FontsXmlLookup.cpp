/*
 * Picks font files by asking two sources in turn: the families of a fonts.xml, then the files of
 * the directory itself. The constructor reads the XML through readBounded() and parse() into
 * families_ and aliases_; when that fails both stay empty and the queries go straight to the
 * second source. match(), chinese() and emoji() choose families by name or language and hand them
 * to usable(), which has coverage() open each candidate. Without a usable face they turn to
 * scan(). Both coverage() and scan() keep their results in members and take no lock, so a query
 * changes the object.
 */
#include "stage/render/fonts/fontsxml/FontsXmlLookup.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "stage/base/Log.h"

namespace stage {

namespace {

// One character stands for a whole script: a face counts as Chinese or emoji when it has a glyph
// for the probe.
constexpr uint32_t kCjkProbe = 0x4E2D;     // 中
constexpr uint32_t kEmojiProbe = 0x1F600;  // 😀

// std::tolower needs a value in the range of unsigned char, hence the lambda's parameter type: a
// plain char holding a UTF-8 byte could be negative.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string trim(const std::string& s) {
    const char* ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    // Text of nothing but whitespace gives an empty string; past this line a last non-blank
    // character must exist, so the subtraction below cannot meet npos.
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

bool fontFileName(const std::string& name) {
    // Judged by the extension alone, in either case: "A.TTC" gives ".ttc" and passes. Whether the
    // content is a font is found out in coverage().
    std::string ext = lower(std::filesystem::path(name).extension().string());
    return ext == ".ttf" || ext == ".ttc" || ext == ".otf";
}

// A phone's fonts.xml is some tens of KB (one family for each script it has fonts for); the
// reader keeps the whole text and a tree of it in memory, so a larger file is not read at all.
constexpr long long kMaxXmlBytes = 1LL << 20;

// The text of a file of at most `limit` bytes; false when it cannot be read or is longer.
bool readBounded(const std::string& path, long long limit, std::string& text, long long& size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // One byte more than the limit is asked for, which tells a file of exactly the limit from a
    // longer one: with a limit of 1048576, a count of 1048577 means too long.
    text.assign(size_t(limit) + 1, '\0');
    in.read(text.data(), std::streamsize(limit) + 1);
    size = in.gcount();
    text.resize(size_t(size));
    if (size > limit) {
        // Only limit + 1 bytes were counted, so the real size is fetched for the log. The maximum
        // keeps size above the limit whatever file_size says, because the constructor tells "too
        // long" from "unreadable" by that.
        std::error_code ec;
        const auto whole = std::filesystem::file_size(path, ec);
        if (!ec) size = std::max(size, static_cast<long long>(whole));
        return false;
    }
    // A file shorter than the buffer ends the read with eofbit and failbit set, which is the
    // normal case here; only badbit means a real read error.
    return !in.bad();
}

// A small reader of the XML that fonts.xml is written in: elements, attributes, text, comments,
// the declaration, and the five named and numeric character references.
class XmlReader {
public:
    // Elements own their children by value, so the tree is freed with its root.
    struct Element {
        std::string name;
        std::map<std::string, std::string> attributes;
        std::string text;  // the element's own text, without its children's
        std::vector<Element> children;
    };

    // Keeps a reference, not a copy: the text must outlive the reader.
    explicit XmlReader(const std::string& text) : s_(text) {}

    bool read(Element& root, std::string& error) {
        skipMisc();
        // element() returns false without setting an error only when there is no '<' at the
        // current position, as in an empty text; that case gets its message here.
        if (!element(root)) {
            error = error_.empty() ? "no root element" : error_;
            return false;
        }
        skipMisc();
        // An unfinished comment after the root shows up in error_, other leftovers as an unread
        // rest.
        if (!error_.empty() || at_ != s_.size()) {
            error = error_.empty() ? fail("text after the root element") : error_;
            return false;
        }
        return true;
    }

private:
    std::string fail(const std::string& what) {
        // The first error wins. A failure deep in the tree makes each enclosing element() report
        // one too, and those vaguer messages must not replace the cause or its line.
        if (error_.empty()) {
            int line = 1 + int(std::count(s_.begin(), s_.begin() + ptrdiff_t(std::min(at_, s_.size())), '\n'));
            error_ = what + " at line " + std::to_string(line);
        }
        return error_;
    }
    bool bad(const std::string& what) {
        fail(what);
        return false;
    }
    // At the end of the text this compares an empty rest and gives false. compare() throws for a
    // position beyond the end, so at_ must never pass s_.size().
    bool starts(const char* p) const { return s_.compare(at_, std::char_traits<char>::length(p), p) == 0; }
    void skipSpace() {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
    }
    bool skipPast(const char* end) {
        size_t e = s_.find(end, at_);
        // at_ stays put on failure, so the reported line is the one where the unfinished construct
        // begins.
        if (e == std::string::npos) return false;
        at_ = e + std::char_traits<char>::length(end);
        return true;
    }
    // Whitespace, comments, the declaration and a doctype between elements.
    void skipMisc() {
        for (;;) {
            skipSpace();
            // Tested before "<!", which is a prefix of it; the other way round a comment would end
            // at its first '>'.
            if (starts("<!--")) {
                if (!skipPast("-->")) fail("a comment that does not end");
            } else if (starts("<?")) {
                if (!skipPast("?>")) fail("a declaration that does not end");
            } else if (starts("<!")) {
                if (!skipPast(">")) fail("a doctype that does not end");
            } else {
                return;
            }
            if (!error_.empty()) return;
        }
    }
    std::string name() {
        size_t b = at_;
        while (at_ < s_.size()) {
            auto c = static_cast<unsigned char>(s_[at_]);
            // Bytes from 0x80 up are accepted as they are, so UTF-8 names pass without being
            // decoded. An empty result means no name stands here, and the callers treat it as an
            // error where one is required.
            if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':' || c >= 0x80)) break;
            ++at_;
        }
        return s_.substr(b, at_ - b);
    }
    // Replaces character references in raw text: "a&amp;b" becomes "a&b". On false, out holds only
    // the part before the bad reference.
    bool decode(const std::string& raw, std::string& out) {
        out.clear();
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            size_t semi = raw.find(';', i);
            if (semi == std::string::npos) return false;
            std::string ref = raw.substr(i + 1, semi - i - 1);
            if (ref == "amp")
                out += '&';
            else if (ref == "lt")
                out += '<';
            else if (ref == "gt")
                out += '>';
            else if (ref == "quot")
                out += '"';
            else if (ref == "apos")
                out += '\'';
            else if (ref.size() > 1 && ref[0] == '#') {
                char* end = nullptr;
                // For "&#x41;" ref is "#x41", and "41" in base 16 gives 65, the letter A. A stray
                // character leaves *end non-zero; missing digits give 0, which the range check
                // refuses.
                long cp =
                    ref[1] == 'x' ? std::strtol(ref.c_str() + 2, &end, 16) : std::strtol(ref.c_str() + 1, &end, 10);
                if (!end || *end || cp <= 0 || cp > 0x10FFFF) return false;
                if (cp < 0x80)
                    out += char(cp);  // names and numbers in fonts.xml are ASCII
                else
                    return false;
            } else {
                return false;
            }
            // Continues at the semicolon; the loop's own increment steps over it.
            i = semi;
        }
        return true;
    }
    // Reads one element from its '<' to just past its end, calling itself for children. The depth
    // check bounds that recursion, and so the stack: the root is entered at depth 0, 65 levels are
    // accepted and the next one fails.
    bool element(Element& e) {
        if (depth_ > 64) return bad("elements nested too deep");
        if (!starts("<")) return false;
        ++at_;
        e.name = name();
        if (e.name.empty()) return bad("a tag without a name");
        for (;;) {
            skipSpace();
            if (starts("/>")) {
                // An empty element returns before depth_ is raised, so it has nothing to lower
                // again.
                at_ += 2;
                return true;
            }
            if (starts(">")) {
                ++at_;
                break;
            }
            std::string key = name();
            if (key.empty()) return bad("a malformed attribute in <" + e.name + ">");
            skipSpace();
            if (!starts("=")) return bad("an attribute without a value in <" + e.name + ">");
            ++at_;
            skipSpace();
            if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\'')) return bad("an unquoted attribute");
            // The value runs to the next quote of the same kind, so the other kind may appear
            // inside it.
            char q = s_[at_++];
            size_t end = s_.find(q, at_);
            if (end == std::string::npos) return bad("an attribute that does not end");
            std::string value;
            if (!decode(s_.substr(at_, end - at_), value)) return bad("a bad character reference");
            // A repeated attribute keeps its last value.
            e.attributes[key] = value;
            at_ = end + 1;
        }
        ++depth_;
        for (;;) {
            // Each round takes the text up to the next '<', then handles the closing tag, comment
            // or child found there. The pieces are joined, so "Roboto<!-- x -->.ttf" reads as
            // "Roboto.ttf".
            size_t lt = s_.find('<', at_);
            if (lt == std::string::npos) return bad("<" + e.name + "> does not end");
            std::string text;
            if (!decode(s_.substr(at_, lt - at_), text)) return bad("a bad character reference");
            e.text += text;
            at_ = lt;
            if (starts("</")) {
                at_ += 2;
                std::string closing = name();
                skipSpace();
                // The closing name must equal the opening one exactly, case included.
                if (closing != e.name || !starts(">")) return bad("</" + closing + "> closes <" + e.name + ">");
                ++at_;
                --depth_;
                return true;
            }
            if (starts("<!--")) {
                if (!skipPast("-->")) return bad("a comment that does not end");
                continue;
            }
            Element child;
            if (!element(child)) return bad("a malformed element in <" + e.name + ">");
            e.children.push_back(std::move(child));
        }
    }

    const std::string& s_;
    size_t at_ = 0;
    int depth_ = 0;
    std::string error_;
};

}  // namespace

bool FontsXmlLookup::parse(const std::string& xml, std::vector<Family>& families,
                           std::map<std::string, std::string>& aliases, std::string& error) {
    // Emptied before anything can fail and filled only after the root is accepted, so both are
    // empty whenever this returns false.
    families.clear();
    aliases.clear();
    XmlReader::Element root;
    if (!XmlReader(xml).read(root, error)) return false;
    if (root.name != "familyset") {
        error = "the root element is <" + root.name + ">, not <familyset>";
        return false;
    }
    for (const auto& child : root.children) {
        auto attr = [&](const XmlReader::Element& e, const char* key) {
            auto it = e.attributes.find(key);
            return it == e.attributes.end() ? std::string() : it->second;
        };
        if (child.name == "alias") {
            // Names are stored in lower case because match() lowers the name it is asked for and
            // then compares exactly. A later alias of the same name replaces the earlier one.
            std::string from = lower(attr(child, "name")), to = lower(attr(child, "to"));
            if (!from.empty() && !to.empty()) aliases[from] = to;
        } else if (child.name == "family") {
            Family f;
            f.name = lower(attr(child, "name"));
            f.lang = attr(child, "lang");
            for (const auto& font : child.children) {
                if (font.name != "font") continue;
                Font x;
                // The file name often stands among line breaks and indentation, which would
                // otherwise become part of the path.
                x.file = trim(font.text);
                if (x.file.empty()) continue;
                // A missing or non-numeric weight reads as 0 and becomes 400, the regular weight
                // that usable() prefers. A missing index likewise reads as 0, the first face.
                x.weight = std::atoi(attr(font, "weight").c_str());
                if (x.weight <= 0) x.weight = 400;
                if (std::string style = attr(font, "style"); !style.empty()) x.style = style;
                x.index = std::atol(attr(font, "index").c_str());
                f.fonts.push_back(x);
            }
            families.push_back(std::move(f));
        }
    }
    return true;
}

FontsXmlLookup::FontsXmlLookup(const std::string& fontsDir, const std::string& xmlPath) : dir_(fontsDir) {
    // The directory always ends in '/' unless it is empty, since paths are made by plain joining:
    // "/system/fonts" also gives "/system/fonts/../etc/fonts.xml" below.
    if (!dir_.empty() && dir_.back() != '/') dir_ += '/';
    std::string xml = xmlPath;
    std::error_code ec;
    if (xml.empty()) {
        xml = dir_ + "fonts.xml";
        const std::string beside = dir_ + "../etc/fonts.xml";
        // When neither file exists, xml keeps the first candidate, and that is the one the warning
        // names.
        if (!std::filesystem::is_regular_file(xml, ec) && std::filesystem::is_regular_file(beside, ec)) xml = beside;
    }
    if (!std::filesystem::is_regular_file(xml, ec)) {
        logWarning("fonts", "%s not found; using the fonts in %s as they are", xml.c_str(), dir_.c_str());
        return;
    }
    std::string text, error;
    long long size = 0;
    if (!readBounded(xml, kMaxXmlBytes, text, size)) {
        if (size > kMaxXmlBytes)
            logWarning("fonts",
                       "%s is %lld bytes, more than the %lld a font list may have; using the fonts in %s as they are",
                       xml.c_str(), size, kMaxXmlBytes, dir_.c_str());
        else
            logWarning("fonts", "%s cannot be read; using the fonts in %s as they are", xml.c_str(), dir_.c_str());
        return;
    }
    if (!parse(text, families_, aliases_, error)) {
        families_.clear();
        aliases_.clear();
        logWarning("fonts", "%s cannot be read (%s); using the fonts in %s as they are", xml.c_str(), error.c_str(),
                   dir_.c_str());
    }
}

// Opens a face once and remembers what it shows. Failed opens are remembered too, so a broken file
// is logged once and not at each query.
FontsXmlLookup::Coverage FontsXmlLookup::coverage(const std::string& path, long index) {
    const auto key = std::make_pair(path, index);
    if (auto it = covered_.find(key); it != covered_.end()) return it->second;
    Coverage c;
    // Returned without being stored: this says nothing about the face, so a later call tries
    // again.
    if (!(TTF_WasInit() || TTF_Init() == 0)) return c;
    std::error_code ec;
    // A file of the file system (never an asset): opened without the engine's files, so that a
    // host can look at a fonts directory before it makes the engine.
    if (TTF_Font* font = TTF_OpenFontIndexDPI(path.c_str(), 16, index, 72u, 72u)) {
        c.opened = true;
        c.latin = TTF_GlyphIsProvided32(font, 'A') != 0;
        // Chinese implies Latin, as FontFace::chinese promises both; a face with only the Chinese
        // glyph is not counted.
        c.chinese = c.latin && TTF_GlyphIsProvided32(font, kCjkProbe) != 0;
        c.emoji = TTF_GlyphIsProvided32(font, kEmojiProbe) != 0;
        TTF_CloseFont(font);
    } else if (std::filesystem::exists(path, ec)) {  // a face listed but not installed says nothing
        logWarning("fonts", "%s (face %ld) is not a font that can be opened (%s); left out", path.c_str(), index,
                   TTF_GetError());
    }
    // One entry for each file of the directory and face of fonts.xml: both are bounded by what
    // was read.
    covered_.emplace(key, c);
    return c;
}

// Gives the first face of a family that exists, opens and shows what is wanted, or an empty one,
// on which the callers move to their next choice.
FontFace FontsXmlLookup::usable(const Family& family, bool chinese, bool emoji) {
    // The regular upright face first, then the others in the order listed.
    std::vector<const Font*> order;
    for (const auto& f : family.fonts)
        if (f.weight == 400 && f.style == "normal") order.push_back(&f);
    for (const auto& f : family.fonts)
        if (!(f.weight == 400 && f.style == "normal")) order.push_back(&f);
    for (const Font* f : order) {
        if (f->file.find('/') != std::string::npos || !fontFileName(f->file)) continue;  // a file of the directory
        const std::string path = dir_ + f->file;
        Coverage c = coverage(path, f->index);
        // An emoji face need not have Latin letters, but a face for text must. A font with emoji
        // and no 'A' is therefore taken by emoji() and refused by match().
        if (!c.opened || (chinese && !c.chinese) || (emoji && !c.emoji) || (!emoji && !c.latin)) continue;
        FontFace face;
        face.path = path;
        face.index = f->index;
        face.chinese = c.chinese;
        return face;
    }
    return {};
}

const std::vector<FontsXmlLookup::Scanned>& FontsXmlLookup::scan() {
    if (scanned_) return files_;
    // Set before the work, so a directory that cannot be listed gives an empty list once and is
    // not tried again.
    scanned_ = true;
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec))
        if (fontFileName(e.path().filename().string()) && std::filesystem::is_regular_file(e.path(), ec))
            names.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting makes the fallback choice the same on each run.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        // Only face 0 of a collection is looked at here; other faces are reached through an index
        // in fonts.xml.
        Coverage c = coverage(dir_ + n, 0);
        if (!c.opened) continue;
        Scanned s;
        s.face.path = dir_ + n;
        s.face.chinese = c.chinese;
        s.latin = c.latin;
        // A face that also shows Chinese is counted as a text face, so a broad text font is not
        // picked for emoji.
        s.emoji = c.emoji && !c.chinese;
        files_.push_back(s);
    }
    return files_;
}

// Tries the family the name leads to, then the first named family with a usable face, then the
// directory. Aliases are followed first, so an alias hides a family of the same name.
FontFace FontsXmlLookup::match(const std::string& family) {
    std::string name = lower(family);
    for (int hops = 0; hops < 8; ++hops) {  // aliases of aliases, never round in circles
        auto it = aliases_.find(name);
        if (it == aliases_.end()) break;
        name = it->second;
    }
    for (const auto& f : families_)
        if (!f.name.empty() && f.name == name)
            if (FontFace face = usable(f, false, false); face.found()) return face;
    // Families without a name are passed over: they are fallbacks for particular scripts, not
    // defaults for text.
    for (const auto& f : families_)
        if (!f.name.empty())
            if (FontFace face = usable(f, false, false); face.found()) return face;
    for (const auto& s : scan())
        if (s.latin && !s.emoji) return s.face;
    return {};
}

FontFace FontsXmlLookup::chinese() {
    // The language is the outer loop, so a "zh-hans" family listed last still comes before a plain
    // "zh" one listed first.
    for (const char* lang : {"zh-hans", "zh-cn", "zh"}) {
        for (const auto& f : families_) {
            // The added spaces make whole tags match: "zh" is found in " zh " but not in " zh-hant
            // ", which is Traditional Chinese.
            const std::string langs = " " + lower(f.lang) + " ";
            if (langs.find(std::string(" ") + lang + " ") == std::string::npos &&
                langs.find(std::string(" ") + lang + ",") == std::string::npos)
                continue;
            if (FontFace face = usable(f, true, false); face.found()) return face;
        }
    }
    for (const auto& s : scan())
        if (s.face.chinese) return s.face;
    return {};
}

FontFace FontsXmlLookup::emoji() {
    for (const auto& f : families_) {
        // "Zsye" is the script code for emoji, found anywhere in the language value, as in
        // "und-Zsye".
        if (lower(f.lang).find("zsye") == std::string::npos) continue;
        if (FontFace face = usable(f, false, true); face.found()) return face;
    }
    for (const auto& s : scan())
        if (s.emoji) return s.face;
    return {};
}

}  // namespace stage
