#include "app/util/DateUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

// Sets TZ for the test and puts the previous value back afterwards.
class FixedZone : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TZ")) saved_ = old;
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void useZone(const char* tz) {
        setenv("TZ", tz, 1);
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

struct DateCase {
    const char* zone;  // POSIX zone strings, so that no zone database is needed
    double seconds;
    const char* text;
};

TEST_F(FixedZone, FormatsLocalTimeWithoutLeadingZeros) {
    const DateCase cases[] = {
        {"CST-8", 0, "1970-1-1 8:0"},  // eight hours east of UTC
        {"UTC0", 0, "1970-1-1 0:0"},
        {"EST5", 0, "1969-12-31 19:0"},  // west of UTC the epoch is still the day before
        {"UTC0", 59.9, "1970-1-1 0:0"},  // fractions are dropped, not rounded
        {"UTC0", 60.0, "1970-1-1 0:1"},
        {"UTC0", -0.9, "1970-1-1 0:0"},  // truncation is towards zero
        {"UTC0", -60.0, "1969-12-31 23:59"},
        {"UTC0", 1700000000.0, "2023-11-14 22:13"},
        {"CST-8", 1700000000.0, "2023-11-15 6:13"},
    };
    for (const DateCase& c : cases) {
        useZone(c.zone);
        EXPECT_EQ(DateUtils::getTimeStringByMills(c.seconds), c.text) << c.zone << " " << c.seconds;
    }
}

TEST_F(FixedZone, UnrepresentableTimesGiveEmptyText) {
    useZone("UTC0");
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
        EXPECT_EQ(DateUtils::getTimeStringByMills(bad), "") << bad;
    }
}

TEST(DateUtilsTest, GetMillSecondIsWholeSecondsOfNow) {
    const double before = static_cast<double>(std::time(nullptr));
    const double now = DateUtils::getMillSecond();
    const double after = static_cast<double>(std::time(nullptr));
    EXPECT_EQ(now, std::floor(now));
    // Seconds, not milliseconds: it lies between two readings of time().
    EXPECT_GE(now, before - 1);
    EXPECT_LE(now, after + 1);
}

}  // namespace
