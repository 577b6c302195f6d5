#pragma once
#include "Message.h"

// Control messages that a parent receives on behalf of a child control
// (commands, notifications, owner drawing, scrolling, colours): which child
// raised one, sending it back to that child, and passing it to the parent.
namespace winui {

// The child control that raised the message, or null for anything else.
HWND ControlOfMessage(const Message& message);
// Sends message + REFLECTED_BASE to that control when it is one of our
// windows; answers whether it did (the control's answer is then the result).
bool ReflectToControl(Message& message);
// Sends WM_COMMAND and WM_NOTIFY on to the window's parent.
bool ForwardToParent(Message& message);

}  // namespace winui
