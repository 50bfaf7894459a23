#include "platform/win32/Win32SystemInfo.h"

#include <windows.h>

// The name in the system's ANSI code page, as the programming history has always carried it:
// the window's manifest makes its own ANSI code page UTF-8, which would change the bytes of a
// name beyond ASCII (and could cut a letter at the history's eighth byte).
bool Win32SystemInfo::UserName(std::string& out) {
    wchar_t name[257];
    DWORD size = sizeof name / sizeof name[0];
    if (!GetUserNameW(name, &size) || size == 0) return false;
    DWORD codePage = 0;
    if (!GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(wchar_t)))
        codePage = CP_ACP;
    const int length = static_cast<int>(size - 1);  // the size counts the terminating zero
    out.clear();
    if (length == 0) return true;
    const int bytes = WideCharToMultiByte(codePage, 0, name, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    out.assign(static_cast<size_t>(bytes), '\0');
    return WideCharToMultiByte(codePage, 0, name, length, out.data(), bytes, nullptr, nullptr) == bytes;
}
