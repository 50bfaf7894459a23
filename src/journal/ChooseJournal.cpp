#include "journal/ChooseJournal.h"

namespace {

JournalChoice Refused(JournalRefusal refusal, std::vector<std::size_t> named = {}) {
    JournalChoice choice;
    choice.action = JournalChoiceAction::Refuse;
    choice.refusal = refusal;
    choice.candidates = std::move(named);
    return choice;
}

// Only a journal can tell who an ECU with an erased info block is; a half-written one still has
// the model policy to go by.
bool Blank(const EcuReading& ecu) { return ecu.infoBlock == InfoBlockState::Erased; }

// Of another known ECU: the VIN differs, or the serial does while the journal's VIN cannot tell.
bool OfAnotherEcu(const JournalHeader& header, const EcuReading& ecu) {
    return ecu.identity.Known() && !SameEcu(header.Identity(), ecu.identity) && !SameVinOtherSerial(header, ecu);
}

// The operator's word alone decides on a journal named with --resume.
JournalChoice ChooseNamed(const EcuReading& ecu, const JournalCandidate& named) {
    const JournalHeader& header = named.header;
    if (!NeedsRestore(header)) return Refused(JournalRefusal::NamedHoldsNothing, {0});
    if (ContradictsReading(header, ecu) || OfAnotherEcu(header, ecu))
        return Refused(JournalRefusal::NamedOfAnotherEcu, {0});
    JournalChoice choice;
    choice.action = JournalChoiceAction::Use;
    choice.candidates = {0};
    return choice;
}

}  // namespace

bool ContradictsReading(const JournalHeader& header, const EcuReading& ecu) {
    if (ecu.modelCode && *ecu.modelCode != header.modelCode) return true;
    return ecu.variant && *ecu.variant != header.variant;
}

// An erase wipes the VIN and the serial, and the write-back puts the VIN back before the serial: an
// ECU cut off between the two reads the journal's VIN beside another serial. So does another unit
// given the same VIN. Nobody but the operator can tell the two apart.
bool SameVinOtherSerial(const JournalHeader& header, const EcuReading& ecu) {
    return ecu.identity.Known() && header.Identity().Known() && header.vin == ecu.identity.vin &&
           header.hardwareSerial != ecu.identity.hardwareSerial;
}

JournalChoice ChooseJournal(const EcuReading& ecu, std::span<const JournalCandidate> journals,
                            const JournalChoiceOptions& options) {
    if (options.resume) {
        if (journals.empty()) return Refused(JournalRefusal::NamedHoldsNothing);
        return ChooseNamed(ecu, journals.front());
    }
    if (options.noResume) return Blank(ecu) ? Refused(JournalRefusal::UnknownEcu) : JournalChoice{};

    // A journal another run holds cannot be read. Such a run is at its own ECU, so the journal is
    // as a rule that ECU's; but one named by this ECU's VIN, or any while this ECU's VIN cannot
    // be read (an erase wipes it, and the write-back may not have reached it yet), may be this
    // one's: programming with the records read now could lose them for good. Nothing until that
    // run lets go of it.
    std::vector<std::size_t> held;
    for (std::size_t i = 0; i < journals.size(); ++i)
        if (journals[i].inUse && (!ecu.identity.Known() || journals[i].header.vin == ecu.identity.vin))
            held.push_back(i);
    if (!held.empty()) return Refused(JournalRefusal::JournalInUse, held);

    // A journal the disk would not give may be any run's: unlike a held one, no running update
    // vouches for it. Only one named by another ECU's VIN is surely not this one's.
    std::vector<std::size_t> unread;
    for (std::size_t i = 0; i < journals.size(); ++i) {
        const JournalHeader& header = journals[i].header;
        if (journals[i].unread && (!ecu.identity.Known() || !IsValidVin(header.vin) || header.vin == ecu.identity.vin))
            unread.push_back(i);
    }
    if (!unread.empty()) return Refused(JournalRefusal::JournalUnread, unread);

    // Whose data each journal may hold. A known ECU's by its VIN and serial; an ECU whose VIN
    // cannot be read may be any interrupted run's that nothing read now contradicts.
    JournalChoice choice;
    std::vector<std::size_t> mine, fresh;
    for (std::size_t i = 0; i < journals.size(); ++i) {
        const JournalCandidate& journal = journals[i];
        if (journal.inUse || journal.unread || !NeedsRestore(journal.header)) continue;
        if (OfAnotherEcu(journal.header, ecu)) {
            choice.othersUnused.push_back(i);
            continue;
        }
        if (ContradictsReading(journal.header, ecu)) continue;
        // The ECU holds the journal's records: nothing to write back. A blank ECU still needs the
        // journal to tell who it is.
        if (journal.since == EcuSinceJournal::HoldsJournalData && !Blank(ecu)) continue;
        mine.push_back(i);
        // Changed since that run, or it cannot be told: its data may be older than the ECU's.
        if (EcuChangedSince(journal.since) || SameVinOtherSerial(journal.header, ecu))
            choice.leftUnused.push_back(i);
        else
            fresh.push_back(i);
    }
    choice.blankWithoutJournal = Blank(ecu);

    if (!options.unattended) {
        choice.othersUnused.clear();  // never offered, and not named: the operator sees this ECU's alone
        choice.leftUnused.clear();    // offered below, with No as the default
        if (mine.empty()) return Blank(ecu) ? Refused(JournalRefusal::UnknownEcu) : choice;
        choice.candidates = mine;
        if (mine.size() > 1) {
            choice.action = JournalChoiceAction::Pick;
            return choice;
        }
        choice.action = JournalChoiceAction::Ask;
        choice.defaultYes = ecu.identity.Known() && fresh.size() == 1;
        return choice;
    }

    if (fresh.size() > 1) return Refused(JournalRefusal::SeveralCandidates, fresh);
    if (fresh.size() == 1) {
        if (!ecu.identity.Known()) return Refused(JournalRefusal::MaybeInterrupted, fresh);
        choice.action = JournalChoiceAction::Use;
        choice.candidates = fresh;
        choice.othersUnused.clear();
        return choice;
    }
    // Nobody to say whether the data saved then or the ECU's now is the one to keep.
    if (!choice.leftUnused.empty()) {
        JournalChoice refused = Refused(JournalRefusal::EcuChangedSince, choice.leftUnused);
        refused.leftUnused = choice.leftUnused;
        return refused;
    }
    if (Blank(ecu)) return Refused(JournalRefusal::UnknownEcu);
    return choice;
}
