#include "app/util/Page.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Expected {
    int pageCount, pageRecordNo, next, prev, scopeStart, scopeLast;
};

struct PageCase {
    const char* name;
    int page, records, perPage, scope;  // perPage/scope 0: the two-argument constructor (4, 10)
    Expected e;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// A page size of 0 marks the two-argument constructor here, so a real size of 0 cannot go into the
// table and has its own test.
Page make(const PageCase& c) {
    return c.perPage == 0 ? Page(c.page, c.records) : Page(c.page, c.records, c.perPage, c.scope);
}

// The last page equals the page count, so with no records it is 0 while the first page is still 1.
void expectDerived(const Page& p, const Expected& e) {
    EXPECT_EQ(p.getPageCount(), e.pageCount);
    EXPECT_EQ(p.getFirst(), 1);
    EXPECT_EQ(p.getLast(), e.pageCount);
    EXPECT_EQ(p.getPageRecordNo(), e.pageRecordNo);
    EXPECT_EQ(p.getNext(), e.next);
    EXPECT_EQ(p.getPrev(), e.prev);
    EXPECT_EQ(p.getScopeStart(), e.scopeStart);
    EXPECT_EQ(p.getScopeLast(), e.scopeLast);
}

class PageCalc : public ::testing::TestWithParam<PageCase> {};

TEST_P(PageCalc, DerivesTheNavigationNumbers) {
    const PageCase& c = GetParam();
    expectDerived(make(c), c.e);
}

// 95 records at 4 a page make 24 pages, and page 12 starts at record offset 11 * 4 = 44. The
// window runs from 12 - 5 = 7 to 7 + 10 = 17; for page 23 it would end at 28, so it is cut to 24
// and its start pulled back to 24 - 10 = 14.
INSTANTIATE_TEST_SUITE_P(Cases, PageCalc,
                         ::testing::Values(PageCase{"middle_of_95", 12, 95, 0, 0, {24, 44, 13, 11, 7, 17}},
                                           PageCase{
                                               "near_end_window_pulled_back", 23, 95, 0, 0, {24, 88, 24, 22, 14, 24}},
                                           PageCase{"last_page_next_stays", 24, 95, 0, 0, {24, 92, 24, 23, 14, 24}},
                                           PageCase{"first_of_9", 1, 9, 0, 0, {3, 0, 2, 1, 1, 3}},
                                           PageCase{"third_of_9", 3, 9, 0, 0, {3, 8, 3, 2, 1, 3}},
                                           PageCase{"no_records", 1, 0, 0, 0, {0, 0, 0, 1, 1, 0}},
                                           PageCase{"exact_multiple", 2, 8, 0, 0, {2, 4, 2, 1, 1, 2}},
                                           PageCase{"explicit_sizes", 5, 100, 10, 4, {10, 40, 6, 4, 3, 7}}));

// The four-argument constructor with a page size of 0 must not divide by zero.
TEST(PageTest, ZeroPageSizeGivesNoPages) {
    const Page p(2, 10, 0, 10);
    EXPECT_EQ(p.getPageCount(), 0);
    EXPECT_EQ(p.getLast(), 0);
    EXPECT_EQ(p.getNext(), 0);
    EXPECT_EQ(p.getPageRecordNo(), 0);
}

TEST(PageTest, SettersStoreOnlyAndCalcuateRecomputes) {
    Page p(12, 95);
    p.setCurentPageNo(23);
    p.setNext(99);
    // Nothing is derived until calcuate runs.
    EXPECT_EQ(p.getScopeStart(), 7);
    // The 99 is kept although there are just 24 pages; calcuate then overwrites it with 24.
    EXPECT_EQ(p.getNext(), 99);
    p.calcuate();
    expectDerived(p, {24, 88, 24, 22, 14, 24});

    p.setRecordCount(9);
    p.setCurentPageNo(1);
    p.calcuate();
    expectDerived(p, {3, 0, 2, 1, 1, 3});
}

// Each input's setter changes what the next calcuate derives (from page 12 of 95 records, 4 a
// page, a window of 10), and calcuate writes every derived number again, whatever was set.
TEST(PageTest, EachInputSetterFeedsTheNextCalculation) {
    using Set = void (Page::*)(int);
    struct Case {
        const char* what;
        Set set;
        int value;
        Expected e;
    };
    const Case cases[] = {
        {"page", &Page::setCurentPageNo, 23, {24, 88, 24, 22, 14, 24}},
        {"page size", &Page::setPageRecordCount, 5, {19, 55, 13, 11, 7, 17}},
        {"records", &Page::setRecordCount, 40, {10, 44, 10, 11, 1, 10}},
        {"window", &Page::setScopeSize, 4, {24, 44, 13, 11, 10, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Page p(12, 95);
        (p.*c.set)(c.value);
        p.calcuate();
        expectDerived(p, c.e);
    }

    Page p(12, 95);
    for (Set set : {&Page::setPageCount, &Page::setPageRecordNo, &Page::setFirst, &Page::setLast, &Page::setNext,
                    &Page::setPrev, &Page::setScopeStart, &Page::setScopeLast})
        (p.*set)(999);
    p.calcuate();
    expectDerived(p, {24, 44, 13, 11, 7, 17});
}

}  // namespace
