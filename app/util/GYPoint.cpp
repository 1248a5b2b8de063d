#include "app/util/GYPoint.h"

#include <algorithm>
#include <climits>

GYPoint::GYPoint(int x_, int y_) : x(x_), y(y_) {}

int GYPoint::getGl_X() const { return x; }

int GYPoint::getGl_Y() const {
    // Computed wide so that an extreme y saturates instead of overflowing.
    const long long flipped = 480LL - y;
    return static_cast<int>(std::clamp<long long>(flipped, INT_MIN, INT_MAX));
}
