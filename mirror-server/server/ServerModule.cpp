/*
 * Implements the library's COM entry points: direct creation of two classes without the registry,
 * class-object lookup through a static table, the unload check, and registration. Registration and
 * unregistration run inside InSystemLocale and take their scope from g_perUser. Install sets that
 * flag when its command line is "user", and nothing clears it, so every later register or
 * unregister call in the process works per user. Install undoes a failed registration by
 * unregistering at the same scope.
 */
#include "ServerModule.h"

#include <atomic>

#include "Call.h"
#include "Chat.h"
#include "ChatMessage.h"
#include "Client.h"
#include "Collections.h"
#include "Command.h"
#include "Conference.h"
#include "ConferenceCollection.h"
#include "Conversation.h"
#include "Conversion.h"
#include "FileTransfer.h"
#include "Group.h"
#include "Module.h"
#include "Participant.h"
#include "Pellimor.h"
#include "PluginEvent.h"
#include "PluginMenuItem.h"
#include "ServerRegistration.h"
#include "Skype.h"
#include "User.h"

namespace server_module {
namespace {

// Set only by Install and never cleared; read by Scope and PerUserRegistration. Being atomic, it
// can be read and set from any thread without a data race.
std::atomic<bool> g_perUser{false};

// Runs the work with the thread's locale set to the system default.
template <class Work>
HRESULT InSystemLocale(Work work) {
    // The caller's locale is saved first and restored after work returns, whatever HRESULT it
    // gives, so the change lasts only for the call.
    const LCID previous = GetThreadLocale();
    SetThreadLocale(LOCALE_SYSTEM_DEFAULT);
    const HRESULT hr = work();
    SetThreadLocale(previous);
    return hr;
}

// Machine unless a per-user install has already happened in this process.
RegistrationScope Scope() { return g_perUser.load() ? RegistrationScope::User : RegistrationScope::Machine; }

template <class T>
HRESULT CreateAndQuery(REFIID iid, void** out) {
    // A failed creation returns its HRESULT before QueryInterface runs, so out is not written in
    // that case.
    winlib::ObjectPtr<T> object;
    const HRESULT hr = winlib::CreateObject<T>(object);
    if (FAILED(hr)) return hr;
    return object->QueryInterface(iid, out);
}

}  // namespace

HRESULT GetObjectWithoutRegistration(REFCLSID clsid, REFIID iid, void** out) {
    // Only these two classes are served here; every other CLSID, including the rest of ClassTable,
    // gets E_NOINTERFACE.
    if (IsEqualCLSID(clsid, CLSID_Pellimor)) return CreateAndQuery<Pellimor>(iid, out);
    if (IsEqualCLSID(clsid, CLSID_Skype)) return CreateAndQuery<Skype>(iid, out);
    return E_NOINTERFACE;
}

std::span<const winlib::ClassEntry> ClassTable() {
    // Built once, on the first call, as a function-local static, so the returned span stays valid
    // for the life of the module. It lists the same classes in the same order as kClasses in
    // ServerRegistration.cpp.
    static const winlib::ClassEntry table[] = {
        winlib::ClassEntryOf<Skype>(CLSID_Skype),
        winlib::ClassEntryOf<User>(CLSID_User),
        winlib::ClassEntryOf<UserCollection>(CLSID_UserCollection),
        winlib::ClassEntryOf<Conversion>(CLSID_Conversion),
        winlib::ClassEntryOf<Call>(CLSID_Call),
        winlib::ClassEntryOf<CallCollection>(CLSID_CallCollection),
        winlib::ClassEntryOf<Chat>(CLSID_Chat),
        winlib::ClassEntryOf<ChatCollection>(CLSID_ChatCollection),
        winlib::ClassEntryOf<Participant>(CLSID_Participant),
        winlib::ClassEntryOf<ParticipantCollection>(CLSID_ParticipantCollection),
        winlib::ClassEntryOf<ChatMessage>(CLSID_ChatMessage),
        winlib::ClassEntryOf<ChatMessageCollection>(CLSID_ChatMessageCollection),
        winlib::ClassEntryOf<Group>(CLSID_Group),
        winlib::ClassEntryOf<GroupCollection>(CLSID_GroupCollection),
        winlib::ClassEntryOf<Client>(CLSID_Client),
        winlib::ClassEntryOf<Command>(CLSID_Command),
        winlib::ClassEntryOf<PluginMenuItem>(CLSID_PluginMenuItem),
        winlib::ClassEntryOf<PluginEvent>(CLSID_PluginEvent),
        winlib::ClassEntryOf<FileTransfer>(CLSID_FileTransfer),
        winlib::ClassEntryOf<FileTransferCollection>(CLSID_FileTransferCollection),
        winlib::ClassEntryOf<Conversation>(CLSID_Conversation),
        winlib::ClassEntryOf<Pellimor>(CLSID_Pellimor),
        winlib::ClassEntryOf<SkypeCollection>(CLSID_SkypeCollection),
        winlib::ClassEntryOf<Conference>(CLSID_Conference),
        winlib::ClassEntryOf<ConferenceCollection>(CLSID_ConferenceCollection),
    };
    return table;
}

HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return winlib::GetClassObjectFromTable(ClassTable(), clsid, iid, out);
}

// S_OK tells COM the module may be unloaded; any outstanding lock keeps it loaded with S_FALSE.
HRESULT CanUnloadNow() { return winlib::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT RegisterServer() {
    return InSystemLocale([] { return RegisterServerClasses(winlib::CodeModulePath(), Scope()); });
}

HRESULT UnregisterServer() {
    return InSystemLocale([] { return UnregisterServerClasses(Scope()); });
}

HRESULT Install(BOOL install, const wchar_t* commandLine) {
    // The comparison covers five characters, the four letters plus the terminating null, and
    // ignores case. "USER" or "user" match, while "user2" or "users" differ at the fifth character
    // and leave the scope unchanged. A null command line is skipped.
    if (commandLine && _wcsnicmp(commandLine, L"user", 5) == 0) g_perUser.store(true);
    if (!install) return UnregisterServer();
    const HRESULT hr = RegisterServer();
    // Removes whatever registration wrote before it failed, at the same scope; the unregister
    // result is ignored and the original failure is returned.
    if (FAILED(hr)) UnregisterServer();
    return hr;
}

bool PerUserRegistration() { return g_perUser.load(); }

}  // namespace server_module
