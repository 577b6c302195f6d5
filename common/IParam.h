#pragma once

class IIniFile;

// A part of the settings that loads itself from a settings file over its
// defaults and saves itself back.
class IParam {
public:
    virtual void Load(IIniFile& file) = 0;
    virtual void Save(IIniFile& file) = 0;
    virtual ~IParam() = default;
};
