#pragma once

#include <memory>
#include <string>

#include "app/CFlashDlg.h"
#include "app/PortSelection.h"
#include "link/LineWatchPort.h"

class FlashDialogWindow;
class QtDialogHost;

// The dialog object with its Qt window and host, on the given clock, port and system services.
// The port is watched: the window ends the run when its line is lost. The hunt takes the port
// named on the command line (`commandLinePort`), else the one the operator chose, kept in `choice`.
class DesktopDialog {
public:
    DesktopDialog(Clock& clock, SerialPort& port, PortEnumerator& ports, SystemInfo& system,
                  PortPreferenceStore& choice, std::string commandLinePort = {});
    ~DesktopDialog();
    DesktopDialog(const DesktopDialog&) = delete;
    DesktopDialog& operator=(const DesktopDialog&) = delete;

    CFlashDlg& Dialog() { return *dlg_; }
    FlashDialogWindow& Window() { return *window_; }
    PortSelection& Ports() { return *ports_; }
    QtDialogHost& Host() { return *host_; }

    // Initialises the dialog and shows the window.
    void Start();
    // Start, then runs the window modally until the dialog ends.
    void RunModal();

private:
    LineWatchPort line_;
    std::unique_ptr<QtDialogHost> host_;
    std::unique_ptr<CFlashDlg> dlg_;
    std::unique_ptr<PortSelection> ports_;
    std::unique_ptr<FlashDialogWindow> window_;
};
