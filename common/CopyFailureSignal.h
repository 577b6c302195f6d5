#pragma once
#include <string>

#include "UniqueHandle.h"

// Placeholder until the plug-in side lands: the mirror tells that a copy
// failed for a reason neither file's check explains.
namespace copy_failure_signal {

std::wstring Name();
UniqueHandle Open();
bool Raise(const std::wstring& reason);
std::wstring LastReason();

}  // namespace copy_failure_signal
