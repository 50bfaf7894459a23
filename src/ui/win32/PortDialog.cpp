/*
 * Shows the ports in a modal list and returns the index of the line picked. AskForPort passes a
 * PortDialogState through DialogBoxParamW, and WM_INITDIALOG fills the list from it. OK or a
 * double click ends the dialog with the selected line plus one, and Cancel ends it with 0.
 * AskForPort turns that back into an index, or into nothing.
 */
#include "ui/win32/PortDialog.h"

#include "app/GuidanceTexts.h"
#include "ui/win32/resource.h"

namespace {

// Held on AskForPort's stack and read only during WM_INITDIALOG, while the modal dialog runs.
struct PortDialogState {
    const std::vector<PortSelection::Entry>& entries;
    size_t current;
};

void FillList(HWND dialog, const PortDialogState& state) {
    SetWindowTextA(dialog, Text::PortDialogCaption);
    SetDlgItemTextA(dialog, IDC_PORT_PROMPT, Text::PortDialogPrompt);
    // In the code page the device descriptions come in, as the main window's texts.
    const HWND list = GetDlgItem(dialog, IDC_PORT_LIST);
    for (const PortSelection::Entry& entry : state.entries)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.label.c_str()));
    // A current index past the list leaves no line selected, so OK then ends as a cancel.
    SendMessageA(list, LB_SETCURSEL, state.current, 0);
}

// Ends the dialog with the line chosen plus one; 0 is cancel.
void EndWithSelection(HWND dialog) {
    const LRESULT line = SendDlgItemMessageW(dialog, IDC_PORT_LIST, LB_GETCURSEL, 0, 0);
    // Selecting the third line (index 2) ends with 3; no selection ends with 0, the same as
    // Cancel.
    EndDialog(dialog, line == LB_ERR ? 0 : line + 1);
}

INT_PTR CALLBACK PortDialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: FillList(dialog, *reinterpret_cast<const PortDialogState*>(lParam)); return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: EndWithSelection(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_PORT_LIST:
            if (HIWORD(wParam) == LBN_DBLCLK) EndWithSelection(dialog);
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

}  // namespace

std::optional<size_t> AskForPort(HINSTANCE instance, HWND owner, const std::vector<PortSelection::Entry>& entries,
                                 size_t current) {
    PortDialogState state{entries, current};
    const INT_PTR line = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PORT_DIALOG), owner, &PortDialogProcedure,
                                         reinterpret_cast<LPARAM>(&state));
    // A failed dialog returns -1 and also counts as cancelled; a result of 3 becomes index 2.
    if (line <= 0) return std::nullopt;
    return static_cast<size_t>(line - 1);
}
