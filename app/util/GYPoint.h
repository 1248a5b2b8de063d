#pragma once
// An integer point in a top-left-origin frame 480 units high, with its coordinates in the
// engine's bottom-left-origin (y-up) frame.

class GYPoint {
public:
    GYPoint(int x, int y);

    int getGl_X() const;  // x
    int getGl_Y() const;  // 480 - y

    int x;
    int y;  // measured downwards from the top
};
