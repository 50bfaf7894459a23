#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/PortPreference.h"

class CFlashDlg;

// Window-menu command of the "Port..." entry, beside the About entry's.
inline constexpr int kPortCommandId = 0x20;

// A window's choice of the adapter's port: the lines of its port dialog, the choice kept for the
// user, the order the hunt takes, and the note the window shows while it hunts. A port named on
// the command line wins over the choice kept, which it leaves as it is. User-interface thread.
class PortSelection {
public:
    struct Entry {
        std::string name;   // empty: every port, searched
        std::string label;  // as the dialog and the note show it
    };

    PortSelection(CFlashDlg& dlg, PortPreferenceStore& store, std::string commandLinePort = {});

    // After the dialog's initialisation, which listed the ports: the hunt takes the choice.
    void Start();

    // "All ports (search)", then each port listed with what the system knows of it.
    const std::vector<Entry>& Entries() const { return entries_; }
    // The line of the port the hunt is on.
    size_t ChosenEntry() const;
    // Not while the ECU is being changed.
    bool MayChange() const;
    // The operator chose a line: kept for the user; the hunt starts over on it while it is still
    // hunting, and once an adapter has answered the choice waits for the next start (the
    // operator is told).
    void Choose(size_t entry);

    // After each timer tick: the port an adapter has answered on is kept, to be searched first.
    void AfterTick();
    // While hunting, the port or ports tried, and once a round has passed without an adapter, why
    // on each port (`unfinishedJournal`: see DescribeHunt). Empty once an adapter has answered.
    std::string Note(bool unfinishedJournal) const;

private:
    void Hunt();
    std::string LabelOf(const std::string& name) const;

    CFlashDlg& dlg_;
    PortPreferenceStore& store_;
    PortPreference preference_;
    std::string chosen_;  // the port the hunt is on; empty: all
    std::vector<int32_t> listed_;
    std::vector<Entry> entries_;
    bool answerKept_ = false;
};

// A port's name and, in brackets, what the system knows of it, without the name again.
std::string PortEntryLabel(const std::string& name, const std::string& description);
