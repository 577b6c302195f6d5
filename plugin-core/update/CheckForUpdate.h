#pragma once
#include <optional>
#include <string>

#include "Download.h"
#include "IIniFile.h"

// The version text between the first "<Update_Version>" and the first
// "</Update_Version>" of the update information; when that closing tag
// begins before the opening tag ends, the rest after the opening tag.
// Nothing when either tag is missing.
std::optional<std::string> ExtractUpdateVersion(const std::string& text);

// The address of the update information: "UpdateInfoUrl" of section
// "Update", else the product's own address.
std::wstring UpdateInfoAddress(IIniFile& settings);

// Downloads the update information from `address` and answers whether it
// publishes a version newer than this library's own (ProductVersion.h);
// `remote` then holds that version text, digits and dots only. A failed or
// stopped download, missing tags or anything but a version text between
// them count as no newer version.
bool CheckForUpdate(std::wstring& remote, const std::wstring& address, const DownloadStop& stop = {});

// The same with the address from the settings.
bool CheckForUpdate(std::wstring& remote, IIniFile& settings);
