#pragma once
// The time a frame stands for, on a host that runs one frame at every refresh of its display (a
// phone's GL surface view calls it once per refresh; a window presenting in step with vsync).
//
// The calls come at the display's cadence, give or take the scheduling of the thread that makes
// them. The clock learns the refresh period from the calls: each interval is a whole number of
// periods, and the period is the time over the last kSpan calls divided by the periods they
// counted (so the jitter of one call is spread over many periods). The median of the last few
// intervals tells a new cadence (the display changed its rate, or the first calls), which is taken
// at once. Each frame steps by a whole number of periods: a call a millisecond early or late still advances by one even
// period, a refresh that was missed by two. A call that comes so early that it would count as no
// period counts as one, and the next longer gap pays it back, so the frames' time keeps up with
// the display's without running ahead. A stall longer than kMaxStepPeriods periods steps by that
// many; the rest of it is dropped.
//
// Plain arithmetic on the times it is given: a test drives it with a virtual clock.
#include <array>
#include <cstddef>

namespace stage {

class FrameClock {
public:
    // The longest step, in periods: a longer stall is dropped beyond it.
    static constexpr int kMaxStepPeriods = 4;
    // How many of the last intervals the cadence is the median of.
    static constexpr size_t kWindow = 9;
    // How many of the last calls the period is measured over.
    static constexpr size_t kSpan = 64;
    // A median this far (as a share of the period) from the period is a new cadence, taken at once.
    static constexpr double kNewCadence = 0.25;
    // Intervals shorter than this share of the period tell the cadence only once kWindow of them
    // came in a row.
    static constexpr double kShortShare = 0.4;

    // firstPeriod: the period assumed until the calls show one (the step of the first frame);
    // a value that is not a positive number is 1 / 60 s.
    explicit FrameClock(double firstPeriod = 1.0 / 60.0);

    // A frame is run now (seconds of a monotonic clock): the time it stands for. The first call
    // (and the first after restart) is one period.
    double tick(double now);
    // The next tick is a first one again (after a pause: the time spent away is not run). The
    // period learnt so far is kept.
    void restart();

    // The refresh period as learnt so far (seconds).
    double period() const { return period_; }

private:
    // Learns from the interval that ended at `now`; a stall restarts the span.
    void learn(double now, double interval, bool stall);
    // keepPeriod: after a break (a stall, a pause), the period measured so far goes on counting.
    void startSpan(double at, bool keepPeriod);

    double period_;
    double last_ = 0;
    bool started_ = false;
    bool measured_ = false;  // an interval was seen: the period is the display's, not the first guess
    int ahead_ = 0;          // periods run beyond the display's (early calls counted as one)
    std::array<double, kWindow> intervals_{};
    size_t count_ = 0;     // intervals kept (up to kWindow)
    size_t shortRun_ = 0;  // short intervals in a row
    size_t next_ = 0;      // where the next interval goes
    // The span: the times of the last calls and the periods counted up to each.
    struct Mark {
        double t;
        long periods;
    };
    std::array<Mark, kSpan> span_{};
    size_t spanCount_ = 0;
    size_t spanNext_ = 0;
    long counted_ = 0;
    double held_ = 0;        // the period when the span started
    double heldWeight_ = 0;  // how many periods of the span it counts for
};

}  // namespace stage
