/*
 * Turns a journal's header, a listing entry or a problem into the text the operator sees, joining
 * identity, run time and progress texts from the ECU and journal text helpers. Nothing is kept
 * between calls.
 */
#include "journal/JournalDescription.h"

#include "ecu/RecordTexts.h"
#include "journal/JournalTexts.h"

namespace {

// A wiped or never-read VIN holds bytes that are no characters.
std::string PrintableVin(const std::array<uint8_t, 17>& vin) {
    std::string text = VinText(vin);
    // Where char is signed, bytes above 0x7F are negative and so also become '.'.
    for (char& c : text)
        if (c < 0x20 || c > 0x7E) c = '.';
    return text.empty() ? "(none)" : text;
}

}  // namespace

std::string DescribeJournal(const JournalHeader& header) {
    return DescribeIdentity(header.Identity()) + "\nRun of: " + JournalTimeText(header.startedAt);
}

std::string JournalListingLine(const JournalListing& listing) {
    // Checked first, since an in-use listing holds neither a header nor a problem.
    if (listing.inUse) return listing.path + "  in use by a running update";
    if (!listing.usable) return listing.path + "  unusable: " + listing.problem;
    const JournalHeader& h = listing.header;
    return listing.path + "  VIN " + PrintableVin(h.vin) + "  HW serial " + HardwareSerialText(h.hardwareSerial) +
           "  run of " + JournalTimeText(h.startedAt) + "  " + ProgressName(h.progress);
}

std::string ProblemText(const JournalProblem& problem) {
    std::string text = std::string(Text::JournalUnusable) + problem.path + "\n" + problem.text;
    if (!problem.keptAs.empty()) text += "\n" + std::string(Text::JournalKeptAs) + problem.keptAs;
    return text;
}
