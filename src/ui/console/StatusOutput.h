#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "ui/console/ProgressEvents.h"
#include "ui/console/WriteRateMeter.h"

// Where the console dialog's lines and busy indicator go: straight to a stream, or through the
// terminal's own writing thread.
class StatusOutput {
public:
    virtual ~StatusOutput() = default;

    // Each line of `text` on a line of its own; the busy line is taken down first and drawn again
    // after.
    virtual void PrintLine(std::string_view text) = 0;
    // Draws (or redraws) the busy line; nothing when not on a terminal.
    virtual void ShowBusyLine(std::string_view text) = 0;
    virtual void HideBusyLine() = 0;
    // The last line printed (the busy line aside), as it is shown.
    virtual std::string LastLine() const = 0;
    // A question the run waits on, put where the operator sees it even when standard output goes
    // to a file.
    virtual void PrintQuestion(std::string_view text) { PrintLine(text); }

    // For a program that watches the run (--progress json); nothing by default. A new status
    // text, the stage the run is set to (any thread), a flash area's progress.
    virtual void TellStatus(std::string_view /*text*/) {}
    virtual void TellStage(std::string_view /*name*/) {}
    virtual void TellProgress(FlashArea /*area*/, const WriteRate& /*rate*/,
                              std::chrono::steady_clock::time_point /*now*/) {}
};
