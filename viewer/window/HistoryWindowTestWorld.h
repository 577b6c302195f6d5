#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "AllowHistoryFlags.h"
#include "CacheNames.h"
#include "FakeMessenger.h"
#include "HistoryCache.h"
#include "HistoryWindowThread.h"
#include "MemoryIniFile.h"
#include "SkypeInfo.h"
#include "StoreTestSupport.h"

// What the history window's tests open it on: the populated history, an
// account "me", its name cache, permissions and message cache, and one
// settings file in memory that every opened settings object reaches (under a
// lock, as the window's thread may read it).
struct HistoryWindowTestWorld {
    HistoryWindowTestWorld() {
        statementstest::UseWindowsTimeZone();
        names.LoadNames();
        ini.WriteString(L"RemoveMessage", L"Show", L"0");
        start.ownIdentity = L"me";
        start.names = &names;
        start.flags = &flags;
        start.cache = &cache;
    }

    // A fresh settings object over the shared file.
    std::unique_ptr<IIniFile> Settings() { return std::make_unique<SharedIni>(*this); }

    statementstest::OpenedHistory history;
    fakemessenger::Ptr<fakemessenger::FakeSkype> skype = fakemessenger::MakeSkype(L"me");
    SkypeInfo names{skype.Get()};
    AllowHistoryFlags flags{names};
    SkypeInfoNames cacheNames{names};
    HistoryCache cache{cacheNames};
    std::mutex iniLock;
    testsupport::MemoryIniFile ini;
    HistoryWindowStart start;

private:
    class SharedIni : public IIniFile {
    public:
        explicit SharedIni(HistoryWindowTestWorld& world) : m_world(world) {}
        std::wstring GetString(const std::wstring& s, const std::wstring& k, const std::wstring& d) override {
            std::lock_guard<std::mutex> guard(m_world.iniLock);
            return m_world.ini.GetString(s, k, d);
        }
        int WriteString(const std::wstring& s, const std::wstring& k, const std::wstring& v) override {
            std::lock_guard<std::mutex> guard(m_world.iniLock);
            return m_world.ini.WriteString(s, k, v);
        }
        int DeleteSection(const std::wstring& s) override {
            std::lock_guard<std::mutex> guard(m_world.iniLock);
            return m_world.ini.DeleteSection(s);
        }

    private:
        HistoryWindowTestWorld& m_world;
    };
};
