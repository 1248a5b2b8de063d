#pragma once
// The mouse wheel: the topmost widget under the pointer that scrolls (a list, a web page) moves
// as a drag of the same distance would move it.
#include "stage/base/Types.h"

namespace stage {

class Node;

namespace ui {

// `scenePoint`: the pointer in scene coordinates; `drag`: the drag the wheel stands for, in scene
// units (up shows what lies further down). False when nothing under the point scrolled.
bool scrollWheelAt(Node* root, const Vec2& scenePoint, const Vec2& drag);

}  // namespace ui
}  // namespace stage
