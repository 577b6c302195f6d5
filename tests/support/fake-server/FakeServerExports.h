#pragma once
#include <windows.h>

// The scripting exports of the fake server library (tests-bin/fake-server/
// Relvabind.dll). Tests reach them through FakeServer (FakeServer.h), which
// loads the library by its full path, the same module the plug-in binds to.
//
// Accounts are numbered from 0 in the order they were added; account -1
// names the root object where a call takes either.
extern "C" {

// Forgets every account, failure, count and probe; the next
// DllGetClassObjectWithoutReg hands out a fresh root object.
void WINAPI FakeServer_Reset();

// Adds an account (account handle, its current user's handle, attachment
// status) and returns its number.
int WINAPI FakeServer_AddAccount(const wchar_t* handle, const wchar_t* user, long status);
// Changes an account's handle, user and status.
void WINAPI FakeServer_SetAccount(int account, const wchar_t* handle, const wchar_t* user, long status);
// The account FirstOnlineSkype answers, -1 for none (S_OK with no object).
void WINAPI FakeServer_SetFirstOnline(int account);
// What ISkype::Attach does: set the status to `status` and, when `fire` is
// set, raise AttachmentStatus(handle, status) on the calling thread.
void WINAPI FakeServer_SetAttachResult(int account, long status, BOOL fire);

// The next `times` calls of the member (-1: every call) fail with `hr`.
// Member names: "DllGetClassObjectWithoutReg", "FirstOnlineSkype",
// "CurrentUserHandle", "CurrentUser", "Handle", "AttachmentStatus",
// "Attach", "SkypeDbPath", "StartSincMessage", "StopSincMessage".
void WINAPI FakeServer_FailMember(const wchar_t* member, HRESULT hr, long times);
// How often the member was called since the reset.
long WINAPI FakeServer_Calls(const wchar_t* member);

// Called at the start of every member; a zero answer counts as a
// violation. Null removes the probe.
typedef BOOL(WINAPI* FakeServerProbe)();
void WINAPI FakeServer_SetProbe(FakeServerProbe probe);
long WINAPI FakeServer_ProbeViolations();

// Number of sinks connected to the account's _ISkypeEvents (account -1:
// the root's _ISkypeCollEvents).
long WINAPI FakeServer_SinkCount(int account);

// Raises an event: on an account, DISPID 4 AttachmentStatus(text1, a),
// 37 NewMessages(a, b) or 36 ConversationDisplayname(conversation with
// handle text1, text2); on the root (account -1), DISPID 10
// OnChangeOnlineStatus(text1, a). On the calling thread, or on a new thread
// in the multithreaded apartment that has finished when this returns.
// E_INVALIDARG for an unknown account or DISPID.
HRESULT WINAPI FakeServer_Fire(int account, long dispid, const wchar_t* text1, const wchar_t* text2, long a, long b,
                               BOOL onNewMtaThread);

}  // extern "C"
