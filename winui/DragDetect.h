#pragma once
#include <windows.h>

#include <functional>

// Whether the user starts dragging from a point (the system's DragDetect,
// which waits for real mouse input). Tests install an answer instead.
namespace winui {

// `point` in screen coordinates.
bool DetectDrag(HWND window, POINT point);

// An empty handler restores the real call.
using DragDetectHandler = std::function<bool(HWND window, POINT point)>;
void SetDragDetectHandler(DragDetectHandler handler);

}  // namespace winui
