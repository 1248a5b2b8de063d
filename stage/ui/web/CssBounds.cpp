#include "stage/ui/web/CssBounds.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace stage {
namespace ui {
namespace web {

namespace {

constexpr double kMaxCost = 1e15;
constexpr int kMaxNesting = 4;  // @media inside @media ...

bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Past a comment starting at p ("/*"), or p when there is none.
size_t skipComment(std::string_view s, size_t p) {
    if (p + 1 < s.size() && s[p] == '/' && s[p + 1] == '*') {
        size_t end = s.find("*/", p + 2);
        return end == std::string_view::npos ? s.size() : end + 2;
    }
    return p;
}

// Past a quoted string starting at p.
size_t skipString(std::string_view s, size_t p) {
    const char quote = s[p++];
    while (p < s.size() && s[p] != quote) p += s[p] == '\\' ? 2 : 1;
    return std::min(p + 1, s.size());
}

// Walks s from p over what is code (strings and comments stepped over whole) and asks stop(c, p)
// of each character; the first p where it says yes, s.size() if none.
template <typename Stop>
size_t scanCode(std::string_view s, size_t p, Stop stop) {
    while (p < s.size()) {
        const char c = s[p];
        if (c == '"' || c == '\'') {
            p = skipString(s, p);
            continue;
        }
        size_t q = skipComment(s, p);
        if (q != p) {
            p = q;
            continue;
        }
        if (stop(c)) return p;
        ++p;
    }
    return s.size();
}

// The first of `stops` at nesting level 0 (outside strings, comments, brackets) from p; s.size() if none.
size_t findTopLevel(std::string_view s, size_t p, std::string_view stops) {
    int depth = 0;
    return scanCode(s, p, [&](char c) {
        if (depth == 0 && stops.find(c) != std::string_view::npos) return true;
        if (c == '(' || c == '[') ++depth;
        if ((c == ')' || c == ']') && depth > 0) --depth;
        return false;
    });
}

// The '}' that closes the block opened at `open`; s.size() if it is never closed.
size_t matchingBrace(std::string_view s, size_t open) {
    int depth = 0;
    return scanCode(s, open, [&](char c) {
        if (c == '{') ++depth;
        return c == '}' && --depth == 0;
    });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

double binomial(size_t n, size_t k) {
    k = std::min(k, n - std::min(k, n));
    double r = 1.0;
    for (size_t i = 1; i <= k; ++i) r = r * double(n - k + i) / double(i);
    return r;
}

struct Shape {
    size_t descendant = 0, child = 0, adjacent = 0, general = 0, pseudo = 0;
    size_t combinators() const { return descendant + child + adjacent + general; }
};

Shape shapeOf(std::string_view sel) {
    Shape s;
    bool inCompound = false;    // inside a compound selector
    bool pendingSpace = false;  // whitespace after a compound, not yet known to be a combinator
    size_t p = 0;
    while (p < sel.size()) {
        const char c = sel[p];
        if (c == '"' || c == '\'') {
            p = skipString(sel, p);
            inCompound = true;
            continue;
        }
        if (space(c)) {
            if (inCompound) pendingSpace = true;
            inCompound = false;
            ++p;
            continue;
        }
        if (c == '>' || c == '+' || c == '~') {
            if (c == '>') ++s.child;
            if (c == '+') ++s.adjacent;
            if (c == '~') ++s.general;
            pendingSpace = inCompound = false;
            ++p;
            continue;
        }
        if (pendingSpace) ++s.descendant;
        pendingSpace = false;
        inCompound = true;
        if (c == ':') {
            ++s.pseudo;
            if (p + 1 < sel.size() && sel[p + 1] == ':') ++p;
        }
        ++p;
    }
    return s;
}

// The selectors of a rule's prelude, split at its top-level commas.
std::vector<std::string_view> splitSelectors(std::string_view prelude) {
    std::vector<std::string_view> out;
    size_t p = 0;
    while (p <= prelude.size()) {
        size_t comma = findTopLevel(prelude, p, ",");
        std::string_view one = trim(prelude.substr(p, comma - p));
        if (!one.empty()) out.push_back(one);
        p = comma + 1;
    }
    return out;
}

std::string lowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What a table display value of the page's own styles is laid out as instead.
std::string_view flowInsteadOfTable(std::string_view value) {
    if (value == "inline-table" || value == "table-cell") return "inline-block";
    if (value == "table-column" || value == "table-column-group") return "none";
    return "block";
}

bool isTableDisplay(std::string_view value) {
    return value.substr(0, 5) == "table" || value.substr(0, 12) == "inline-table";
}

}  // namespace

std::string withoutTableDisplay(std::string_view declarations, size_t* replaced) {
    if (lowerCopy(declarations).find("table") == std::string::npos) return std::string(declarations);
    // litehtml takes the comments out before it reads a declaration: so does this.
    std::string plain;
    plain.reserve(declarations.size());
    for (size_t p = 0; p < declarations.size();) {
        const size_t q = skipComment(declarations, p);
        if (q != p) {
            p = q;
            continue;
        }
        const size_t next = declarations[p] == '"' || declarations[p] == '\'' ? skipString(declarations, p) : p + 1;
        plain.append(declarations, p, next - p);
        p = next;
    }
    std::string out;
    out.reserve(plain.size());
    const std::string_view s(plain);
    for (size_t p = 0; p <= s.size();) {
        const size_t semi = findTopLevel(s, p, ";");
        const std::string_view one = s.substr(p, semi - p);
        const size_t colon = findTopLevel(one, 0, ":");
        bool isReplaced = false;
        if (colon < one.size() && lowerCopy(trim(one.substr(0, colon))) == "display") {
            std::string_view value = one.substr(colon + 1);
            const size_t bang = value.find('!');
            const std::string_view priority = bang == std::string_view::npos ? std::string_view() : value.substr(bang);
            const std::string base = lowerCopy(trim(value.substr(0, bang)));
            if (isTableDisplay(base)) {
                out += one.substr(0, colon + 1);
                out += flowInsteadOfTable(base);
                if (!priority.empty()) out += ' ';
                out += priority;
                isReplaced = true;
                if (replaced) ++*replaced;
            }
        }
        if (!isReplaced) out += one;
        if (semi < s.size()) out += ';';
        p = semi + 1;
    }
    return out;
}

double selectorCost(std::string_view selector, const CssLimits& limits) {
    const Shape s = shapeOf(selector);
    if (s.combinators() > limits.maxCombinators) return kMaxCost;
    // Descendant combinators backtrack over the ancestors: at most C(depth, k) ways to place them.
    double cost = double(1 + s.pseudo) * double(1 + s.combinators()) * binomial(limits.ancestorDepth, s.descendant);
    for (size_t i = 0; i < s.general && cost < kMaxCost; ++i) cost *= limits.siblingFactor;
    return std::min(cost, kMaxCost);
}

CssBounder::CssBounder(size_t elements, const CssLimits& limits)
    : elements_(double(std::max<size_t>(elements, 1))), limits_(limits) {
    limits_.siblingFactor = std::max(limits_.siblingFactor, elements_);
}

std::string CssBounder::bound(std::string_view css) {
    std::string out;
    sheet(css, out, 0);
    return out;
}

void CssBounder::sheet(std::string_view css, std::string& out, int nesting) {
    size_t p = 0;
    while (p < css.size()) {
        if (space(css[p]) || css[p] == '}' || css[p] == ';') {
            ++p;
            continue;
        }
        size_t q = skipComment(css, p);
        if (q != p) {
            p = q;
            continue;
        }
        const size_t stop = findTopLevel(css, p, "{;");
        if (stop >= css.size()) return;  // an unfinished rule ends the sheet
        const std::string_view prelude = trim(css.substr(p, stop - p));
        if (css[stop] == ';') {  // @charset, @import: no rules of their own
            if (!prelude.empty() && prelude.front() == '@') {
                out += prelude;
                out += ';';
            }
            p = stop + 1;
            continue;
        }
        const size_t start = p;
        const size_t close = matchingBrace(css, stop);
        const std::string_view body = css.substr(stop + 1, std::min(close, css.size()) - stop - 1);
        p = close >= css.size() ? css.size() : close + 1;
        if (prelude.empty()) continue;
        if (prelude.front() == '@') {
            std::string name;
            for (size_t i = 1;
                 i < prelude.size() && (std::isalnum(static_cast<unsigned char>(prelude[i])) || prelude[i] == '-'); ++i)
                name += char(std::tolower(static_cast<unsigned char>(prelude[i])));
            if ((name == "media" || name == "supports") && nesting < kMaxNesting) {
                std::string inner;
                sheet(body, inner, nesting + 1);
                out += css.substr(start, stop + 1 - start);
                out += inner;
                out += '}';
            } else {
                ++report_.droppedRules;  // at-rules litehtml does not use (font faces, key frames, ...)
            }
            continue;
        }
        const std::vector<std::string_view> selectors = splitSelectors(prelude);
        double cost = 0.0;
        for (std::string_view s : selectors) cost += selectorCost(s, limits_);
        const double work = report_.work + elements_ * cost;
        const double matches = matches_ + elements_ * double(selectors.size());
        if (selectors.empty() || report_.selectors + selectors.size() > limits_.maxSelectors ||
            work > limits_.maxMatchWork || matches > limits_.maxMatches) {
            ++report_.droppedRules;
            continue;
        }
        report_.selectors += selectors.size();
        report_.work = work;
        matches_ = matches;
        out += css.substr(start, stop + 1 - start);  // the rule as written, but for table displays
        out += withoutTableDisplay(body, &report_.tableDisplays);
        out += '}';
    }
}

}  // namespace web
}  // namespace ui
}  // namespace stage
