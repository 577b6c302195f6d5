#pragma once
#include <windows.h>

// Declares a member that has no work in this server: it answers E_NOTIMPL
// and touches none of its arguments.
#define KV_NOT_IMPLEMENTED(member, ...) \
    STDMETHODIMP member(__VA_ARGS__) override { return E_NOTIMPL; }
