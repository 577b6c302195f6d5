/*
 * Test doubles for the tray and shell code. NotificationRecorder answers notification-area calls
 * in place of the shell, FakePluginObjects answers the plug-in object factory, and SettingsFolder
 * points the plug-in's settings at a temporary folder. Each installs its hook in the constructor
 * and installs an empty one in the destructor, so it must outlive the code it observes. Every read
 * and write of recorded state takes the object's mutex, since calls are recorded together with the
 * thread they arrive on.
 */
#include "ShellTesting.h"

#include "FirstTimeRun.h"
#include "IniFile.h"
#include "NotificationArea.h"

namespace shelltest {

NotificationRecorder::NotificationRecorder() {
    // Answers as the shell does. An add fails while the icon is present, and a modify fails while
    // it is absent. A delete reports whether there was anything to remove, and any other message
    // fails.
    SetNotifyIconHandler([this](DWORD message, const NOTIFYICONDATAW& data) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back({message, data, GetCurrentThreadId()});
        switch (message) {
            case NIM_ADD:
                if (m_present) return FALSE;
                m_present = true;
                return TRUE;
            case NIM_MODIFY:
                return m_present ? TRUE : FALSE;
            case NIM_DELETE: {
                const bool was = m_present;
                m_present = false;
                return was ? TRUE : FALSE;
            }
            default:
                return FALSE;
        }
    });
}

NotificationRecorder::~NotificationRecorder() { SetNotifyIconHandler({}); }

// Returns a copy taken under the lock, so the caller can inspect it while further calls are
// recorded.
std::vector<NotificationRecorder::Call> NotificationRecorder::Calls() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
}

size_t NotificationRecorder::Count() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls.size();
}

// `from` lets a test look only at calls made after an earlier Count().
std::vector<DWORD> NotificationRecorder::Messages(size_t from) const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<DWORD> out;
    for (size_t i = from; i < m_calls.size(); ++i) out.push_back(m_calls[i].message);
    return out;
}

bool NotificationRecorder::Present() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_present;
}

namespace {

// Reports its whole life to the owner by reference, so the owner must outlive every object it
// made.
class FakePluginObject : public IPluginObject {
public:
    explicit FakePluginObject(FakePluginObjects& owner) : m_owner(owner) { m_owner.Record(L"made"); }
    ~FakePluginObject() override { m_owner.Record(L"deleted"); }
    void OpenHistory(const std::vector<std::wstring>& identities) override {
        std::wstring joined;
        // Identities are joined by "|": {"a","b"} records "open:a|b", and an empty list records
        // "open:".
        for (const auto& identity : identities) joined += (joined.empty() ? L"" : L"|") + identity;
        m_owner.Record(L"open:" + joined);
    }
    void CloseHistory() override { m_owner.Record(L"close history"); }

private:
    FakePluginObjects& m_owner;
};

}  // namespace

FakePluginObjects::FakePluginObjects() {
    // A null account makes no object. whileMaking runs before the object is constructed, so
    // anything it records comes before "made".
    SetPluginObjectFactory([this](ISkype* account) -> std::unique_ptr<IPluginObject> {
        if (!account) return nullptr;
        if (whileMaking) whileMaking();
        return std::make_unique<FakePluginObject>(*this);
    });
}

FakePluginObjects::~FakePluginObjects() { SetPluginObjectFactory({}); }

void FakePluginObjects::Record(const std::wstring& what) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back({what, GetCurrentThreadId()});
    // Alive is the number of "made" events minus the number of "deleted" events.
    if (what == L"made") ++m_alive;
    if (what == L"deleted") --m_alive;
}

std::vector<FakePluginObjects::Event> FakePluginObjects::Events() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
}

std::vector<std::wstring> FakePluginObjects::What() const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::wstring> out;
    for (const auto& e : m_events) out.push_back(e.what);
    return out;
}

int FakePluginObjects::Alive() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_alive;
}

SettingsFolder::SettingsFolder() {
    // Forgets any cached settings path first, then writes a PluginSettings.ini in the new folder
    // that names that same folder as SettingsPath.
    ForgetPluginSettingsPath();
    IniFile(IniFile::PluginSettings, m_dir.Path()).WriteString(L"HistoryApplication", L"SettingsPath", m_dir.Path());
}

SettingsFolder::~SettingsFolder() { ForgetPluginSettingsPath(); }

void SettingsFolder::Set(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    IniFile(IniFile::ApplicationSettings, L"").WriteString(section, key, value);
}

void SettingsFolder::SetFirstRun(bool firstRun) {
    // A first run is set by storing an empty FirstTimeRun. The other state is left to
    // CheckFirstTimeRun(true) to write.
    if (firstRun)
        Set(L"ApplicationRun", L"FirstTimeRun", L"");
    else
        CheckFirstTimeRun(true);
}

}  // namespace shelltest
