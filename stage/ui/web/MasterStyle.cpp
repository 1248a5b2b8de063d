/*
 * Supplies the base CSS that is parsed once into the context the pages share, so a page's own
 * rules are applied on top of it. Elements without a rule here fall back to CSS's inline display,
 * which is why block elements, table parts and hidden ones are listed.
 */
#include "stage/ui/web/MasterStyle.h"

namespace stage {
namespace ui {
namespace web {

// Returns a pointer to a string literal, which lives for the whole run and must not be freed. The
// text is read when the first page is built.
const char* masterStyleSheet() {
    // Everything up to the closing delimiter reaches the CSS parser, so notes inside must be CSS
    // comments. Longer selectors win by specificity: a list three deep matches both "ul ul" and
    // "ul ul ul" and gets squares. Heading margins are in the heading's own em: with a 16px
    // parent, h1 is 32px and its margins 0.67 * 32 = 21.44px.
    return R"css(
html { display: block; position: relative; background-color: #ffffff; }
head, style, script, title, meta, link, base, template, noscript { display: none; }
body { display: block; margin: 8px; line-height: normal; }

address, article, aside, blockquote, center, details, dialog, dd, div, dl, dt, fieldset,
figcaption, figure, footer, form, header, hgroup, main, nav, ol, p, pre, section, summary, ul,
h1, h2, h3, h4, h5, h6, legend, menu, dir { display: block; }

p, dl, blockquote, figure, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
center { text-align: center; }
address { font-style: italic; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }

h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }

ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ol ul ul, ul ol ul { list-style-type: square; }
ul ul, ul ol, ol ol, ol ul { margin-top: 0; margin-bottom: 0; }
li { display: list-item; }

table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { font-weight: bold; text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }

b, strong { font-weight: bold; }
i, em, cite, var, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
mark { background-color: #ffff00; color: #000000; }
a:link, a[href] { color: #1a5fd0; text-decoration: underline; }

img { display: inline-block; }
hr { display: block; height: 0; margin-top: 0.5em; margin-bottom: 0.5em; border-top: 1px solid #9a9a9a; }
)css";
}

}  // namespace web
}  // namespace ui
}  // namespace stage
