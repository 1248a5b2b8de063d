#pragma once
// Keeps the style sheets of a page within what litehtml can match in bounded time and memory.
//
// litehtml tries every selector of the page on every element and keeps, on each element, every
// selector that matched: the work is elements x selectors, and a selector with descendant
// combinators backtracks over the element's ancestors (up to C(depth, combinators) paths; a
// general sibling combinator over all earlier siblings). So each selector has a cost, and a page
// has a budget for elements x the sum of its selectors' costs, and for elements x selectors.
// Rules are kept in the order they come while they fit; a rule that does not fit is left out
// (the rest of the page's rules may still fit, as later rules are often cheaper).
//
// Table layout comes only from the page's tables, never from its own styles: a display value
// that makes any element a table part (display: table-row, table-cell, ...) is laid out as plain
// flow instead (withoutTableDisplay). litehtml builds anonymous table boxes around such a box's
// content, in time that grows with the square of what it holds (a row of 60 KB of words took
// 0.24 s, one of 250 KB 3.6 s) and multiplies with each one nested (16 nested rows around 60 KB of
// words: 27 s); and the root element made a table row or cell is left without the table its
// wrapper needs (litehtml reads through a null pointer).
#include <cstddef>
#include <string>
#include <string_view>

namespace stage {
namespace ui {
namespace web {

struct CssLimits {
    size_t maxSelectors = 2048;    // for the whole page
    double maxMatchWork = 4e7;     // elements x sum of selector costs
    double maxMatches = 2e6;       // elements x selectors: what litehtml keeps per element
    size_t maxCombinators = 12;    // per selector; a longer one is left out
    size_t ancestorDepth = 16;     // how deep elements can nest (HtmlLimits::maxDepth)
    double siblingFactor = 256.0;  // the cost of one general sibling combinator
};

struct CssBoundsReport {
    size_t selectors = 0;      // kept
    size_t droppedRules = 0;   // left out
    double work = 0.0;         // elements x sum of the kept selectors' costs
    size_t tableDisplays = 0;  // table display values laid out as flow
};

// Declarations (a rule's body, a style attribute) with every table display value replaced by
// the flow that stands in for it: table-cell and inline-table by inline-block, the columns by
// none, the rest by block; comments are left out.
// replaced (when given) is increased by the number of values replaced.
std::string withoutTableDisplay(std::string_view declarations, size_t* replaced = nullptr);

// The cost of matching one selector against one element (1 for a plain type or class selector).
double selectorCost(std::string_view selector, const CssLimits& limits = CssLimits());

class CssBounder {
public:
    // elements: how many elements the page's document has.
    CssBounder(size_t elements, const CssLimits& limits = CssLimits());
    // One style sheet of the page, the rules that still fit the page's budget. The budget is
    // shared by every sheet given to this bounder, in order.
    std::string bound(std::string_view css);
    const CssBoundsReport& report() const { return report_; }

private:
    void sheet(std::string_view css, std::string& out, int nesting);

    double elements_;
    CssLimits limits_;
    CssBoundsReport report_;
    double matches_ = 0.0;
};

}  // namespace web
}  // namespace ui
}  // namespace stage
