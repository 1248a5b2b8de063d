#pragma once
// Time helpers.
#include <string>

class DateUtils {
public:
    // The current time as whole seconds since the Unix epoch (the sub-second part is dropped).
    // Despite the name, the unit is seconds.
    static double getMillSecond();

    // Local calendar time of the given seconds since the epoch (truncated towards zero), as
    // "year-month-day hour:minute" without leading zeros, e.g. "1970-1-1 8:0". A value that is not
    // a representable time (NaN, infinite, out of range) gives an empty text.
    static std::string getTimeStringByMills(double seconds);
};
