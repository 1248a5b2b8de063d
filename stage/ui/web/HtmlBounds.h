#pragma once
// Puts a page's HTML into a form whose parse and layout stay bounded: at most `maxBytes` of it
// are read, elements nest at most `maxDepth` deep, tables at most `maxTableDepth` deep, and there
// are at most `maxElements` elements; tags beyond the bounds are left out (their text stays).
// Laying out a box that shrinks to fit its content (a table, a float, an inline block) lays its
// content out more than once, so the cost grows exponentially with how deeply such boxes nest:
// below `flowDepth` every element other than a table's parts is held to plain block or inline
// layout (an inline style that overrides the page's CSS). The result is well formed: every element is closed
// by its own end tag, in order, so the parser never has to rebuild misnested elements (which,
// with hostile input, can nest without end). Comments, scripts and processing instructions are
// dropped; the text of title elements is kept as it is, and style sheets keep the rules that fit
// the page's matching budget (CssBounds), worked out once the page's element count is known.
// Neither they nor style attributes make an element a table part (see CssBounds.h).
//
// Tables: litehtml lays a table out on a grid of rows x columns (every row as wide as the widest)
// and believes the spans a cell asks for. Spans are read as HTML reads them (a value that is not
// a number is 1) and held to what HTML allows (colspan 1000, rowspan 65534) and to the table: a
// rowspan ends with the table's last row, and the grids of a page's tables together hold at most
// `maxTableCells` cells. A cell or row that would take a table past that is left out, and so is
// the rest of that table's structure (its text stays, in the last cell).
//
// The implied end tags of HTML are followed where pages rely on them (a new <p>, <li>, <dt>,
// <dd>, <tr>, <td>, <th> or <option> closes the open one, a block closes an open <p>), so
// ordinary pages with unclosed tags come out as a browser would read them.
#include <cstddef>
#include <string>

namespace stage {
namespace ui {
namespace web {

struct HtmlLimits {
    size_t maxBytes = 256u << 10;  // every word of text becomes an element: ~200 bytes each
    size_t maxDepth = 16;
    size_t maxTableDepth = 3;
    size_t flowDepth = 8;
    size_t maxElements = 10000;
    size_t maxAttributes = 32;        // per tag
    size_t maxAttributeBytes = 4096;  // per value
    size_t maxTableCells = 100000;    // rows x columns, summed over the page's tables
    long maxColspan = 1000;
    long maxRowspan = 65534;
};

struct HtmlBoundsReport {
    bool truncated = false;  // input longer than maxBytes
    size_t droppedTags = 0;  // start tags left out for depth or count
    size_t elements = 0;
    size_t deepest = 0;
    size_t tableCells = 0;     // rows x columns of the page's tables
    size_t clampedSpans = 0;   // colspan and rowspan values held to the table
    size_t droppedRules = 0;   // style rules left out for the matching budget
    size_t tableDisplays = 0;  // table display values of the page's own styles laid out as flow
};

// One line that says what the bounds changed in the page, or "" when they changed nothing.
std::string describeBounds(const HtmlBoundsReport& report);

std::string boundHtml(const std::string& html, const HtmlLimits& limits = HtmlLimits(),
                      HtmlBoundsReport* report = nullptr);

}  // namespace web
}  // namespace ui
}  // namespace stage
