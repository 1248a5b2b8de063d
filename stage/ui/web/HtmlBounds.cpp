#include "stage/ui/web/HtmlBounds.h"

#include "stage/ui/web/CssBounds.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <initializer_list>
#include <queue>
#include <string_view>
#include <utility>
#include <vector>

namespace stage {
namespace ui {
namespace web {

namespace {

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isVoid(std::string_view n) {
    return isOneOf(n, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                       "track", "wbr", "basefont", "bgsound", "frame", "keygen"});
}

// Elements whose text is not markup: kept verbatim (style, title, textarea) or dropped (the rest).
bool isRawText(std::string_view n) {
    return isOneOf(n, {"script", "style", "title", "textarea", "xmp", "iframe", "noembed", "noframes", "noscript",
                       "template", "svg", "math"});
}
bool keepsRawText(std::string_view n) { return isOneOf(n, {"style", "title", "textarea"}); }

// Start tags that close an open <p>.
bool closesParagraph(std::string_view n) {
    return isOneOf(
        n, {"address",  "article",    "aside",   "blockquote", "center", "details", "dialog", "dir", "div", "dl",
            "fieldset", "figcaption", "figure",  "footer",     "form",   "h1",      "h2",     "h3",  "h4",  "h5",
            "h6",       "header",     "hgroup",  "hr",         "li",     "main",    "menu",   "nav", "ol",  "p",
            "pre",      "section",    "summary", "table",      "ul",     "dd",      "dt"});
}

bool isTablePart(std::string_view n) {
    return isOneOf(n, {"tr", "td", "th", "thead", "tbody", "tfoot", "caption", "col", "colgroup"});
}

// Elements laid out inline by default (everything else here is a block).
bool isPhrasing(std::string_view n) {
    return isOneOf(n,
                   {"a",      "abbr",   "b",   "bdi", "bdo",   "big",  "br",   "cite", "code", "data", "dfn",   "em",
                    "font",   "i",      "img", "kbd", "label", "mark", "nobr", "q",    "s",    "samp", "small", "span",
                    "strike", "strong", "sub", "sup", "time",  "tt",   "u",    "var",  "wbr",  "del",  "ins"});
}

// Tags the tree builder places itself; they are written once and never counted as nesting.
bool isDocumentFrame(std::string_view n) { return isOneOf(n, {"html", "head", "body"}); }

bool nameChar(char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '-' || c == '_' || c == ':' || c == '.';
}

// The value as the page wrote it, character references included (the parser decodes them once),
// inside double quotes.
void escapeAttribute(std::string& out, std::string_view v) {
    for (char c : v) {
        switch (c) {
            case '"': out += "&quot;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\0': break;
            default: out += c;
        }
    }
}

// A span attribute as HTML reads a non-negative integer: white space, an optional '+', digits.
// -1 when it is not one; values above cap come back as cap + 1.
long parseSpan(std::string_view v, long cap) {
    size_t i = 0;
    while (i < v.size() && std::isspace(static_cast<unsigned char>(v[i]))) ++i;
    if (i < v.size() && v[i] == '+') ++i;
    if (i >= v.size() || !std::isdigit(static_cast<unsigned char>(v[i]))) return -1;
    long n = 0;
    for (; i < v.size() && std::isdigit(static_cast<unsigned char>(v[i])); ++i)
        n = std::min(cap + 1, n * 10 + (v[i] - '0'));
    return n;
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Takes the attribute out of the list; its value, or "" when it was not there.
std::string takeAttribute(Attributes& attributes, std::string_view name, bool& present) {
    present = false;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        if (it->first == name) {
            std::string v = std::move(it->second);
            attributes.erase(it);
            present = true;
            return v;
        }
    }
    return {};
}

constexpr size_t kSpanField = 5;  // digits of the largest rowspan, 65534

class Bounder {
public:
    Bounder(std::string_view in, const HtmlLimits& limits, HtmlBoundsReport& report)
        : in_(in), limits_(limits), report_(report) {}

    std::string run() {
        out_.reserve(in_.size() + in_.size() / 8 + 64);
        while (pos_ < in_.size()) {
            size_t lt = in_.find('<', pos_);
            if (lt == std::string_view::npos) {
                text(in_.substr(pos_));
                break;
            }
            text(in_.substr(pos_, lt - pos_));
            pos_ = lt;
            markup();
        }
        while (!stack_.empty()) closeTop();
        report_.tableCells = gridUsed_;
        if (sheets_.empty()) return std::move(out_);
        // The style sheets, now that the page's element count is known.
        CssLimits css;
        css.ancestorDepth = limits_.maxDepth;
        CssBounder bounder(report_.elements, css);
        std::string out;
        out.reserve(out_.size());
        size_t from = 0;
        for (const Sheet& sheet : sheets_) {
            out.append(out_, from, sheet.at - from);
            out += bounder.bound(sheet.css);
            from = sheet.at;
        }
        out.append(out_, from, std::string::npos);
        report_.droppedRules = bounder.report().droppedRules;
        report_.tableDisplays += bounder.report().tableDisplays;
        return out;
    }

private:
    void text(std::string_view t) {
        for (char c : t) {
            if (c == '\0') continue;
            out_ += c;
        }
    }

    // At a '<'.
    void markup() {
        std::string_view rest = in_.substr(pos_);
        if (rest.substr(0, 4) == "<!--") {
            size_t end = in_.find("-->", pos_ + 4);
            pos_ = end == std::string_view::npos ? in_.size() : end + 3;
            return;
        }
        if (rest.size() >= 2 && (rest[1] == '!' || rest[1] == '?')) {
            size_t end = in_.find('>', pos_);
            pos_ = end == std::string_view::npos ? in_.size() : end + 1;
            return;
        }
        if (rest.size() >= 3 && rest[1] == '/' && std::isalpha(static_cast<unsigned char>(rest[2]))) {
            size_t p = pos_ + 2;
            std::string name = readName(p);
            size_t end = in_.find('>', p);
            pos_ = end == std::string_view::npos ? in_.size() : end + 1;
            endTag(name);
            return;
        }
        if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[1]))) {
            startTag();
            return;
        }
        out_ += "&lt;";
        ++pos_;
    }

    std::string readName(size_t& p) {
        std::string name;
        while (p < in_.size() && nameChar(in_[p])) {
            if (name.size() < 64) name += char(std::tolower(static_cast<unsigned char>(in_[p])));
            ++p;
        }
        return name;
    }

    void startTag() {
        size_t p = pos_ + 1;
        std::string name = readName(p);
        std::vector<std::pair<std::string, std::string>> attributes;
        bool selfClosing = false;
        while (true) {
            while (p < in_.size() && std::isspace(static_cast<unsigned char>(in_[p]))) ++p;
            if (p >= in_.size()) {  // an unterminated tag ends the document
                pos_ = in_.size();
                return;
            }
            if (in_[p] == '>') {
                ++p;
                break;
            }
            if (in_[p] == '/') {
                selfClosing = p + 1 < in_.size() && in_[p + 1] == '>';
                ++p;
                continue;
            }
            std::string attr;
            while (p < in_.size() && !std::isspace(static_cast<unsigned char>(in_[p])) && in_[p] != '/' &&
                   in_[p] != '>' && (in_[p] != '=' || attr.empty())) {
                if (attr.size() < 64) attr += char(std::tolower(static_cast<unsigned char>(in_[p])));
                ++p;
            }
            std::string value;
            size_t q = p;
            while (q < in_.size() && std::isspace(static_cast<unsigned char>(in_[q]))) ++q;
            if (q < in_.size() && in_[q] == '=') {
                p = q + 1;
                while (p < in_.size() && std::isspace(static_cast<unsigned char>(in_[p]))) ++p;
                if (p < in_.size() && (in_[p] == '"' || in_[p] == '\'')) {
                    char quote = in_[p++];
                    size_t end = in_.find(quote, p);
                    if (end == std::string_view::npos) {
                        pos_ = in_.size();
                        return;
                    }
                    value = std::string(in_.substr(p, std::min(end - p, limits_.maxAttributeBytes)));
                    p = end + 1;
                } else {
                    size_t start = p;
                    while (p < in_.size() && !std::isspace(static_cast<unsigned char>(in_[p])) && in_[p] != '>') ++p;
                    value = std::string(in_.substr(start, std::min(p - start, limits_.maxAttributeBytes)));
                }
            }
            bool valid = !attr.empty() && std::all_of(attr.begin(), attr.end(), nameChar);
            bool duplicate =
                std::any_of(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == attr; });
            if (valid && !duplicate && attributes.size() < limits_.maxAttributes && attr.rfind("on", 0) != 0) {
                if (attr == "style")
                    value = withoutTableDisplay(value, &report_.tableDisplays);  // as the style sheets' rules
                attributes.emplace_back(std::move(attr), std::move(value));
            }
        }
        pos_ = p;
        if (name.empty()) return;

        if (isRawText(name)) {
            // The element's text runs to its own end tag, whatever it holds.
            size_t end = findEndTag(name);
            std::string_view body = in_.substr(pos_, end - pos_);
            size_t close = end < in_.size() ? in_.find('>', end) : std::string_view::npos;
            pos_ = close == std::string_view::npos ? in_.size() : close + 1;
            if (!keepsRawText(name) || selfClosing || !admit()) return;
            writeStart(name, attributes);
            if (name == "style")
                sheets_.push_back({out_.size(), std::string(body)});
            else
                text(body);  // no '<' can start an end tag here: findEndTag stopped at the first
            out_ += "</" + name + ">";
            return;
        }
        if (isDocumentFrame(name)) {
            writeStart(name, attributes);
            return;
        }
        // Inside a table left out for its depth, its parts go too.
        if (suppressedTables_ > 0 && (name == "table" || isTablePart(name))) {
            if (name == "table") ++suppressedTables_;
            ++report_.droppedTags;
            return;
        }
        if (name == "table" && tableDepth() >= limits_.maxTableDepth) {
            ++suppressedTables_;
            ++report_.droppedTags;
            return;
        }
        // A table full to its budget takes no more structure.
        const bool inTable = !tables_.empty() && !isVoid(name);
        if (inTable && tables_.back().full && isTablePart(name)) {
            ++report_.droppedTags;
            return;
        }
        TableStep step;
        if (inTable && !selfClosing && (name == "tr" || name == "td" || name == "th") &&
            !planTableStep(name, attributes, step)) {
            ++report_.droppedTags;
            return;
        }
        impliedEnds(name);
        if (stack_.size() >= limits_.flowDepth && name != "table" && !isTablePart(name)) holdToFlow(name, attributes);
        if (isVoid(name)) {
            if (admit()) writeStart(name, attributes);
            return;
        }
        if (selfClosing) return;  // <div/> opens nothing
        if (stack_.size() >= limits_.maxDepth || !admit()) {
            if (stack_.size() >= limits_.maxDepth) ++report_.droppedTags;
            dropped_.push_back(name);
            return;
        }
        writeStart(name, attributes);
        if (step.active) commitTableStep(name, step);
        if (name == "table") tables_.emplace_back();
        if (!tables_.empty() && (name == "thead" || name == "tbody" || name == "tfoot")) tables_.back().inRow = false;
        stack_.push_back(name);
        report_.deepest = std::max(report_.deepest, stack_.size());
    }

    size_t tableDepth() const { return size_t(std::count(stack_.begin(), stack_.end(), "table")); }

    // Plain flow layout for an element nested this deep, whatever the page's CSS says.
    static void holdToFlow(const std::string& name, Attributes& attributes) {
        std::string flow = isPhrasing(name) ? "inline" : (name == "li" ? "list-item" : "block");
        flow = "; display: " + flow + " !important; float: none !important; position: static !important";
        for (auto& [k, v] : attributes) {
            if (k == "style") {
                v += flow;
                return;
            }
        }
        attributes.emplace_back("style", flow.substr(2));
    }

    // Whether one more element fits.
    bool admit() {
        if (report_.elements >= limits_.maxElements) {
            ++report_.droppedTags;
            return false;
        }
        ++report_.elements;
        return true;
    }

    size_t findEndTag(const std::string& name) {
        size_t p = pos_;
        while (true) {
            size_t lt = in_.find("</", p);
            if (lt == std::string_view::npos) return in_.size();
            size_t q = lt + 2;
            size_t i = 0;
            while (i < name.size() && q + i < in_.size() &&
                   std::tolower(static_cast<unsigned char>(in_[q + i])) == name[i])
                ++i;
            if (i == name.size() && (q + i >= in_.size() || !nameChar(in_[q + i]))) return lt;
            p = lt + 2;
        }
    }

    void writeStart(const std::string& name, const std::vector<std::pair<std::string, std::string>>& attributes) {
        out_ += '<';
        out_ += name;
        for (const auto& [k, v] : attributes) {
            out_ += ' ';
            out_ += k;
            out_ += "=\"";
            escapeAttribute(out_, v);
            out_ += '"';
        }
        out_ += '>';
    }

    void closeTop() {
        const std::string& name = stack_.back();
        out_ += "</" + name + ">";
        if (name == "table" && !tables_.empty()) closeTable();
        if (!tables_.empty() && (name == "tr" || name == "thead" || name == "tbody" || name == "tfoot"))
            tables_.back().inRow = false;
        stack_.pop_back();
    }

    // Index of the innermost open `name` above the innermost open element of `barriers`; -1 if none.
    long openIndex(std::string_view name, std::initializer_list<std::string_view> barriers) const {
        for (size_t i = stack_.size(); i-- > 0;) {
            if (stack_[i] == name) return long(i);
            if (isOneOf(stack_[i], barriers)) return -1;
        }
        return -1;
    }

    // Index of the outermost open element of `names` inside the innermost open table; -1 if none.
    long outermostInTable(std::initializer_list<std::string_view> names) const {
        long found = -1;
        for (size_t i = stack_.size(); i-- > 0 && stack_[i] != "table";)
            if (isOneOf(stack_[i], names)) found = long(i);
        return found;
    }

    void closeTo(long index) {
        if (index < 0) return;
        while (long(stack_.size()) > index) closeTop();
    }

    void impliedEnds(const std::string& name) {
        if (closesParagraph(name) && !stack_.empty() && stack_.back() == "p") closeTop();
        if (name == "li")
            closeTo(openIndex("li", {"ul", "ol", "menu", "table"}));
        else if (name == "dt" || name == "dd") {
            long a = openIndex("dt", {"dl", "table"}), b = openIndex("dd", {"dl", "table"});
            closeTo(std::max(a, b) >= 0 ? (a >= 0 && b >= 0 ? std::min(a, b) : std::max(a, b)) : -1);
        } else if (name == "option")
            closeTo(openIndex("option", {"select"}));
        else if (name == "tr")
            closeTo(outermostInTable({"tr", "td", "th"}));
        else if (name == "td" || name == "th") {
            long a = openIndex("td", {"tr", "table"}), b = openIndex("th", {"tr", "table"});
            closeTo(std::max(a, b));
        } else if (name == "thead" || name == "tbody" || name == "tfoot") {
            closeTo(outermostInTable({"thead", "tbody", "tfoot", "tr", "td", "th"}));
        }
    }

    void endTag(const std::string& name) {
        if (name.empty() || isDocumentFrame(name)) return;
        if (suppressedTables_ > 0 && (name == "table" || isTablePart(name))) {
            if (name == "table") --suppressedTables_;
            return;
        }
        if (!tables_.empty() && tables_.back().full && name != "table" && isTablePart(name)) return;
        if (!dropped_.empty() && dropped_.back() == name) {
            dropped_.pop_back();
            return;
        }
        if (name == "p" && (stack_.empty() || std::find(stack_.begin(), stack_.end(), "p") == stack_.end())) {
            return;  // a stray </p>
        }
        for (size_t i = stack_.size(); i-- > 0;) {
            if (stack_[i] == name) {
                closeTo(long(i));
                return;
            }
        }
        // No such element is open: the end tag is left out.
    }

    // An open table's grid as litehtml will build it: a row is as wide as the spans of its cells
    // plus the columns that cells of earlier rows hold down; every row is as wide as the widest.
    struct Table {
        long rows = 0;
        long maxColumns = 0;
        long rowWidth = 0;  // of the current row
        bool inRow = false;
        bool full = false;
        std::priority_queue<long, std::vector<long>, std::greater<long>> heldUntil;  // end rows of rowspans
        struct Span {
            size_t at;  // where its digits are in out_
            long row;
            long declared;
        };
        std::vector<Span> spans;
        size_t area() const { return size_t(rows) * size_t(maxColumns); }
        // Columns held down in row r by cells above it.
        long held(long r) {
            while (!heldUntil.empty() && heldUntil.top() <= r) heldUntil.pop();
            return long(heldUntil.size());
        }
    };
    // What a row or cell start tag does to its table, once it is written.
    struct TableStep {
        bool active = false;
        bool newRow = false;
        long rows = 0, width = 0, rowspan = 1;
    };

    // The grid cells the table may have: the page's budget less what the other tables take.
    size_t gridBudget(const Table& t) const {
        size_t used = gridUsed_;
        for (const Table& o : tables_)
            if (&o != &t) used += o.area();
        return used >= limits_.maxTableCells ? 0 : limits_.maxTableCells - used;
    }

    // Accounts for a row or cell start tag in the innermost table; false when it does not fit
    // (the table is then full). Cell spans are rewritten into the attributes.
    bool planTableStep(const std::string& name, Attributes& attributes, TableStep& step) {
        Table& t = tables_.back();
        const bool cell = name == "td" || name == "th";
        step.active = true;
        step.newRow = name == "tr" || !t.inRow;
        step.rows = t.rows + (step.newRow ? 1 : 0);
        step.width = step.newRow ? t.held(step.rows - 1) : t.rowWidth;
        const size_t budget = gridBudget(t);
        const long widest = long(std::min<size_t>(budget / size_t(step.rows), size_t(1) << 30));
        if (widest < std::max({t.maxColumns, step.width, 1L}) || (cell && widest < step.width + 1)) {
            t.full = true;
            return false;
        }
        if (!cell) return true;
        bool present = false;
        long colspan = parseSpan(takeAttribute(attributes, "colspan", present), limits_.maxColspan);
        if (colspan < 1) colspan = 1;  // not a number, or 0
        if (colspan > limits_.maxColspan || colspan > widest - step.width) {
            colspan = std::min(limits_.maxColspan, widest - step.width);
            ++report_.clampedSpans;
        }
        long rowspan = parseSpan(takeAttribute(attributes, "rowspan", present), limits_.maxRowspan);
        if (rowspan < 0) rowspan = 1;
        if (rowspan == 0 || rowspan > limits_.maxRowspan) rowspan = limits_.maxRowspan;  // 0: to the table's end
        if (colspan > 1) attributes.emplace_back("colspan", std::to_string(colspan));
        // The rowspan is settled when the table closes and its rows are known: a field of fixed
        // width, filled in then; it comes last, so it ends the tag.
        if (rowspan > 1) attributes.emplace_back("rowspan", std::string(kSpanField, ' '));
        step.width += colspan;
        step.rowspan = rowspan;
        return true;
    }

    void commitTableStep(const std::string& name, const TableStep& step) {
        Table& t = tables_.back();
        if (step.newRow) {
            t.rows = step.rows;
            t.inRow = true;
        }
        t.rowWidth = step.width;
        t.maxColumns = std::max(t.maxColumns, step.width);
        if ((name == "td" || name == "th") && step.rowspan > 1) {
            t.heldUntil.push(t.rows - 1 + step.rowspan);
            t.spans.push_back({out_.size() - 2 - kSpanField, t.rows - 1, step.rowspan});
        }
    }

    void closeTable() {
        Table& t = tables_.back();
        for (const Table::Span& s : t.spans) {
            const long span = std::clamp(t.rows - s.row, 1L, s.declared);
            if (span != s.declared) ++report_.clampedSpans;
            std::string digits = std::to_string(span);
            digits.resize(kSpanField, ' ');
            out_.replace(s.at, kSpanField, digits);
        }
        gridUsed_ += t.area();
        tables_.pop_back();
    }

    std::string_view in_;
    const HtmlLimits& limits_;
    HtmlBoundsReport& report_;
    size_t pos_ = 0;
    std::string out_;
    std::vector<std::string> stack_;
    std::vector<std::string> dropped_;  // start tags left out, innermost last
    size_t suppressedTables_ = 0;       // open tables left out for their depth
    std::vector<Table> tables_;         // the open tables, innermost last
    size_t gridUsed_ = 0;               // grid cells of the tables already closed
    struct Sheet {
        size_t at;  // where it goes in out_
        std::string css;
    };
    std::vector<Sheet> sheets_;
};

}  // namespace

std::string describeBounds(const HtmlBoundsReport& r) {
    std::string out;
    auto part = [&](size_t n, const char* what) {
        if (n == 0) return;
        out += out.empty() ? "" : ", ";
        out += std::to_string(n) + what;
    };
    if (r.truncated) out = "cut short";
    part(r.droppedTags, " tags left out");
    part(r.clampedSpans, " cell spans held to their table");
    part(r.droppedRules, " style rules left out");
    part(r.tableDisplays, " table displays of its styles laid out as flow");
    return out;
}

std::string boundHtml(const std::string& html, const HtmlLimits& limits, HtmlBoundsReport* report) {
    HtmlBoundsReport local;
    HtmlBoundsReport& r = report ? *report : local;
    r = HtmlBoundsReport();
    std::string_view in(html);
    if (in.size() > limits.maxBytes) {
        r.truncated = true;
        in = in.substr(0, limits.maxBytes);
    }
    return Bounder(in, limits, r).run();
}

}  // namespace web
}  // namespace ui
}  // namespace stage
