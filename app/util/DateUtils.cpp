#include "app/util/DateUtils.h"

#include <sys/time.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

double DateUtils::getMillSecond() {
    struct timeval now {};
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec);
}

std::string DateUtils::getTimeStringByMills(double seconds) {
    // Reject what cannot become a time_t before converting: the conversion itself would be
    // undefined for NaN, infinities and values beyond the type's range.
    constexpr double kLimit = 9.0e18;  // below the 64-bit time_t limits, far beyond any calendar use
    if (!std::isfinite(seconds) || std::fabs(seconds) >= kLimit ||
        (std::numeric_limits<time_t>::digits < 63 &&
         (seconds >= static_cast<double>(std::numeric_limits<time_t>::max()) ||
          seconds <= static_cast<double>(std::numeric_limits<time_t>::min())))) {
        return std::string();
    }
    const time_t whole = static_cast<time_t>(seconds);  // truncates towards zero
    struct tm local {};
    if (localtime_r(&whole, &local) == nullptr) {
        return std::string();
    }
    char buffer[100];
    std::snprintf(buffer, sizeof buffer, "%d-%d-%d %d:%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return std::string(buffer);
}
