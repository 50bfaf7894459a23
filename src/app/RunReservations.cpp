/*
 * Composes the "Finished OK, with reservations" text and tells whether there is any reservation at
 * all. Each reservation adds one line: an unverified base or upper area, the snapshot records the
 * ECU refused (their mark is 1) with the journal and the command that writes them again, and a
 * journal that could not be marked. Record names are printed from the bytes of each record's read
 * request in RequestTable.
 */
#include "app/RunReservations.h"

#include <algorithm>
#include <cstdio>

#include "app/GuidanceTexts.h"
#include "app/RecoveryText.h"
#include "ecu/SnapshotRecords.h"
#include "link/RequestTable.h"

namespace {

// As the read request names it: service and identifier, and the sub-identifier where the record
// has one (a block record's block byte is not part of its name).
std::string RecordName(const SnapshotRecord& record) {
    const uint8_t* body = RequestTable[static_cast<size_t>(record.readRow)].body;
    char text[16];
    // Example: a record without blocks whose body is {4, 0x1A, 0x2B, 0x3C} is named "1A 2B 3C";
    // any other body gives two bytes, "1A 2B". The 16-byte buffer fits the 8 characters plus the
    // terminator.
    if (record.blockCount == 0 && body[0] == 4)
        std::snprintf(text, sizeof text, "%02X %02X %02X", body[1], body[2], body[3]);
    else
        std::snprintf(text, sizeof text, "%02X %02X", body[1], body[2]);
    return text;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    // ", " goes before every name but the first, so {"A", "B"} gives "A, B".
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

bool RunReservations::RecordsLeftOut() const {
    // Only a mark equal to 1 counts as left out.
    return std::find(notWrittenBack.begin(), notWrittenBack.end(), 1) != notWrittenBack.end();
}

bool RunReservations::Any() const {
    // TellRunEnd shows the reservations box only when this is true.
    return base == Check::NotVerified || upper == Check::NotVerified || journalMark || RecordsLeftOut();
}

std::vector<std::string> RecordNames(const std::array<int32_t, kSavedMarkCount>& marks) {
    std::vector<std::string> names;
    // Records with a negative markIndex have no mark and are never named.
    for (const SnapshotRecord& record : SnapshotRecords())
        if (record.markIndex >= 0 && marks[static_cast<size_t>(record.markIndex)] == 1)
            names.push_back(RecordName(record));
    return names;
}

std::string ReservationWords(const RunReservations& reservations, std::string_view resumeJournal, bool window,
                             std::string_view program) {
    std::vector<std::string> lines;
    if (reservations.base == RunReservations::Check::NotVerified) lines.emplace_back(Text::BaseNotVerified);
    if (reservations.upper == RunReservations::Check::NotVerified) lines.emplace_back(Text::UpperNotVerified);
    if (reservations.RecordsLeftOut()) {
        lines.push_back(std::string(Text::RecordsRefused) + Joined(RecordNames(reservations.notWrittenBack)) + ".");
        // With no journal to resume from, the records are said to be lost.
        if (resumeJournal.empty()) {
            lines.emplace_back(Text::RecordsNotKept);
        } else {
            lines.push_back(std::string(Text::RecordsKeptIn) + std::string(resumeJournal) +
                            Text::RecordsWriteAgainWith + ResumeCommandFor(resumeJournal, program) +
                            Text::RecordsWriteAgainEnd);
            // Only a window adds that its own next start offers them again.
            if (window) lines.emplace_back(Text::RecordsOfferedAtNextStart);
        }
    }
    if (const auto& failure = reservations.journalMark) {
        lines.push_back(std::string(Text::JournalNotMarked) + failure->reason + "): " + failure->journalPath +
                        Text::JournalStillSays + ProgressName(failure->onDisk) + "'.");
        // Only a journal left "programming started" is offered again; records left out are data
        // the ECU lacks, said above.
        if (failure->onDisk == JournalProgress::ProgrammingStarted && !reservations.RecordsLeftOut())
            lines.emplace_back(Text::EcuHoldsItsData);
    }
    std::string text;
    // Lines are joined by newlines with no trailing newline; with no reservation the text is
    // empty.
    for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
    return text;
}
