// What a run that finished OK still tells: record names as reports give them, and the closing
// words for each reservation.
#include <gtest/gtest.h>

#include "app/GuidanceTexts.h"
#include "app/RecoveryText.h"
#include "app/RunReservations.h"
#include "ecu/SnapshotRecords.h"
#include "link/RequestTable.h"

namespace {

// Each write row is mapped to its record and that record's mark index set to 1; all other marks
// stay 0, and two rows of one record set the same mark.
std::array<int32_t, kSavedMarkCount> MarksOf(std::initializer_list<int> writeRows) {
    std::array<int32_t, kSavedMarkCount> marks{};
    for (int row : writeRows) marks[static_cast<size_t>(RecordForWriteRow(row)->markIndex)] = 1;
    return marks;
}

// In table order; a sub-identifier is part of a record's name, a block record's block is not (21 1A, 21 39).
TEST(RunReservations, RecordsAreNamedAsReportsNameThem) {
    // Names come out in table order, whatever order the rows are given in, and no marks give no
    // names.
    EXPECT_EQ(RecordNames(MarksOf({Row::WriteLocal39, Row::WriteLocal1E00, Row::WriteIdent4C, Row::WriteLocal1C})),
              (std::vector<std::string>{"1A 4C", "21 1C", "21 1E 00", "21 39"}));
    EXPECT_TRUE(RecordNames({}).empty());
}

TEST(RunReservations, EachIsNamedInTheClosingWords) {
    using Check = RunReservations::Check;
    const std::string journal = "/state/r.journal";
    // The lines about where the refused records are kept, with the resume command built for the
    // program name "cli".
    const std::string kept = std::string(Text::RecordsKeptIn) + journal + Text::RecordsWriteAgainWith +
                             ResumeCommandFor(journal, "cli") + Text::RecordsWriteAgainEnd;
    const RunReservations::MarkFailure failed{JournalProgress::Finished, JournalProgress::ProgrammingStarted, "full",
                                              journal};
    const std::string markLine =
        std::string(Text::JournalNotMarked) + "full): " + journal + " still says 'programming started'.";
    // Refused records are listed with ", " and a full stop; a window adds that its next start
    // offers them; with no journal the records are said not to be kept. A mark failure alone adds
    // EcuHoldsItsData, but not when a record was left out, as the last case shows.
    const struct {
        const char* what;
        RunReservations reservations;
        std::string resumeJournal;
        bool window;
        std::string words;
    } cases[] = {
        {"none", {Check::Verified, Check::Verified, {}, {}}, "", false, ""},
        {"checks never reached", {}, "", false, ""},
        {"upper passed over", {Check::Verified, Check::NotVerified, {}, {}}, "", false, Text::UpperNotVerified},
        {"records kept",
         {Check::Verified, Check::Verified, {}, MarksOf({Row::WriteLocal1C, Row::WriteLocal1A})},
         journal,
         false,
         std::string(Text::RecordsRefused) + "21 1A, 21 1C.\n" + kept},
        {"records kept, a window's words",
         {Check::Verified, Check::Verified, {}, MarksOf({Row::WriteLocal1C})},
         journal,
         true,
         std::string(Text::RecordsRefused) + "21 1C.\n" + kept + "\n" + Text::RecordsOfferedAtNextStart},
        {"records without a journal",
         {Check::Verified, Check::Verified, {}, MarksOf({Row::WriteLocal1C})},
         "",
         false,
         std::string(Text::RecordsRefused) + "21 1C.\n" + Text::RecordsNotKept},
        {"mark failed",
         {Check::Verified, Check::Verified, failed, {}},
         "",
         false,
         markLine + "\n" + Text::EcuHoldsItsData},
        // The ECU lacks a record: it does not hold its data, and the records' lines say where it is.
        {"mark failed and records left out",
         {Check::NotVerified, Check::Verified, failed, MarksOf({Row::WriteLocal1C})},
         journal,
         false,
         std::string(Text::BaseNotVerified) + "\n" + Text::RecordsRefused + "21 1C.\n" + kept + "\n" + markLine},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReservationWords(c.reservations, c.resumeJournal, c.window, "cli"), c.words) << c.what;
        // Any must be true exactly when some words are due; default reservations, as in "checks
        // never reached", count as none.
        EXPECT_EQ(c.reservations.Any(), !c.words.empty()) << c.what;
    }
}

}  // namespace
