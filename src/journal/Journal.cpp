/*
 * Keeps run journals as files in the program's state folder through Storage. Begin creates and
 * locks the current run's journal, and the Mark calls rewrite it in place as the run goes on. The
 * scan, load, hold and supersede calls read the other runs' journals. Files are named by start
 * time stamp and VIN. A file that is ours but cannot be decoded is moved aside, unless it is in
 * use, of another version, outside the folder, or the run writes nothing. Hold locks a journal
 * chosen from a scan and rechecks it before MarkSuperseded rewrites it under that lock.
 */
#include "journal/Journal.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "platform/Storage.h"

namespace {

// Leads the problem text of every moved-aside file that List reports.
constexpr const char* kMovedAsideProblem = "moved aside as unusable";

// A version text as a file gave it, fit to show: letters, digits and marks only.
std::string PrintableVersion(const std::string& text) {
    std::string out;
    // Every byte outside 0x21 to 0x7E, space included, becomes '?'; for example "1.2 b" shows as
    // "1.2?b".
    for (char c : text) out += (c >= 0x21 && c <= 0x7E) ? c : '?';
    return out;
}

bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Orders by start time field by field, year first, with the path breaking ties between equal
// stamps.
auto Chronology(const JournalHeader& header, const std::string& path) {
    const JournalTime& t = header.startedAt;
    return std::tie(t.year, t.month, t.day, t.hour, t.minute, t.second, path);
}

// The VIN's letters and digits name the file; a VIN that has none (never read, or wiped) does not.
std::string VinForFileName(const std::array<uint8_t, 17>& vin) {
    std::string text;
    for (uint8_t c : vin)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) text += static_cast<char>(c);
    return text.empty() ? "unknown-vin" : text;
}

}  // namespace

Journal::Journal(Storage& storage) : storage_(storage) {}
Journal::~Journal() = default;

std::string Journal::Folder() const { return storage_.Folder(); }

// Returns the text between the second dash of the file name and the next dash or dot, but only if
// it has exactly 17 characters. A name stem ending in "-unknown-vin" yields "unknown", which has 7
// characters, so it gives empty text, as does a name with fewer than two dashes.
std::string Journal::VinOfFileName(const std::string& path) {
    // "20261210-130603Z-WVWZZZ1KZAW000123[-2].journal"
    const std::size_t name = path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1;
    const std::size_t first = path.find('-', name);
    const std::size_t second = first == std::string::npos ? first : path.find('-', first + 1);
    if (second == std::string::npos) return {};
    const std::size_t end = path.find_first_of("-.", second + 1);
    const std::string vin = path.substr(second + 1, end == std::string::npos ? std::string::npos : end - second - 1);
    return vin.size() == 17 ? vin : std::string();
}

// For example, a VIN with no letters or digits gives "<stamp>-unknown-vin" as the stem; the suffix
// is passed separately to Storage.
std::string Journal::NewFileStem(const JournalHeader& header) {
    return JournalTimeStamp(header.startedAt) + "-" + VinForFileName(header.vin);
}

// Each write path starts here: an empty folder name from Storage fails with this reason before any
// folder check.
bool Journal::FolderNamed(std::string& reason) const {
    if (!storage_.Folder().empty()) return true;
    reason = "the environment names no folder for the program's state";
    return false;
}

bool Journal::Begin(const JournalEntry& entry, std::string& reason) {
    if (!FolderNamed(reason)) return false;
    auto current = std::make_unique<JournalEntry>(entry);
    // Whatever progress the entry carried, the new journal starts as Saved.
    current->header.progress = JournalProgress::Saved;
    // The old journal, path and lock are dropped before anything can fail, so a failed Begin
    // leaves no current journal, and the later Mark calls then return true without writing.
    current_.reset();
    currentPath_.clear();
    lock_.reset();
    if (!storage_.CheckFolder(reason)) return false;
    std::string path;
    lock_ = storage_.CreateLocked(NewFileStem(current->header), kSuffix, EncodeJournal(*current), path, reason);
    if (!lock_) return false;
    // current_ and its path are set only after the file is created and locked.
    current_ = std::move(current);
    currentPath_ = path;
    return true;
}

// Writes a further journal file without making it current; the lock CreateLocked returns is not
// kept.
bool Journal::Add(const JournalEntry& entry, std::string& path, std::string& reason) {
    return FolderNamed(reason) && storage_.CheckFolder(reason) &&
           storage_.CreateLocked(NewFileStem(entry.header), kSuffix, EncodeJournal(entry), path, reason) != nullptr;
}

bool Journal::Mark(JournalProgress progress, std::string& reason) {
    // With no current journal this succeeds without writing anything.
    if (!current_) return true;
    const JournalProgress before = current_->header.progress;
    current_->header.progress = progress;
    if (storage_.WriteAtomically(currentPath_, EncodeJournal(*current_), reason, lock_.get())) return true;
    // The progress is set before encoding and put back if the atomic rewrite fails, so the
    // in-memory header does not run ahead of the file.
    current_->header.progress = before;
    return false;
}

bool Journal::MarkProgrammingStarted(std::string& reason) { return Mark(JournalProgress::ProgrammingStarted, reason); }
bool Journal::MarkWriteBackFinished(std::string& reason) { return Mark(JournalProgress::WriteBackFinished, reason); }
bool Journal::MarkWriteBackIncomplete(const std::array<int32_t, kSavedMarkCount>& notWrittenBack, std::string& reason) {
    if (!current_) return true;
    const auto before = current_->notWrittenBack;
    current_->notWrittenBack = notWrittenBack;
    if (Mark(JournalProgress::WriteBackIncomplete, reason)) return true;
    // notWrittenBack is put back too when the mark fails, for the same reason.
    current_->notWrittenBack = before;
    return false;
}
bool Journal::MarkFinished(std::string& reason) { return Mark(JournalProgress::Finished, reason); }

ReadOutcome Journal::ReadEntry(const std::string& path, JournalEntry& entry, std::string& problem, Unusable& unusable) {
    unusable = {};
    std::vector<uint8_t> bytes;
    const ReadOutcome read = storage_.Read(path, kMaxJournalFileSize, bytes, problem);
    // unread is set only when Storage reports Failed, not InUse. A decode failure also returns
    // Failed but leaves unread false, so callers can tell a disk failure from a bad file.
    unusable.unread = read == ReadOutcome::Failed;
    if (read != ReadOutcome::Read) return read;
    const JournalDecodeResult result = DecodeJournal(bytes, entry);
    if (result == JournalDecodeResult::Ok) return ReadOutcome::Read;
    problem = DecodeProblemText(result);
    // On a version mismatch the header's writtenBy may already be decoded; it is shown only in
    // printable form.
    if (OfAnotherVersion(result) && !entry.header.writtenBy.empty())
        problem += " (version " + PrintableVersion(entry.header.writtenBy) + ")";
    unusable.anotherVersion = OfAnotherVersion(result);
    // A file counts as ours if it decoded far enough not to be NotAJournal, or if its name ends
    // with the journal suffix.
    unusable.ours = result != JournalDecodeResult::NotAJournal || EndsWith(path, kSuffix);
    return ReadOutcome::Failed;
}

bool Journal::FolderFitToRead(const std::string& path, std::string& reason) {
    // Only a file inside the state folder needs the folder checked for reading; a file elsewhere
    // passes here and is checked by OwnFileOutside in Load.
    return !storage_.Holds(path) || storage_.CheckFolderForReading(reason);
}

std::unique_ptr<JournalFile> Journal::Load(const std::string& path, JournalProblem& problem) {
    // On return, problem always names the path; its text and its inUse and unread flags are filled
    // as the failure is found.
    problem = {path, "", ""};
    // A folder others may write to may hold anything under a journal's name; so may a file
    // elsewhere that is not the user's alone.
    if (!FolderFitToRead(path, problem.text)) return nullptr;
    if (!storage_.Holds(path) && !storage_.OwnFileOutside(path, problem.text)) {
        problem.text += "; to write it back, copy it into " + storage_.Folder() + " and resume from the copy";
        return nullptr;
    }
    auto file = std::make_unique<JournalFile>();
    file->path = path;
    Unusable unusable;
    const ReadOutcome read = ReadEntry(path, file->entry, problem.text, unusable);
    if (read == ReadOutcome::Read) return file;
    // inUse comes from the read outcome and unread from ReadEntry, so a file that fails to decode
    // is neither.
    problem.inUse = read == ReadOutcome::InUse;
    problem.unread = unusable.unread;
    const bool ours = unusable.ours, anotherVersion = unusable.anotherVersion;
    // A file that is not ours stays where it is, as does one in use, one another version of the
    // program wrote (that version can still read it), one moved aside already, and one the
    // operator keeps outside the state folder. A run that may write nothing moves nothing.
    if (std::string reason; ours && !problem.inUse && !anotherVersion && !writeNothing_ &&
                            !EndsWith(path, kAsideSuffix) && storage_.Holds(path) &&
                            !storage_.MoveAside(path, kAsideSuffix, problem.keptAs, reason))
        problem.text += "; " + reason;
    return nullptr;
}

std::vector<std::unique_ptr<JournalFile>> Journal::ScanUsable(std::vector<JournalProblem>& problems,
                                                              std::vector<std::string>* inUse) {
    std::vector<std::unique_ptr<JournalFile>> files;
    // A scan may come after another of the same run: what that one told is not told twice.
    const std::size_t problemsBefore = problems.size();
    const auto tell = [&](JournalProblem problem) {
        const bool told = std::any_of(problems.begin(), problems.end(), [&](const JournalProblem& p) {
            return p.path == problem.path && p.text == problem.text;
        });
        if (!told) problems.push_back(std::move(problem));
    };
    // If the folder fails the reading check, nothing is listed or loaded and no files are
    // returned.
    if (std::string reason; !storage_.CheckFolderForReading(reason)) {
        tell({storage_.Folder(), "", reason});
        return files;
    }
    std::vector<std::string> paths;
    // A failed listing is told as unread under the folder's path, and the scan goes on with
    // whatever paths the listing gave.
    if (std::string reason; !storage_.List(paths, reason)) {
        JournalProblem problem{storage_.Folder(), "", reason};
        problem.unread = true;
        tell(problem);
    }
    for (const std::string& path : paths) {
        if (!EndsWith(path, kSuffix)) continue;
        JournalProblem problem;
        // A file in use is not told as a problem; its path goes to inUse when the caller asks for
        // it, except for this run's own locked journal.
        if (auto file = Load(path, problem))
            files.push_back(std::move(file));
        else if (!problem.inUse)
            tell(std::move(problem));
        else if (inUse && path != currentPath_)
            inUse->push_back(path);
    }
    ForgetUnreadSinceGone(problems, problemsBefore);
    // Newest first, because the comparison uses greater-than: the latest start time leads, and
    // equal stamps fall back to descending path order.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return Chronology(a->entry.header, a->path) > Chronology(b->entry.header, b->path);
    });
    return files;
}

// A file the disk would not give may have gone between the listing and the read: another run
// moved it aside, or wrote it back and superseded it under another name. Only one still listed is
// unread; one the folder cannot list again at all is left as it is.
void Journal::ForgetUnreadSinceGone(std::vector<JournalProblem>& problems, std::size_t first) {
    // Only the problems this scan added are examined, and the folder is listed a second time only
    // if one of them is unread.
    const bool anyUnread = std::any_of(problems.begin() + static_cast<std::ptrdiff_t>(first), problems.end(),
                                       [](const JournalProblem& problem) { return problem.unread; });
    std::vector<std::string> paths;
    // A failed second listing returns early and keeps every flag.
    if (std::string reason; !anyUnread || !storage_.List(paths, reason)) return;
    // The folder's own problem keeps its unread flag, as does any file that is still listed.
    for (auto problem = problems.begin() + static_cast<std::ptrdiff_t>(first); problem != problems.end(); ++problem)
        if (problem->unread && problem->path != storage_.Folder() &&
            std::find(paths.begin(), paths.end(), problem->path) == paths.end())
            problem->unread = false;
}

std::vector<std::unique_ptr<JournalFile>> Journal::FindInterrupted(std::vector<JournalProblem>& problems,
                                                                   std::vector<std::string>* inUse) {
    std::vector<std::unique_ptr<JournalFile>> found;
    // Keeps only the journals that still need restoring and are not this run's own, in the scan's
    // newest-first order.
    for (auto& file : ScanUsable(problems, inUse))
        if (NeedsRestore(file->entry.header) && file->path != currentPath_) found.push_back(std::move(file));
    return found;
}

int Journal::Supersede(const EcuIdentity& ecu, std::initializer_list<JournalProgress> which,
                       std::vector<JournalProblem>& problems) {
    // Returns how many rewrites succeeded; failed rewrites are not added to problems. An unknown
    // ECU or a run that writes nothing supersedes nothing.
    if (!ecu.Known() || writeNothing_) return 0;
    int count = 0;
    for (auto& file : ScanUsable(problems)) {
        JournalHeader& header = file->entry.header;
        if (file->path == currentPath_ || !SameEcu(header.Identity(), ecu)) continue;
        if (std::find(which.begin(), which.end(), header.progress) == which.end()) continue;
        // When ProgrammingStarted is among `which`, journals that still need restoring are
        // superseded too; otherwise they are left as they are.
        const bool ecuHasItsData =
            std::find(which.begin(), which.end(), JournalProgress::ProgrammingStarted) != which.end();
        if (NeedsRestore(header) && !ecuHasItsData) continue;
        header.progress = JournalProgress::Superseded;
        std::string reason;
        // No lock is passed to this rewrite, unlike MarkSuperseded.
        if (storage_.WriteAtomically(file->path, EncodeJournal(file->entry), reason)) ++count;
    }
    return count;
}

Journal::HoldOutcome Journal::Hold(JournalFile& file, std::string& reason) {
    if (!FolderFitToRead(file.path, reason)) return HoldOutcome::Failed;
    std::vector<uint8_t> bytes;
    // Reads the file again, this time taking its lock into file.lock.
    switch (storage_.Read(file.path, kMaxJournalFileSize, bytes, reason, &file.lock)) {
    case ReadOutcome::Read: break;
    case ReadOutcome::InUse: return HoldOutcome::InUse;
    case ReadOutcome::Failed: return HoldOutcome::Failed;
    }
    // The same run's journal, still needed: else another run wrote it back or put another file
    // under its name between the choice and the lock.
    auto now = std::make_unique<JournalEntry>();
    const JournalHeader& chosen = file.entry.header;
    // The file is accepted only if it decodes, still needs restoring, and has the chosen entry's
    // VIN, hardware serial and start time.
    if (DecodeJournal(bytes, *now) != JournalDecodeResult::Ok || !NeedsRestore(now->header) ||
        now->header.vin != chosen.vin || now->header.hardwareSerial != chosen.hardwareSerial ||
        !(now->header.startedAt == chosen.startedAt)) {
        // The lock is released on a mismatch, so it is not kept for a journal that will not be
        // used.
        file.lock.reset();
        reason = "it changed while it was being read";
        return HoldOutcome::Changed;
    }
    // The entry just read replaces the chosen one, so a write-back uses what is on disk under the
    // lock.
    file.entry = *now;
    return HoldOutcome::Held;
}

bool Journal::MarkSuperseded(JournalFile& file, std::string& reason) {
    // Passes file.lock to the rewrite, so it expects Hold to have run first. The in-memory
    // progress stays Superseded even if the write fails.
    file.entry.header.progress = JournalProgress::Superseded;
    return storage_.WriteAtomically(file.path, EncodeJournal(file.entry), reason, file.lock.get());
}

std::vector<JournalListing> Journal::List() {
    // Lists every journal file and moved-aside journal for display, moving nothing aside. A failed
    // listing becomes an unusable entry under the folder's path.
    std::vector<JournalListing> listings;
    const auto entry = std::make_unique<JournalEntry>();
    std::vector<std::string> paths;
    if (std::string reason; !storage_.List(paths, reason)) listings.push_back({storage_.Folder(), false, {}, reason});
    for (const std::string& path : paths) {
        // A journal moved aside as unusable is listed too, with why: it is kept for support.
        const bool movedAside = EndsWith(path, kAsideSuffix) && path.find(kSuffix) != std::string::npos;
        if (!EndsWith(path, kSuffix) && !movedAside) continue;
        JournalListing listing{path, false, {}, {}};
        Unusable unusable;
        if (movedAside) {
            // A moved-aside file is read only for its problem text and never counts as usable,
            // even if it decodes.
            ReadEntry(path, *entry, listing.problem, unusable);
            listing.problem = std::string(kMovedAsideProblem) + (listing.problem.empty() ? "" : ": " + listing.problem);
        } else if (current_ && path == currentPath_) {
            // This run holds its own journal locked, so its header comes from memory instead of a
            // read.
            listing.usable = true;
            listing.header = current_->header;
        } else {
            const ReadOutcome read = ReadEntry(path, *entry, listing.problem, unusable);
            listing.usable = read == ReadOutcome::Read;
            listing.inUse = read == ReadOutcome::InUse;
            if (listing.usable) listing.header = entry->header;
        }
        listings.push_back(std::move(listing));
    }
    // Oldest run first; files that cannot be read after all of them.
    std::sort(listings.begin(), listings.end(), [](const JournalListing& a, const JournalListing& b) {
        // Usable entries sort before unusable ones. Within each group the order is by start time
        // and then path, oldest first, and unusable entries all carry default headers, so they
        // sort by path alone.
        if (a.usable != b.usable) return a.usable;
        return Chronology(a.header, a.path) < Chronology(b.header, b.path);
    });
    return listings;
}
