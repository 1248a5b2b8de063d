#pragma once
#include "stage/base/Ref.h"
#include "stage/base/Types.h"

namespace stage {

// One finger. Positions are kept in view coordinates (window pixels, origin top left, y down);
// getLocation() converts to scene coordinates (origin bottom left, y up) with the height of the
// view the finger touched, which the dispatcher passes in.
class Touch : public Ref {
public:
    Touch(int id, const Vec2& viewPoint, float viewHeight)
        : id_(id), viewHeight_(viewHeight), startView_(viewPoint), view_(viewPoint), prevView_(viewPoint) {}
    int getId() const { return id_; }
    Vec2 getLocationInView() const { return view_; }
    Vec2 getPreviousLocationInView() const { return prevView_; }
    Vec2 getStartLocationInView() const { return startView_; }
    Vec2 getLocation() const { return toScene(view_); }
    Vec2 getPreviousLocation() const { return toScene(prevView_); }
    Vec2 getStartLocation() const { return toScene(startView_); }
    void moveTo(const Vec2& viewPoint) {
        prevView_ = view_;
        view_ = viewPoint;
    }

private:
    Vec2 toScene(const Vec2& viewPoint) const { return {viewPoint.x, viewHeight_ - viewPoint.y}; }
    int id_;
    float viewHeight_;
    Vec2 startView_, view_, prevView_;
};

// Key codes the engine reports. The Android back key and Escape are the same code.
enum class KeyCode : int {
    NONE = 0,
    BACK = 6,
    ESCAPE = 6,
    BACKSPACE = 7,
    ENTER = 35,
    SPACE = 59,
    A = 124,
};

class Event {
public:
    enum class Type { TOUCH, KEYBOARD };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

}  // namespace stage
