#include "app/util/Page.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

int clampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

}  // namespace

Page::Page(int curentPageNo, int recordCount) : Page(curentPageNo, recordCount, 4, 10) {}

Page::Page(int curentPageNo, int recordCount, int pageRecordCount, int scopeSize)
    : curentPageNo_(curentPageNo), pageRecordCount_(pageRecordCount), recordCount_(recordCount), scopeSize_(scopeSize) {
    calcuate();
}

void Page::calcuate() {
    // Everything is worked out in 64 bits and stored saturated, so that extreme inputs give
    // extreme numbers rather than overflow.
    const long long p = curentPageNo_;
    const long long n = pageRecordCount_;
    const long long s = scopeSize_;

    // A page size below 1 has no meaningful page count; treat the list as having no pages
    // rather than dividing by zero.
    long long pageCount = 0;
    if (n >= 1) {
        pageCount = static_cast<long long>(std::ceil(static_cast<double>(recordCount_) / static_cast<double>(n)));
    }
    pageCount_ = clampToInt(pageCount);
    first_ = 1;
    last_ = pageCount_;

    pageRecordNo_ = clampToInt(n * (p - 1));

    next_ = (p + 1 < pageCount_) ? clampToInt(p + 1) : pageCount_;
    prev_ = (p - 1 > 1) ? clampToInt(p - 1) : 1;

    long long scopeStart = (p - s / 2 < 2) ? 1 : p - s / 2;
    long long scopeLast = (scopeStart + s < pageCount_) ? scopeStart + s : pageCount_;
    // Near the end the window is pulled back so that it keeps its full width.
    if (scopeLast - scopeStart < s) {
        scopeStart = (scopeLast - s < 2) ? 1 : scopeLast - s;
    }
    scopeStart_ = clampToInt(scopeStart);
    scopeLast_ = clampToInt(scopeLast);
}
