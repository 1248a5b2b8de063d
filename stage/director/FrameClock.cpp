#include "stage/director/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace stage {

FrameClock::FrameClock(double firstPeriod)
    : period_(firstPeriod > 0 && std::isfinite(firstPeriod) ? firstPeriod : 1.0 / 60.0) {}

void FrameClock::restart() {
    started_ = false;
    ahead_ = 0;
}

void FrameClock::startSpan(double at, bool keepPeriod) {
    held_ = period_;
    heldWeight_ = keepPeriod && measured_ ? static_cast<double>(kSpan / 2) : 0.0;
    spanCount_ = 1;
    spanNext_ = 1 % kSpan;
    counted_ = 0;
    span_[0] = Mark{at, 0};
}

void FrameClock::learn(double now, double interval, bool stall) {
    if (stall) {
        // A stall says nothing about the display's rate: the span starts again after it.
        startSpan(now, true);
        return;
    }
    // Calls much closer together than the period (a host catching up, or calling twice) say
    // nothing of the display's rate, unless they keep coming that way.
    const bool shortInterval = measured_ && interval < kShortShare * period_;
    shortRun_ = shortInterval ? shortRun_ + 1 : 0;
    if (!shortInterval || shortRun_ >= kWindow) {
        intervals_[next_] = interval;
        next_ = (next_ + 1) % kWindow;
        count_ = std::min(count_ + 1, kWindow);
    }
    std::array<double, kWindow> sorted{};
    std::copy(intervals_.begin(), intervals_.begin() + static_cast<std::ptrdiff_t>(count_), sorted.begin());
    const auto mid = sorted.begin() + static_cast<std::ptrdiff_t>((count_ - 1) / 2);
    std::nth_element(sorted.begin(), mid, sorted.begin() + static_cast<std::ptrdiff_t>(count_));
    const double median = *mid;
    if (!measured_ || std::fabs(median - period_) > kNewCadence * period_) {
        // The first measure, or the display changed its rate: taken as it is, measured afresh.
        measured_ = true;
        period_ = median;
        startSpan(now - interval, false);
    }
    counted_ += std::max(0L, std::lround(interval / period_));
    span_[spanNext_] = Mark{now, counted_};
    spanNext_ = (spanNext_ + 1) % kSpan;
    spanCount_ = std::min(spanCount_ + 1, kSpan);
    const Mark& oldest = span_[(spanNext_ + kSpan - spanCount_) % kSpan];
    // After a stall or a pause the period measured before counts as kSpan / 2 periods of the new
    // span until it is full: a span of a few jittery intervals alone would be no measure.
    if (spanCount_ == kSpan) heldWeight_ = 0;
    const double periods = static_cast<double>(counted_ - oldest.periods);
    if (periods >= 1 && now > oldest.t) period_ = ((now - oldest.t) + heldWeight_ * held_) / (periods + heldWeight_);
}

double FrameClock::tick(double now) {
    if (!std::isfinite(now)) return period_;
    if (!started_) {
        started_ = true;
        last_ = now;
        startSpan(now, true);
        return period_;
    }
    const double interval = now - last_;
    last_ = now;
    if (!(interval > 0)) {
        // A clock that did not move (or went back): one period, owed to the display.
        ++ahead_;
        return period_;
    }
    const bool stall = interval > (kMaxStepPeriods + 0.5) * period_;
    learn(now, interval, stall);
    long periods = std::lround(interval / period_);
    if (periods > kMaxStepPeriods) {
        periods = kMaxStepPeriods;
        ahead_ = 0;
    }
    if (periods < 1) {
        ++ahead_;
        periods = 1;
    } else if (periods > 1 && ahead_ > 0) {
        const long paid = std::min<long>(ahead_, periods - 1);
        periods -= paid;
        ahead_ -= static_cast<int>(paid);
    }
    return static_cast<double>(periods) * period_;
}

}  // namespace stage
