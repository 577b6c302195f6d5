// A library of the tests that stands for the server's mirror: a module with a
// copy of kv_common of its own, raising the copy-failure signal as the
// mirror does.
#include "CopyFailureSignal.h"

extern "C" __declspec(dllexport) bool RaiseCopyFailure(const wchar_t* reason) {
    return copy_failure_signal::Raise(reason);
}
