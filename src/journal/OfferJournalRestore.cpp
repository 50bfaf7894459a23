#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/CFlashDlg.h"
#include "app/Texts.h"
#include "ecu/EcuIdentity.h"
#include "ecu/ModelNames.h"
#include "ecu/VersionPolicy.h"
#include "journal/ChooseJournal.h"
#include "journal/Journal.h"
#include "journal/JournalDescription.h"
#include "journal/JournalTexts.h"
#include "platform/DialogHost.h"

namespace {

std::string BothIdentities(const JournalHeader& journal, const EcuIdentity& ecu) {
    return std::string(Text::JournalHeading) + "\n" + DescribeJournal(journal) + "\n\n" + Text::ThisEcuHeading + "\n" +
           DescribeIdentity(ecu);
}

// Why a journal the operator named holds nothing to write back.
const char* WhyNothingToWriteBack(JournalProgress progress) {
    switch (progress) {
    case JournalProgress::ProgrammingStarted:
    case JournalProgress::WriteBackIncomplete: return "";
    case JournalProgress::Saved: return Text::JournalErasedNothing;
    case JournalProgress::WriteBackFinished: return Text::JournalWrittenBack;
    case JournalProgress::Finished: return Text::JournalFinished;
    case JournalProgress::Superseded: return Text::JournalSuperseded;
    }
    return "";
}

// One journal among several, for the operator to tell them apart: file, ECU, model, time, image.
std::string CandidateText(const JournalFile& file) {
    const JournalHeader& h = file.entry.header;
    return file.path + "\n" + DescribeJournal(h) + "\nModel code " + std::to_string(h.modelCode) + ", variant " +
           std::to_string(h.variant) + "; image: " + ModelName(h.imageIndex);
}

std::optional<int32_t> IntactField(int32_t value) {
    if (value == 0xFF) return std::nullopt;
    return value;
}

// Why a journal that may be this ECU's is not used without the operator's word; "" when it may be.
const char* WhyNotUsedByItself(const JournalCandidate& journal, const EcuReading& ecu) {
    if (SameVinOtherSerial(journal.header, ecu)) return Text::SameVinOtherSerial;
    switch (journal.since) {
    case EcuSinceJournal::UpdatedSince: return Text::EcuUpdatedSinceJournal;
    case EcuSinceJournal::WriteBackBegan: return Text::WriteBackBeganBeforeJournal;
    case EcuSinceJournal::RecordsChangedSince: return Text::RecordsChangedSinceJournal;
    case EcuSinceJournal::AsLeft:
    case EcuSinceJournal::HoldsJournalData: break;
    }
    return "";
}

}  // namespace

EcuReading CFlashDlg::ReadingForJournals() const {
    EcuReading ecu;
    ecu.identity = {ecuDataSnapshot.ident90, ecuDataSnapshot.ident92};
    ecu.infoBlock = infoBlock;
    if (modelKnown == 1) {
        ecu.modelCode = IntactField(modelCode);
        ecu.variant = IntactField(variant);
    }
    return ecu;
}

// After the stage-0 read, before the image is chosen. The records read now may be what an erase
// left of an interrupted run: that run's journal then holds the ECU's own. Which journal, if any,
// is one decision (ChooseJournal); this carries it out.
bool CFlashDlg::OfferJournalRestore() {
    restoreSource.reset();
    Journal* journal = journalSettings.journal;
    if (journal == nullptr) {
        if (infoBlock != InfoBlockState::Erased) return true;
        FinishWithStatus(Text::UnknownEcu);
        return false;
    }
    DialogHost& host = platform.host;
    const EcuReading ecu = ReadingForJournals();

    std::vector<JournalProblem> problems;
    // Cut off after its write-back: the records read now are the ECU's own.
    journal->Supersede(ecu.identity, {JournalProgress::WriteBackFinished}, problems);

    std::vector<std::unique_ptr<JournalFile>> files;
    std::vector<std::string> inUse;
    const bool named = !journalSettings.resumeFrom.empty();
    if (named) {
        JournalProblem problem;
        if (auto file = journal->Load(journalSettings.resumeFrom, problem))
            files.push_back(std::move(file));
        else
            problems.push_back(problem);
    } else if (!journalSettings.noResume) {
        files = journal->FindInterrupted(problems, &inUse);
    }
    TellJournalProblems(problems);
    if (named && files.empty()) {
        FinishWithStatus(Text::NamedJournalUnusable);
        return false;
    }

    std::vector<JournalCandidate> candidates;
    candidates.reserve(files.size() + inUse.size());
    const EcuRecordsNow recordsNow{ecuDataSnapshot, savedMarks, historyBlocksRead};
    {
        std::vector<const JournalEntry*> entries;
        std::vector<EcuSinceJournal> since;
        for (const auto& file : files) {
            entries.push_back(&file->entry);
            since.push_back(CompareWithJournal(recordsNow, file->entry));
        }
        OneVerdictForTheSameData(entries, since);
        for (std::size_t i = 0; i < files.size(); ++i)
            candidates.push_back({files[i]->path, files[i]->entry.header, since[i]});
    }
    // Journals that could not be read count by the VIN their files are named by.
    const auto unreadCandidate = [&](const std::string& path, bool held) {
        auto file = std::make_unique<JournalFile>();
        file->path = path;
        const std::string vin = Journal::VinOfFileName(path);
        std::copy(vin.begin(), vin.end(), file->entry.header.vin.begin());
        candidates.push_back({path, file->entry.header, EcuSinceJournal::AsLeft, held, !held});
        files.push_back(std::move(file));
    };
    for (const std::string& path : inUse) unreadCandidate(path, true);
    for (const JournalProblem& problem : problems)
        if (problem.unread) unreadCandidate(problem.path, false);
    const JournalChoice choice =
        ChooseJournal(ecu, candidates, {journalSettings.unattended, named, journalSettings.noResume});

    const auto say = [&](const std::string& text) {
        host.ShowMessageBox(text, "", MessageIcon::Exclamation, MessageButtons::Ok);
    };
    for (std::size_t i : choice.othersUnused)
        host.ShowMessageBox(Text::JournalLeftUnused + files[i]->path, "", MessageIcon::Information, MessageButtons::Ok);
    for (std::size_t i : choice.leftUnused) say(WhyNotUsedByItself(candidates[i], ecu) + files[i]->path);

    std::unique_ptr<JournalFile> chosen;
    switch (choice.action) {
    case JournalChoiceAction::ProgramAsRead: return true;
    case JournalChoiceAction::Refuse: return RefuseForJournal(choice, files, ecu);
    case JournalChoiceAction::Use: chosen = std::move(files[choice.candidates.front()]); break;
    case JournalChoiceAction::Ask: {
        JournalFile& file = *files[choice.candidates.front()];
        const JournalHeader& header = file.entry.header;
        std::string question = ecu.identity.Known()
                                   ? std::string(Text::InterruptedRunOfThisEcu) + "\n\n" + DescribeJournal(header) +
                                         "\n\n" + Text::WriteBackQuestion
                                   : std::string(Text::InterruptedRunFound) + "\n\n" +
                                         BothIdentities(header, ecu.identity) + "\n\n" + Text::InterruptedRunQuestion;
        if (const char* why = WhyNotUsedByItself(candidates[choice.candidates.front()], ecu); *why != '\0')
            question = why + file.path + "\n\n" + question;
        if (host.ShowMessageBox(question, "", MessageIcon::Exclamation,
                                choice.defaultYes ? MessageButtons::YesNoDefaultYes : MessageButtons::YesNo) ==
            MessageResult::Yes)
            chosen = std::move(files[choice.candidates.front()]);
        break;
    }
    case JournalChoiceAction::Pick: {
        std::string list = std::string(Text::SeveralInterruptedRuns) + "\n";
        for (std::size_t n = 0; n < choice.candidates.size(); ++n)
            list += "\n" + std::to_string(n + 1) + ". " + CandidateText(*files[choice.candidates[n]]) + "\n";
        list += "\n" + DescribeIdentity(ecu.identity).insert(0, std::string(Text::ThisEcuHeading) + "\n");
        say(list);
        for (std::size_t n = 0; n < choice.candidates.size() && !chosen; ++n)
            if (host.ShowMessageBox(std::string(Text::PickJournalQuestion) + std::to_string(n + 1) + ": " +
                                        files[choice.candidates[n]]->path + "?",
                                    "", MessageIcon::Exclamation, MessageButtons::YesNo) == MessageResult::Yes)
                chosen = std::move(files[choice.candidates[n]]);
        break;
    }
    }

    if (!chosen) {
        if (!choice.blankWithoutJournal) return true;
        // Erased: without that run's journal nobody can tell which firmware this ECU needs.
        say(Text::BlankEcuNeedsJournal + files[choice.candidates.front()]->path);
        FinishWithStatus(Text::UnknownEcu);
        return false;
    }
    return TakeJournal(std::move(chosen));
}

bool CFlashDlg::RefuseForJournal(const JournalChoice& choice, const std::vector<std::unique_ptr<JournalFile>>& files,
                                 const EcuReading& ecu) {
    DialogHost& host = platform.host;
    const auto say = [&](const std::string& text) {
        host.ShowMessageBox(text, "", MessageIcon::Exclamation, MessageButtons::Ok);
    };
    const JournalFile* first = choice.candidates.empty() ? nullptr : files[choice.candidates.front()].get();
    // Journals that could not be read: named, with the way on.
    const auto stopNamingThem = [&](const char* heading, const char* waysOn, const char* status) {
        std::string text = heading;
        for (std::size_t i : choice.candidates) text += "\n" + files[i]->path;
        say(text + "\n\n" + waysOn);
        FinishWithStatus(status);
    };
    switch (choice.refusal) {
    case JournalRefusal::NamedHoldsNothing:
        if (first)
            say(std::string(Text::JournalUnusable) + first->path + "\n" +
                WhyNothingToWriteBack(first->entry.header.progress));
        FinishWithStatus(Text::NamedJournalUnusable);
        break;
    case JournalRefusal::NamedOfAnotherEcu:
        if (first)
            say(Text::JournalOfAnotherEcu + first->path + "\n\n" + BothIdentities(first->entry.header, ecu.identity));
        FinishWithStatus(Text::NamedJournalOfAnotherEcu);
        break;
    case JournalRefusal::MaybeInterrupted:
        if (first)
            say(Text::MaybeInterruptedEcu + first->path + "\n\n" + BothIdentities(first->entry.header, ecu.identity) +
                "\n\n" + Text::WaysOn);
        FinishWithStatus(Text::NotProgrammedMaybeInterrupted);
        break;
    case JournalRefusal::SeveralCandidates: {
        std::string text = std::string(Text::SeveralInterruptedRuns) + "\n";
        for (std::size_t i : choice.candidates) text += "\n" + CandidateText(*files[i]) + "\n";
        say(text + "\n" + Text::WaysOnSeveral);
        FinishWithStatus(Text::NotProgrammedSeveralJournals);
        break;
    }
    case JournalRefusal::JournalInUse:
        stopNamingThem(Text::JournalOfThisEcuInUse, Text::WaitForTheOtherRun, Text::NotProgrammedJournalInUse);
        break;
    case JournalRefusal::JournalUnread:
        stopNamingThem(Text::JournalOfThisEcuUnread, Text::MendTheDisk, Text::NotProgrammedJournalUnread);
        break;
    case JournalRefusal::EcuChangedSince:
        // The reasons, journal by journal, have been said with the choice.
        say(std::string(Text::EcuMayHaveChangedSince) + "\n\n" + Text::WaysOnChanged);
        FinishWithStatus(Text::NotProgrammedChangedSince);
        break;
    case JournalRefusal::UnknownEcu:
    case JournalRefusal::None:
        if (first) say(Text::BlankEcuNeedsJournal + first->path);
        FinishWithStatus(Text::UnknownEcu);
        break;
    }
    return false;
}

// The journal accepted: locked for this run before anything is written, its data read under the
// lock, and, for an ECU whose info block cannot tell, its identity taken.
bool CFlashDlg::TakeJournal(std::unique_ptr<JournalFile> chosen) {
    DialogHost& host = platform.host;
    std::string reason;
    switch (journalSettings.journal->Hold(*chosen, reason)) {
    case Journal::HoldOutcome::Held: break;
    case Journal::HoldOutcome::InUse:
    case Journal::HoldOutcome::Changed:
        host.ShowMessageBox(std::string(Text::JournalTakenMeanwhile) + chosen->path + "\n" + reason, "",
                            MessageIcon::Exclamation, MessageButtons::Ok);
        FinishWithStatus(Text::NotProgrammedJournalNotHeld);
        return false;
    case Journal::HoldOutcome::Failed:
        // The system's reason says what failed: a file this user may not write, or a folder
        // whose locks do not work.
        host.ShowMessageBox(std::string(Text::JournalCannotBeLocked) + chosen->path + "\n" + reason + "\n" +
                                Text::JournalMustBeWritable,
                            "", MessageIcon::Exclamation, MessageButtons::Ok);
        FinishWithStatus(Text::NotProgrammedJournalNotHeld);
        return false;
    }
    if (infoBlock != InfoBlockState::Intact) {
        if (const char* refused = TakeIdentityOf(*chosen)) {
            FinishWithStatus(refused);
            return false;
        }
    }
    snapshotReadAtStart = std::make_unique<SnapshotCopy>(SnapshotCopy{ecuDataSnapshot, savedMarks});
    ecuDataSnapshot = chosen->entry.snapshot;
    historyBlocksRead = kHistoryEntries;  // the history goes back as the interrupted run held it
    savedMarks = chosen->entry.savedMarks;
    SetStatusText(Text::JournalRestoring + JournalTimeText(chosen->entry.header.startedAt));
    restoreSource = std::move(chosen);
    return true;
}

// An ECU whose info block reads erased or half-written takes the identity its interrupted run
// read: model code, variant, software date, time and version, as if read now (the date is then
// the one the policy checks after each reset). That identity must select the image the journal
// was saved for. Null when it does and may be updated (the identity is then taken); else the
// text that ends the run, the identity read now left as it was.
const char* CFlashDlg::TakeIdentityOf(const JournalFile& file) {
    const JournalHeader& header = file.entry.header;
    if (!ModelMayBeUpdated(header.modelCode, header.variant)) return Text::UnknownEcu;
    if (ImageForModel(header.modelCode, header.variant) != header.imageIndex) {
        platform.host.ShowMessageBox(Text::JournalImageDiffers + file.path, "", MessageIcon::Exclamation,
                                     MessageButtons::Ok);
        return Text::UnknownEcu;
    }
    char date[sizeof ecuIdentification.softwareDate] = {};
    header.softwareDate.copy(date, sizeof date - 1);
    if (!IsEcuSoftwareOlder(date, header.modelCode)) return Text::LaterVersion;

    modelKnown = 1;
    modelCode = header.modelCode;
    variant = header.variant;
    const auto copyText = [](const std::string& text, auto& field) {
        std::fill(std::begin(field), std::end(field), '\0');
        text.copy(field, sizeof field - 1);
    };
    copyText(header.softwareDate, ecuIdentification.softwareDate);
    copyText(header.softwareTime, ecuIdentification.softwareTime);
    copyText(header.softwareVersion, ecuIdentification.currentVersion);
    char version[4] = {};
    header.softwareVersion.copy(version, sizeof version);
    softwareVersionNumber = SoftwareVersionNumber(version);
    return nullptr;
}
