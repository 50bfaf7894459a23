/*
 * Shows the flashing dialog on a terminal. The core's calls are handed to the event loop. Texts,
 * labels and values are stored, and lines are printed only when a status text changes or a field
 * becomes visible. PrintStatus keeps writeArea_ and writeRate_ between calls to report the write
 * rate of each flash area. Enabling "Proceed ->" posts a press, and message boxes and the file
 * choice become prompts answered through Ask, which runs the loop until a line arrives, input ends
 * or a close is requested. Attach must come before the first timer fires, since the timer handler
 * calls through dlg_.
 */
#include "ui/console/ConsoleDialogHost.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "app/CFlashDlg.h"
#include "app/ControlIds.h"
#include "app/Texts.h"
#include "ecu/ModelNames.h"
#include "ui/console/BusyLineText.h"
#include "ui/console/ConsoleTexts.h"
#include "ui/console/LineInput.h"
#include "ui/console/StatusOutput.h"
#include "ui/console/UiEventLoop.h"

namespace {

// Ties a field's label and value controls to one slot; its index in kEcuFields indexes
// fieldTexts_, labelTexts_ and fieldVisible_.
struct EcuField {
    int labelId;
    int valueId;
    const char* label;  // shown when the core has not set the label box
};
// The order is date, time, version, matching the three-slot arrays of the class.
constexpr EcuField kEcuFields[] = {{ControlId::DateLabel, ControlId::DateValue, Text::DateLabel},
                                   {ControlId::TimeLabel, ControlId::TimeValue, Text::TimeLabel},
                                   {ControlId::VersionLabel, ControlId::VersionValue, Text::VersionLabel}};

// The progress texts of the two flash areas, up to their percentage; every tag carries 192 data
// bytes.
std::string_view TextBeforeNumber(std::string_view format) { return format.substr(0, format.find('%')); }
// A status text belongs to an area when it starts with the format's text before its first '%'. A
// format without '%' gives the whole format.
const std::string_view kWritingPrefixes[] = {TextBeforeNumber(Text::WritingBase), TextBeforeNumber(Text::WritingUpper)};
// Index 0 is base and 1 is upper, the same numbering kWritingPrefixes and MeasureWrite use.
constexpr FlashArea kWritingAreas[] = {FlashArea::Base, FlashArea::Upper};
const std::string_view kConnectedPrefix = TextBeforeNumber(Text::Connected);
constexpr uint64_t kTagDataBytes = 192;

// The pointer to member picks the column searched, label or value. The result is -1 for an id that
// is no field's, which callers ignore.
int FieldIndexOf(int controlId, int EcuField::*member) {
    for (size_t i = 0; i < std::size(kEcuFields); ++i)
        if (kEcuFields[i].*member == controlId) return static_cast<int>(i);
    return -1;
}

// Taken by value so lowercasing leaves the caller's answer alone. "Y", "yes" and "YES" count;
// anything else, the empty line too, is no.
bool IsYes(std::string answer) {
    std::transform(answer.begin(), answer.end(), answer.begin(), [](unsigned char c) { return std::tolower(c); });
    return answer == "y" || answer == "yes";
}

}  // namespace

// statusText_ starts as the template's text, so setting that same text prints nothing.
ConsoleDialogHost::ConsoleDialogHost(UiEventLoop& loop, StatusOutput& output, LineInput& input, ConsoleAnswers answers,
                                     PortNamer describePort)
    : loop_(loop),
      output_(output),
      input_(input),
      answers_(std::move(answers)),
      describePort_(std::move(describePort)),
      statusText_(Text::StatusTemplate) {}

// Until Attach, dlg_ is null and no timer handler is set.
void ConsoleDialogHost::Attach(CFlashDlg& dlg) {
    dlg_ = &dlg;
    loop_.SetTimerHandler([this](int timerId) { dlg_->OnTimer(timerId); });
}

void ConsoleDialogHost::SetItemText(int controlId, std::string_view text) {
    loop_.RunOnUiThread([&] {
        if (controlId == ControlId::StatusLine) {
            if (text == statusText_) return;  // only a new text is printed
            statusText_ = text;
            PrintStatus();
        } else if (const int field = FieldIndexOf(controlId, &EcuField::labelId); field >= 0) {
            labelTexts_[field] = text;
        } else if (const int value = FieldIndexOf(controlId, &EcuField::valueId); value >= 0) {
            fieldTexts_[value] = text;
        }
    });
}

// The state kept across calls: writeArea_ is the area of the previous status, -1 when that status
// was no write.
void ConsoleDialogHost::PrintStatus() {
    if (statusText_.empty()) return;
    std::string line = statusText_;
    int area = -1;
    for (int i = 0; i < 2; ++i)
        if (std::string_view(statusText_).substr(0, kWritingPrefixes[i].size()) == kWritingPrefixes[i]) area = i;
    const auto now = std::chrono::steady_clock::now();
    if (area >= 0 && dlg_) {
        // A new area restarts the meter, so the base area's time does not dilute the upper area's
        // rate.
        if (area != writeArea_) writeRate_.Restart();
        // The text comes when the tag at tagIndex has been written, before the index moves on.
        const WriteRate rate = MeasureWrite(area, static_cast<uint64_t>(std::max(dlg_->tagIndex.load(), 0)) + 1, now);
        line += "  (" + DescribeWriteRate(rate) + ")";
        output_.TellProgress(kWritingAreas[area], rate, now);
    } else if (writeArea_ >= 0 && dlg_ && statusText_ == Text::ResettingEcu) {
        // The ECU is reset right after the last tag of an area: the whole area is written.
        output_.TellProgress(kWritingAreas[writeArea_], MeasureWrite(writeArea_, kContainerSlots, now), now);
    }
    writeArea_ = area;
    if (describePort_ && dlg_ && std::string_view(statusText_).substr(0, kConnectedPrefix.size()) == kConnectedPrefix)
        line += "  (" + describePort_(dlg_->CurrentPort()) + ")";
    // The watching program gets the plain status; the terminal gets the line with the rate or port
    // added.
    output_.TellStatus(statusText_);
    output_.PrintLine(line);
}

// Total bytes are (last tag + 1) × 192. For a last tag of 99 the total is 19200, and 10 tags
// written measure 1920. Written bytes are capped at the total, and a negative last tag counts as
// one tag.
WriteRate ConsoleDialogHost::MeasureWrite(int area, uint64_t tagsWritten, std::chrono::steady_clock::time_point now) {
    const int32_t lastTag = area == 0 ? dlg_->lastBaseTag : dlg_->lastUpperTag;
    const uint64_t total = static_cast<uint64_t>(std::max(lastTag, 0) + 1) * kTagDataBytes;
    return writeRate_.Measure(now, std::min(tagsWritten * kTagDataBytes, total), total);
}

// The busy line is drawn or hidden at once. A field is printed only when it goes from hidden to
// shown with a value, so showing it again prints nothing.
void ConsoleDialogHost::ShowItem(int controlId, bool show) {
    loop_.RunOnUiThread([&] {
        if (controlId == ControlId::BusyIndicator) {
            busyVisible_ = show;
            if (show)
                DrawBusyIndicator();
            else
                output_.HideBusyLine();
            return;
        }
        const int field = FieldIndexOf(controlId, &EcuField::valueId);
        if (field < 0) return;
        const bool appears = show && !fieldVisible_[field];
        fieldVisible_[field] = show;
        if (!appears || fieldTexts_[field].empty()) return;
        // The core's label when it set one, else the built-in one.
        const std::string& label = labelTexts_[field].empty() ? kEcuFields[field].label : labelTexts_[field];
        output_.PrintLine(label + ": " + fieldTexts_[field]);
    });
}

void ConsoleDialogHost::EnableItem(int controlId, bool enable) {
    loop_.RunOnUiThread([&] {
        if (controlId != ControlId::Proceed) return;
        // Only the step from disabled to enabled is an offer, so enabling twice never presses
        // twice.
        const bool offered = enable && !proceedEnabled_;
        proceedEnabled_ = enable;
        // Pressed after the current event, as a click on a window is.
        if (offered) loop_.Post([this] { PressProceed(); });
    });
}

void ConsoleDialogHost::PressProceed() {
    // Rechecked because the core may disable the button between the post and this run.
    if (!proceedEnabled_ || !dlg_) return;
    if (answers_.dryRun) {
        dryRunDecision_ = Text::DryRunDecisionText(ModelName(dlg_->imageIndex));
        return;
    }
    if (!answers_.yes) {
        const std::optional<std::string> answer = Ask("Proceed with programming? [y/N]");
        if (!answer || !IsYes(*answer)) {
            // A close that ended the prompt is not counted as the operator declining.
            proceedDeclined_ = !closeRequested_;
            return;
        }
        // Ask ran the event loop while waiting, and the core may have disabled the button
        // meanwhile.
        if (!proceedEnabled_) return;
    }
    output_.PrintLine(Text::ProceedButton);
    dlg_->OnProceed();
}

void ConsoleDialogHost::AppendFieldText(int controlId, std::string_view text) {
    loop_.RunOnUiThread([&] {
        if (const int field = FieldIndexOf(controlId, &EcuField::valueId); field >= 0) fieldTexts_[field] += text;
    });
}

void ConsoleDialogHost::SetWindowTitle(std::string_view title) {
    loop_.RunOnUiThread([&] { output_.PrintLine(title); });
}

void ConsoleDialogHost::AddSystemMenuEntry(int, std::string_view) {}

MessageResult ConsoleDialogHost::ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon,
                                                MessageButtons buttons) {
    // Any box without a question returns Ok, even when the input ended or a close was requested.
    MessageResult result = MessageResult::Ok;
    loop_.RunOnUiThread([&] {
        const std::string title(caption.empty() ? std::string_view(Text::ApplicationName) : caption);
        if (IsQuestion(buttons)) {
            // A question is never answered Yes for the operator: --yes answers it No.
            result = MessageResult::No;
            if (answers_.yes) {
                output_.PrintLine(title + ": " + std::string(text) + " [No]");
                return;
            }
            const bool yesByDefault = buttons == MessageButtons::YesNoDefaultYes;
            const std::optional<std::string> answer =
                Ask(title + ": " + std::string(text) + "\n" + (yesByDefault ? "[Y/n]" : "[y/N]"));
            // On a Yes-default question an empty line means Yes. End of input or a close leaves
            // No.
            if (answer && (IsYes(*answer) || (yesByDefault && answer->empty()))) result = MessageResult::Yes;
            return;
        }
        if (answers_.yes) {
            output_.PrintLine(title + ": " + std::string(text) + " [OK]");
            return;
        }
        Ask(title + ": " + std::string(text) + "\nPress Enter for OK.");
    });
    return result;
}

void ConsoleDialogHost::SetTimer(int timerId, uint32_t periodMs) {
    loop_.RunOnUiThread([&] { loop_.SetTimer(timerId, periodMs); });
}

void ConsoleDialogHost::KillTimer(int timerId) {
    loop_.RunOnUiThread([&] { loop_.KillTimer(timerId); });
}

bool ConsoleDialogHost::ChooseFile(std::string& path, std::string_view title) {
    bool chosen = false;
    loop_.RunOnUiThread([&] {
        // A --debug-file name answers without asking and is echoed so the log shows the choice.
        if (answers_.debugFile) {
            path = *answers_.debugFile;
            output_.PrintLine(std::string(title) + ": " + path);
            chosen = true;
            return;
        }
        const std::optional<std::string> answer = Ask(std::string(title) + " (a file name; an empty line cancels)");
        // An empty line, end of input or a close cancels. `path` is then left untouched and false
        // is returned.
        if (!answer || answer->empty()) return;
        path = *answer;
        chosen = true;
    });
    return chosen;
}

void ConsoleDialogHost::RepaintBusyIndicator() {
    loop_.RunOnUiThread([&] {
        if (busyVisible_) DrawBusyIndicator();
    });
}

void ConsoleDialogHost::DrawBusyIndicator() {
    if (!dlg_) return;
    output_.ShowBusyLine(BusyLineText(dlg_->busyIndicator.BlockCount(), dlg_->busyIndicator.Position()));
}

void ConsoleDialogHost::RunAboutBox(std::string_view text) {
    loop_.RunOnUiThread([&] { output_.PrintLine(text); });
}

void ConsoleDialogHost::WaitServingCalls(const std::function<bool()>& finished) { loop_.ServeCallsUntil(finished); }

void ConsoleDialogHost::WakeWaitingUiThread() { loop_.Wake(); }

// The next request goes out on the user-interface thread's next turn, not at the next tick.
void ConsoleDialogHost::RequestDispatch() {
    loop_.Post([this] {
        // dlg_ is tested when the posted call runs, not when it is posted.
        if (dlg_ != nullptr) dlg_->OnDispatch();
    });
}

void ConsoleDialogHost::RequestClose() {
    // The flag is set before the wake, so a loop woken here can find it in Ask's predicate.
    closeRequested_ = true;
    loop_.Wake();
}

std::optional<std::string> ConsoleDialogHost::Ask(std::string_view question) {
    // Lines typed before the question are dropped so they cannot answer it.
    input_.DiscardTypeAhead();
    output_.PrintQuestion(question);
    std::optional<std::string> answer;
    loop_.RunUntil([&] {
        answer = input_.TakeLine();
        // The wait ends on a line, end of input or a close. The answer is empty in the last two
        // cases.
        return answer || input_.Ended() || closeRequested_;
    });
    return answer;
}
