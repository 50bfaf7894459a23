#include <windows.h>

#include <shellapi.h>
#include <string>
#include <vector>

#include "platform/win32/WideText.h"
#include "ui/win32/CFlashApp.h"

namespace {

// The arguments after the program's name, taken from the UTF-16 command line as UTF-8.
std::vector<std::string> ProgramArguments() {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; words != nullptr && i < count; ++i) arguments.push_back(Utf8Text(words[i]));
    LocalFree(words);
    return arguments;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    CFlashApp app(instance, ProgramArguments());
    app.InitInstance();
    return 0;
}
