/*
 * Builds the dialog object, its port selection and its Qt window over one host and the watched
 * line, then runs them. The dialog is initialised and the port hunt started before the window
 * shows or runs modally.
 */
#include "ui/qt/DesktopDialog.h"

#include "ui/qt/FlashDialogWindow.h"
#include "ui/qt/QtDialogHost.h"

DesktopDialog::DesktopDialog(Clock& clock, SerialPort& port, PortEnumerator& ports, SystemInfo& system,
                             PortPreferenceStore& choice, std::string commandLinePort)
    : line_(port), host_(std::make_unique<QtDialogHost>()) {
    // The dialog object reaches the port only through line_, so the window's later Loss() checks
    // see what this dialog did on the line.
    dlg_ = std::make_unique<CFlashDlg>(PlatformServices{*host_, clock, line_, ports, system});
    ports_ = std::make_unique<PortSelection>(*dlg_, choice, std::move(commandLinePort));
    window_ = std::make_unique<FlashDialogWindow>(*dlg_, line_, *ports_);
    // Attached last, once both the window and the dialog object it joins exist.
    host_->Attach(*window_, *dlg_);
}

// The dialog object goes first: its receive thread is joined through the window's calls.
DesktopDialog::~DesktopDialog() {
    dlg_->busyIndicator.AttachView(nullptr);
    dlg_.reset();
    window_.reset();
}

void DesktopDialog::Start() {
    // Must come before StartPortChoice, which adds the menu entry and starts the hunt.
    dlg_->OnInitDialog();
    window_->StartPortChoice();
    window_->show();
}

void DesktopDialog::RunModal() {
    dlg_->OnInitDialog();
    window_->StartPortChoice();
    window_->exec();
}
