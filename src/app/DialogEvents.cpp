/*
 * Handles the dialog's events: it routes the two timers to their ticks, starts base programming
 * when the operator proceeds from the identification stage, records the firmware image picked by
 * radio button, opens the About box from the system menu and stops the link on close. Proceed is
 * enabled only by a radio choice and is disabled again at each press.
 */
#include <cstring>
#include <string>

#include "app/CFlashDlg.h"
#include "app/ControlIds.h"
#include "app/Texts.h"
#include "link/RequestTable.h"
#include "platform/DialogHost.h"

// Both ids are tested on their own, so an id that matches neither is ignored.
void CFlashDlg::OnTimer(int timerId) {
    if (timerId == TimerId::Scheduler) SchedulerTick();
    if (timerId == TimerId::Connection) ConnectionTick();
}

void CFlashDlg::OnProceed() {
    DialogHost& host = platform.host;
    host.EnableItem(ControlId::Proceed, false);
    // Only the identification stage starts programming; from any other stage the press just clears
    // the status text, and Proceed stays disabled.
    if (sessionStage != Stage::Identification) {
        SetStatusText("");
        return;
    }
    SRecordText.fill(0);
    // Each failure in turn returns with Proceed disabled and the stage unchanged; the stage moves
    // on only once the image is loaded and the journal is begun.
    if (!LoadFirmwareImage(imageIndex)) return;  // the loader has told the operator why
    PlanOwnHistoryEntry();
    if (!BeginJournal()) return;  // likewise
    SetSessionStage(Stage::BaseProgramming, "Proceed");
    historyEntryAdded = 0;
    for (int id : {ControlId::RadioGen1_2M, ControlId::RadioGen1_3M, ControlId::RadioGen2}) host.ShowItem(id, false);
    host.ShowItem(ControlId::BusyIndicator, true);
    ShowEcuFields(false);
    MakePending(Row::SeedLevel7);
}

void CFlashDlg::OnRadioButton(int controlId) {
    struct Choice {
        int controlId;
        int32_t image;
        const char* model;
    };
    for (const Choice& c : {Choice{ControlId::RadioGen1_2M, 1, "K410"}, Choice{ControlId::RadioGen1_3M, 2, "K411"},
                            Choice{ControlId::RadioGen2, 3, "K412"}}) {
        // For example, RadioGen1_3M sets imageIndex to 2 and shows the preload text ending in
        // "K411".
        if (c.controlId != controlId) continue;
        imageIndex = c.image;
        SetStatusText(std::string(Text::PreloadedWith) + c.model);
        platform.host.EnableItem(ControlId::Proceed, true);
    }
}

void CFlashDlg::OnSysCommand(int commandId) {
    // The low four bits are masked off, so every command id from kAboutCommandId to
    // kAboutCommandId + 15 opens the About box.
    if ((commandId & ~0xF) == kAboutCommandId) platform.host.RunAboutBox(Text::WindowTitle);
}

void CFlashDlg::OnClose() { StopLink(); }
