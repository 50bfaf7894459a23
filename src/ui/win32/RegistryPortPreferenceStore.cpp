#include "ui/win32/RegistryPortPreferenceStore.h"

#include <windows.h>

#include <string>

#include "platform/win32/WideText.h"

namespace {

constexpr const wchar_t* kChosen = L"Port";
constexpr const wchar_t* kLastAnswered = L"LastAnsweredPort";

// The text value; empty when there is none (a port is named in a few characters).
std::string ReadText(const wchar_t* key, const wchar_t* name) {
    wchar_t value[256] = {};
    DWORD size = sizeof value - sizeof value[0];
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return {};
    return Utf8Text(value);
}

void WriteText(HKEY key, const wchar_t* name, const std::string& text) {
    const std::wstring wide = WideText(text);
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

PortPreference RegistryPortPreferenceStore::Load() { return {ReadText(key_, kChosen), ReadText(key_, kLastAnswered)}; }

// A preference that cannot be kept only costs the operator the choice at the next start.
void RegistryPortPreferenceStore::Save(const PortPreference& preference) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    WriteText(key, kChosen, preference.chosen);
    WriteText(key, kLastAnswered, preference.lastAnswered);
    RegCloseKey(key);
}
