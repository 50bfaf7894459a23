// The Windows window's "Port..." entry in its system menu: the dialog lists the ports with what the
// system knows of each, and the one chosen is kept and alone hunted on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ActivationWatch.h"
#include "FakeSerialPort.h"
#include "app/CFlashDlg.h"
#include "app/PortSelection.h"
#include "link/LineWatchPort.h"
#include "link/ProgramWideLinkState.h"
#include "platform/PortEnumerator.h"
#include "platform/win32/Win32Clock.h"
#include "platform/win32/Win32SystemInfo.h"
#include "ui/win32/MainDialogWindow.h"
#include "ui/win32/Win32DialogHost.h"
#include "ui/win32/resource.h"

namespace {

// Two ports whose descriptions end in their own name in parentheses. The list below shows that
// suffix dropped, so "USB-SERIAL CH340 (COM6)" is shown as "COM6 (USB-SERIAL CH340)".
struct TwoComPorts : PortEnumerator {
    std::vector<int32_t> UsablePorts() override { return {5, 6}; }
    std::string PortName(int32_t number) const override { return "COM" + std::to_string(number); }
    std::string PortDescription(int32_t number) const override {
        return number == 6 ? "USB-SERIAL CH340 (COM6)" : "Communications Port (COM5)";
    }
};

// Keeps whatever was saved in memory so the test can read the choice back after the run.
struct KeptChoice : PortPreferenceStore {
    PortPreference kept;
    PortPreference Load() override { return kept; }
    void Save(const PortPreference& preference) override { kept = preference; }
};

TEST(PortDialog, TheSystemMenuEntryListsThePortsAndTheChoiceIsKeptAndAloneHunted) {
    ResetProgramWideLinkState();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    Win32DialogHost host(instance);
    Win32Clock clock;
    FakeSerialPort device;
    device.SetOpenablePorts({});
    LineWatchPort port(device);
    TwoComPorts ports;
    Win32SystemInfo system;
    const auto dlg = std::make_unique<CFlashDlg>(PlatformServices{host, clock, port, ports, system});
    KeptChoice choice;
    PortSelection selection(*dlg, choice);
    MainDialogWindow window(*dlg, host, port, selection, instance);

    ActivationWatch activated;
    ASSERT_TRUE(activated.Hooked());

    char menuEntry[64] = {};
    std::string caption;
    std::vector<std::string> lines;
    // Plays the operator from another thread while RunModal runs the dialogs on this one, where
    // the activation hook is installed.
    std::thread operatorThread([&] {
        const HWND dialog = activated.Wait(0);
        if (!dialog) return;
        GetMenuStringA(GetSystemMenu(dialog, FALSE), kPortCommandId, menuEntry, sizeof menuEntry, MF_BYCOMMAND);
        // Posted, not sent: the command opens a modal dialog, and a send would block this thread
        // until that dialog closed, before it could wait for it.
        PostMessageW(dialog, WM_SYSCOMMAND, kPortCommandId, 0);
        if (const HWND portDialog = activated.Wait(1)) {
            char text[256] = {};
            GetWindowTextA(portDialog, text, sizeof text);
            caption = text;
            const LRESULT count = SendDlgItemMessageA(portDialog, IDC_PORT_LIST, LB_GETCOUNT, 0, 0);
            for (LRESULT i = 0; i < count && i < 10; ++i) {
                char line[256] = {};
                // LB_GETTEXT takes no buffer size, so the length is checked first; a longer line
                // is recorded as empty.
                if (SendDlgItemMessageA(portDialog, IDC_PORT_LIST, LB_GETTEXTLEN, i, 0) < LRESULT{sizeof line})
                    SendDlgItemMessageA(portDialog, IDC_PORT_LIST, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line));
                lines.emplace_back(line);
            }
            // Index 2 is COM6, because index 0 is the search over all ports.
            SendDlgItemMessageA(portDialog, IDC_PORT_LIST, LB_SETCURSEL, 2, 0);
            // Sent, so OK has been handled before the main window is asked to close.
            SendMessageW(portDialog, WM_COMMAND, IDOK, 0);
        }
        // Posted even when the port dialog never came, so RunModal returns and the join cannot
        // hang.
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    window.RunModal();
    operatorThread.join();

    EXPECT_STREQ(menuEntry, "&Port...");
    EXPECT_EQ(caption, "Port");
    EXPECT_EQ(lines, (std::vector<std::string>{"All ports (search)", "COM5 (Communications Port)",
                                               "COM6 (USB-SERIAL CH340)"}));
    EXPECT_EQ(choice.kept.chosen, "COM6");
    // Only the first portCount entries count, and the hunt list holds the chosen port alone.
    EXPECT_EQ(std::vector<int32_t>(dlg->PortList.begin(), dlg->PortList.begin() + dlg->portCount),
              std::vector<int32_t>{6});
}

}  // namespace
