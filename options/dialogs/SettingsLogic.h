#pragma once
#include <windows.h>

#include <string>

#include "CheckBoxFlag.h"
#include "IParam.h"

// [Update] CheckUpdates, on by default.
class CheckUpdatesLogic : public CheckBoxFlag {
public:
    CheckUpdatesLogic();
    bool IsCheckUpdates() const { return IsSet(); }
};

// [DB] Path: where the history database is, by default the current database.
class DBPathLogic : public IParam {
public:
    void Load(IIniFile& file) override;
    // Writes the location's folder (a trailing file name cut).
    void Save(IIniFile& file) override;

    const std::wstring& Location() const { return m_location; }
    void SetLocation(std::wstring location) { m_location = std::move(location); }

private:
    std::wstring m_location;
};
