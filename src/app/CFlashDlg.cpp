/*
 * Sets the dialog up when its window opens: the port list, the menu entry and title, the model
 * names on the three generation radio buttons, the busy indicator's look, the starting stage, and
 * the session data. ResetSession runs last, after the request table copy and saved marks exist.
 */
#include "app/CFlashDlg.h"

#include <cstdio>
#include <cstring>

#include "app/ControlIds.h"
#include "app/Texts.h"
#include "platform/DialogHost.h"
#include "platform/PortEnumerator.h"

CFlashDlg::CFlashDlg(PlatformServices services) : platform(services) {}

// The receive thread works on this object: it must have ended before the object goes (the
// dialog also ends by Escape, which skips the close steps).
CFlashDlg::~CFlashDlg() { ClosePort(); }

bool CFlashDlg::OnInitDialog() {
    DialogHost& host = platform.host;
    EnumeratePorts();
    host.AddSystemMenuEntry(kAboutCommandId, Text::AboutMenuEntry);
    host.SetWindowTitle(Text::WindowTitle);

    struct RadioLabel {
        int controlId;
        const char* format;
        const char* model;
    };
    // Each label's format text takes the model name through snprintf; a label longer than 127
    // characters is cut short.
    for (const RadioLabel& r : {RadioLabel{ControlId::RadioGen1_2M, Text::RadioGen1_2MFormat, "K410"},
                                RadioLabel{ControlId::RadioGen1_3M, Text::RadioGen1_3MFormat, "K411"},
                                RadioLabel{ControlId::RadioGen2, Text::RadioGen2Format, "K412"}}) {
        char label[128];
        std::snprintf(label, sizeof label, r.format, r.model);
        host.SetItemText(r.controlId, label);
    }

    ConfigureProgress();
    SetSessionStage(Stage::Identification, "the window opens");
    InitSessionData();
    ResetSession();
    return true;
}

void CFlashDlg::EnumeratePorts() { SetPortList(platform.ports.UsablePorts()); }

void CFlashDlg::SetPortList(const std::vector<int32_t>& ports) {
    portCount = 0;
    // At most 255 ports are ever listed (COM1..COM255).
    for (int32_t number : ports) {
        // Extra ports are dropped without notice: 300 usable ports leave the first 255 listed and
        // portCount at 255, though PortList holds 260.
        if (portCount == 255) break;
        PortList[static_cast<size_t>(portCount++)] = number;
    }
}

void CFlashDlg::ConfigureProgress() {
    busyIndicator.SetBlockCount(10);
    busyIndicator.SetSpacing(2);
    busyIndicator.SetMotion(CTqBusyProgressCtrl::Bounce);
    busyIndicator.SetBlockColour({160, 190, 220});
    busyIndicator.SetBlockOutlineColour({40, 70, 110});
    busyIndicator.SetActiveColour({190, 220, 255});
    busyIndicator.SetActiveOutlineColour({40, 70, 110});
}

void CFlashDlg::InitSessionData() {
    // The dialog works on its own copy of the fixed table; SendRequest later fills the variable
    // bytes in this copy.
    requestTable = RequestTable;
    savedMarks.fill(0);
}
