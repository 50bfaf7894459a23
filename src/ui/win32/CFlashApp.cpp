#include "ui/win32/CFlashApp.h"

#include <cstdlib>
#include <optional>

#include "app/CFlashDlg.h"
#include "app/PortSelection.h"
#include "app/Texts.h"
#include "app/WindowCommandLine.h"
#include "journal/InterruptedRuns.h"
#include "journal/Journal.h"
#include "link/LineWatchPort.h"
#include "link/PortChoice.h"
#include "platform/FolderStorage.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32PortEnumerator.h"
#include "platform/win32/Win32SerialPort.h"
#include "platform/win32/Win32SystemInfo.h"
#include "ui/win32/MainDialogWindow.h"
#include "ui/win32/RegistryPortPreferenceStore.h"
#include "ui/win32/Win32DialogHost.h"

namespace {

// The installer puts the console program beside this one and not on the PATH.
std::string ConsoleProgramBesideThis() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return Text::ConsoleProgram;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    path.resize(path.find_last_of(L"\\/") + 1);
    return Utf8Text(path + L"flash-updater-cli.exe");
}

// The COM port named on the command line as the hunt and the dialog name it ("COM6"); empty
// when none is named.
std::optional<std::string> CommandLinePort(const std::string& named, std::string& error) {
    if (named.empty()) return std::string();
    const std::optional<std::vector<int32_t>> number = ComPortNumbers({named}, error);
    if (!number) return std::nullopt;
    return "COM" + std::to_string(number->front());
}

}  // namespace

bool CFlashApp::InitInstance() {
    const WindowCommandLine line = ParseWindowCommandLine(arguments_);
    // FLASH_UPDATER_PORTS names the COM ports to try, as on the command line of the console program.
    const PortChoice choice = ChoosePorts({}, std::getenv("FLASH_UPDATER_PORTS"));
    std::string error = line.error.empty() ? choice.error : line.error;
    const std::optional<std::vector<int32_t>> named =
        error.empty() ? ComPortNumbers(choice.names, error) : std::nullopt;
    const std::optional<std::string> commandLinePort = named ? CommandLinePort(line.port, error) : std::nullopt;
    if (!commandLinePort) {
        MessageBoxA(nullptr, error.c_str(), Text::ApplicationName, MB_OK | MB_ICONERROR);
        return false;
    }
    static Win32DialogHost host(instance_);
    static Win32Clock clock;
    static Win32SerialPort device;
    static LineWatchPort port(device);
    static Win32PortEnumerator ports(*named);
    static Win32SystemInfo system;
    static FolderStorage storage(FolderStorage::DefaultFolder());
    static Journal journal(storage);
    // Static: the dialog's buffers are far too large for the stack.
    static CFlashDlg dlg({host, clock, port, ports, system});
    // Where no state folder can be named the run says so before it erases, and asks.
    dlg.journalSettings.journal = &journal;
    dlg.consoleProgram = ConsoleProgramBesideThis();
    static RegistryPortPreferenceStore portChoice;
    static PortSelection portSelection(dlg, portChoice, *commandLinePort);
    MainDialogWindow window(dlg, host, port, portSelection, instance_);
    window.SetInterruptedRunKnown(AnyRunInterruptedWhileProgramming(journal));
    window.RunModal();
    return false;
}
