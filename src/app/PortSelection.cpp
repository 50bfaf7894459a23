/*
 * Builds a window's port dialog lines and steers the adapter hunt. Start lists "all ports" plus
 * every enumerated port, adds the chosen port marked "not found" when it is absent, and restarts
 * the hunt. Choose saves the operator's pick and restarts the hunt only until an adapter answers.
 * AfterTick remembers the answering port, and Note describes the hunt while it lasts. Start needs
 * the dialog's PortList and portCount already filled.
 */
#include "app/PortSelection.h"

#include <algorithm>

#include "app/CFlashDlg.h"
#include "app/GuidanceTexts.h"
#include "platform/DialogHost.h"
#include "platform/PortEnumerator.h"

std::string PortEntryLabel(const std::string& name, const std::string& description) {
    // Windows names the port again at the end of a friendly name: "USB-SERIAL CH340 (COM4)".
    std::string known = description;
    // Example: name "COM4" with description "USB-SERIAL CH340 (COM4)" gives "COM4 (USB-SERIAL
    // CH340)"; an empty description gives just "COM4".
    if (const std::string echo = " (" + name + ")"; known.ends_with(echo)) known.resize(known.size() - echo.size());
    return known.empty() ? name : name + " (" + known + ")";
}

PortSelection::PortSelection(CFlashDlg& dlg, PortPreferenceStore& store, std::string commandLinePort)
    : dlg_(dlg), store_(store), preference_(store.Load()), chosen_(std::move(commandLinePort)) {
    // The saved choice is used only when the command line named no port.
    if (chosen_.empty()) chosen_ = preference_.chosen;
}

void PortSelection::Start() {
    const PortEnumerator& ports = dlg_.platform.ports;
    listed_.assign(dlg_.PortList.begin(), dlg_.PortList.begin() + dlg_.portCount);
    entries_ = {{"", Text::AllPortsSearch}};
    for (const int32_t number : listed_) {
        const std::string name = ports.PortName(number);
        entries_.push_back({name, PortEntryLabel(name, ports.PortDescription(number))});
    }
    // Index 0 with a non-empty choice means the chosen port is not listed, so it is appended as,
    // e.g., "COM7 (not found)" to stay visible and selectable.
    if (ChosenEntry() == 0 && !chosen_.empty())
        entries_.push_back({chosen_, PortEntryLabel(chosen_, Text::PortNotFound)});
    Hunt();
}

size_t PortSelection::ChosenEntry() const {
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.name == chosen_; });
    // 0 stands for both the "All ports" line and a name that is not found.
    return found == entries_.end() ? 0 : static_cast<size_t>(found - entries_.begin());
}

bool PortSelection::MayChange() const { return !dlg_.EcuBeingChanged(); }

void PortSelection::Choose(size_t entry) {
    if (entry >= entries_.size() || !MayChange()) return;
    preference_.chosen = entries_[entry].name;
    store_.Save(preference_);
    // The preference is saved before this test, so picking the current line still stores it.
    if (preference_.chosen == chosen_) return;  // the hunt is on it already
    if (!dlg_.hunt.Answered()) {
        chosen_ = preference_.chosen;
        Hunt();
        return;
    }
    const std::string answered = dlg_.platform.ports.PortName(dlg_.CurrentPort());
    std::string text(Text::PortFromNextStart);
    // The text holds "%s" exactly once, which is replaced by the answering port's name.
    text.replace(text.find("%s"), 2, answered);
    dlg_.platform.host.ShowMessageBox(text, Text::PortDialogCaption, MessageIcon::Information, MessageButtons::Ok);
}

void PortSelection::Hunt() {
    answerKept_ = false;
    const PortEnumerator& ports = dlg_.platform.ports;
    // chosen_ is tried first; the last answering port is put forward only when no port is chosen.
    dlg_.RestartHunt(HuntOrder(listed_, [&](int32_t number) { return ports.PortName(number); },
                               {chosen_, chosen_.empty() ? preference_.lastAnswered : std::string()}));
}

void PortSelection::AfterTick() {
    // answerKept_ makes this run once per hunt; Hunt clears it for the next one.
    if (answerKept_ || !dlg_.hunt.Answered()) return;
    answerKept_ = true;
    const std::string answered = dlg_.platform.ports.PortName(dlg_.CurrentPort());
    if (answered == preference_.lastAnswered) return;
    preference_.lastAnswered = answered;
    store_.Save(preference_);
}

std::string PortSelection::Note(bool unfinishedJournal) const {
    // Empty before Start has listed anything and once an adapter has answered.
    if (entries_.empty() || dlg_.hunt.Answered()) return {};
    std::string note = std::string(Text::PortNote) + entries_[ChosenEntry()].label;
    // During the first round only the port or ports being tried are shown.
    if (dlg_.hunt.RoundsWithoutAnswer() == 0) return note;
    // When no port is listed but one was chosen, the text about the missing chosen port replaces
    // the adapter explanation.
    if (dlg_.portCount == 0 && !chosen_.empty()) return note + "\n\n" + Text::ChosenPortMissing;
    note += "\n\n" + dlg_.WhyNoAdapter(unfinishedJournal);
    if (dlg_.portCount == 0 && *Text::NoPortHint != '\0') note += std::string("\n") + Text::NoPortHint;
    return note;
}
