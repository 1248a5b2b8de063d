/*
 * Checks str2int against texts with leading blanks, signs, trailing characters and numbers beyond
 * the int range, and checks that int2str and changeIntToString write the same text. The two
 * directions meet in a round trip, where a written value must read back unchanged.
 */
#include "app/util/StringUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct ReadCase {
    const char* text;
    int expected;
};

class Str2IntTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Str2IntTest, ReadsTheLeadingInteger) {
    EXPECT_EQ(str2int(GetParam().text), GetParam().expected) << "text: \"" << GetParam().text << "\"";
}

// Text without a leading number gives 0, so a caller cannot tell "x1" from a real zero. Values out
// of range stop at the nearest limit: 2147483648 gives INT_MAX.
INSTANTIATE_TEST_SUITE_P(Texts, Str2IntTest,
                         ::testing::Values(ReadCase{"0042", 42}, ReadCase{"+5", 5}, ReadCase{"3.9", 3},
                                           ReadCase{"x1", 0}, ReadCase{"12abc", 12}, ReadCase{" -7", -7},
                                           ReadCase{"\t\n 19", 19}, ReadCase{"", 0}, ReadCase{"  ", 0},
                                           ReadCase{"-", 0}, ReadCase{"- 3", 0}, ReadCase{"2147483647", INT_MAX},
                                           ReadCase{"-2147483648", INT_MIN}, ReadCase{"2147483648", INT_MAX},
                                           ReadCase{"99999999999999999999", INT_MAX}, ReadCase{"-2147483649", INT_MIN},
                                           ReadCase{"1,234", 1}));

struct WriteCase {
    int value;
    const char* text;
};

class IntTextTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IntTextTest, BothWritersGiveThePlainDecimalTextAndItReadsBack) {
    const WriteCase& c = GetParam();
    EXPECT_EQ(int2str(c.value), c.text);
    EXPECT_EQ(changeIntToString(c.value), c.text);
    EXPECT_EQ(str2int(int2str(c.value)), c.value);
}

// INT_MIN is in the list because its negation does not fit in an int, so a writer that flips the
// sign first would overflow.
INSTANTIATE_TEST_SUITE_P(Values, IntTextTest,
                         ::testing::Values(WriteCase{0, "0"}, WriteCase{-15, "-15"}, WriteCase{7, "7"},
                                           WriteCase{1000000, "1000000"}, WriteCase{INT_MAX, "2147483647"},
                                           WriteCase{INT_MIN, "-2147483648"}));

// One sign and ten digits.
TEST(IntTextTest, SmallestIntHasElevenCharacters) {
    EXPECT_EQ(int2str(INT_MIN).size(), 11u);
    EXPECT_EQ(changeIntToString(INT_MIN).size(), 11u);
}

}  // namespace
