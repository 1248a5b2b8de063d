#pragma once
// The web view's default style sheet: how elements look before a page's own CSS applies.

namespace stage {
namespace ui {
namespace web {

const char* masterStyleSheet();

}  // namespace web
}  // namespace ui
}  // namespace stage
