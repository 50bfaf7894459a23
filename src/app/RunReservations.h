#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ecu/EcuDataSnapshot.h"
#include "journal/JournalFormat.h"

// What a run that ends "Finished OK" leaves for the operator or a station to know, set where each
// happens: such a run is not a plain success (the console's exit code 4, the report's fields,
// the closing words).
struct RunReservations {
    // An area's check by its checksum: never reached, the ECU's checksum matched, or passed over
    // because the ECU would not report it.
    enum class Check : uint8_t { NotReached, Verified, NotVerified };
    struct MarkFailure {
        JournalProgress mark;    // the mark that did not reach the disk
        JournalProgress onDisk;  // what the journal on disk says instead
        std::string reason;
        std::string journalPath;
    };

    Check base = Check::NotReached;
    Check upper = Check::NotReached;
    // The last journal mark that failed; cleared by a later one that reached the disk, since the
    // journal then says what it should.
    std::optional<MarkFailure> journalMark;
    // The records (by saved mark) the ECU refused to take back in the write-back.
    std::array<int32_t, kSavedMarkCount> notWrittenBack{};

    bool RecordsLeftOut() const;
    bool Any() const;
};

// The names of the records left out, as reports name them ("21 1C", "21 1E 00"), in table order.
std::vector<std::string> RecordNames(const std::array<int32_t, kSavedMarkCount>& marks);

// The lines after "Finished OK" that name each reservation; empty when there is none.
// `resumeJournal`: the journal that holds the records left out (empty: none); `window`: a window's
// words, whose own next start offers that journal; `program`: how they name the console program.
std::string ReservationWords(const RunReservations& reservations, std::string_view resumeJournal, bool window,
                             std::string_view program);
