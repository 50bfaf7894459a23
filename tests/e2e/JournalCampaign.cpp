#include "JournalCampaign.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

#include "PowerCutDisk.h"
#include "RecordCheck.h"
#include "StationStorage.h"
#include "TemporaryFolder.h"
#include "UpdateRun.h"
#include "Workshop.h"
#include "app/GuidanceTexts.h"
#include "app/Texts.h"
#include "ecu/RecordTexts.h"
#include "ecu/SnapshotRecords.h"
#include "firmware/SplitMix64.h"
#include "journal/JournalFormat.h"
#include "journal/JournalTexts.h"
#include "platform/FolderStorage.h"
#include "sim/FaultRule.h"

namespace {

std::vector<std::string> FilesOf(Storage& storage) {
    std::vector<std::string> paths;
    std::string reason;
    storage.List(paths, reason);
    return paths;
}

// The journal as the disk holds it, read past any lock; empty when it is none.
std::unique_ptr<JournalEntry> JournalOnDisk(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto entry = std::make_unique<JournalEntry>();
    if (bytes.empty() || DecodeJournal(bytes, *entry) != JournalDecodeResult::Ok) return nullptr;
    return entry;
}

// The journal paths a text names: words of the folder ending in ".journal".
std::vector<std::string> PathsIn(const std::string& text, const std::string& folder) {
    std::vector<std::string> paths;
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at + 1)) {
        const std::size_t end = text.find(".journal", at);
        if (end == std::string::npos) break;
        const std::string path = text.substr(at, end + 8 - at);
        if (path.find_first_of(" \n\"") == std::string::npos) paths.push_back(path);
    }
    return paths;
}

enum class Operator { Truthful, DeclinesOwn, Unattended, ResumesNamed, NoResume };
const char* OperatorName(Operator o) {
    switch (o) {
    case Operator::Truthful: return "asked, truthful";
    case Operator::DeclinesOwn: return "asked, says no to its own journal";
    case Operator::Unattended: return "--yes";
    case Operator::ResumesNamed: return "--yes --resume";
    case Operator::NoResume: return "--yes --no-resume";
    }
    return "";
}

enum class Fault {
    None,
    Killed,
    PowerCut,
    OperatorStop,
    LineCut,
    KeyRefused,
    ChecksumFailed,
    UnexpectedRefusal,
    DiskFull,
    JournalLocked,
    StorageCut,
    RecordRefused,
    DiskFailing
};
const char* FaultName(Fault f) {
    switch (f) {
    case Fault::None: return "none";
    case Fault::Killed: return "process killed";
    case Fault::PowerCut: return "power cut";
    case Fault::OperatorStop: return "operator stop";
    case Fault::LineCut: return "line cut";
    case Fault::KeyRefused: return "key refused";
    case Fault::ChecksumFailed: return "checksum failed three times";
    case Fault::UnexpectedRefusal: return "unexpected refusal";
    case Fault::DiskFull: return "journal write failing";
    case Fault::JournalLocked: return "journal held by another run";
    case Fault::StorageCut: return "power cut inside a storage call";
    case Fault::RecordRefused: return "a record refused in the write-back";
    case Fault::DiskFailing: return "the disk failing part way through a call, a read or a listing";
    }
    return "";
}

struct StationEcu {
    std::unique_ptr<Workshop> shop;
    // Who it is and its data, as its first intact read gave them (known once a run kept a journal).
    bool known = false;
    EcuIdentity identity;
    std::unique_ptr<EcuDataSnapshot> reference;
    std::string version;             // the image's version, for its history entries
    bool needsData = false;          // a run started programming it since it last ended "Finished OK"
    bool released = false;           // the operator gave its saved data up (No, --no-resume)
    bool finished = false;           // its last run ended "Finished OK"
    std::vector<std::string> named;  // the journals its last run named
    std::map<std::string, std::vector<uint8_t>> originals;  // records before its first run
    // Records another tool changed while the ECU held its data: what they must hold now.
    std::map<std::string, std::vector<uint8_t>> edited;
    // The history the program must keep: the ECU's own before its first run, with the entries of
    // other tools since; the program's own entries come after these.
    std::vector<uint8_t> history;
    bool historyAfterFinish = false;  // `history` was taken after its last run had finished
};

class Station {
public:
    Station(uint64_t seed, bool wide)
        : random_(seed),
          world_(seed ^ 0x77AD3C1D5EEDull),
          failingDisk_(seed ^ 0xD15CFA11ull),
          wide_(wide),
          storage_(root_.File("state")) {
        const uint32_t count = 1 + random_.Below(3);
        for (uint32_t i = 0; i < count; ++i) {
            static constexpr std::array<std::array<uint8_t, 2>, 4> kModels{{{0, 0}, {0, 1}, {1, 0}, {17, 0}}};
            const auto& model = kModels[random_.Below(kModels.size())];
            sim::SimOptions options = EcuOfModel(model[0], model[1]);
            options.seed = seed * 8 + i + 1;
            options.keepIdentity = random_.Chance(30);
            const bool noVin = wide_ && world_.Chance(15);
            if (noVin) options.vin = "";  // never given one: unknown to the program from the start
            auto ecu = std::make_unique<StationEcu>();
            ecu->shop = std::make_unique<Workshop>(options, storage_);
            sim::Simulator& sim = ecu->shop->run.simulator;
            if (wide_ && world_.Chance(15)) {
                sim.WriteRecordByAnotherTool(kHistory, std::vector<uint8_t>(sim.RecordNow(kHistory).size(), 0));
                ++outcome_.world["ECUs with an empty history"];
            }
            if (noVin) ++outcome_.world["ECUs without a VIN"];
            ecu->history = sim.RecordNow(kHistory);
            ecus_.push_back(std::move(ecu));
        }
        outcome_.ecus = static_cast<int>(count);
    }

    CampaignOutcome Run() {
        constexpr int kMaxRuns = 14;
        while (outcome_.ok && outcome_.runs < kMaxRuns) {
            std::vector<std::size_t> open;
            for (std::size_t i = 0; i < ecus_.size(); ++i)
                if (!ecus_[i]->finished) open.push_back(i);
            if (open.empty()) break;
            OneRun(open[random_.Below(static_cast<uint32_t>(open.size()))]);
        }
        for (const auto& ecu : ecus_) outcome_.finishedEcus += ecu->finished;
        return std::move(outcome_);
    }

private:
    static constexpr const char* kHistory = "21 69";

    void OneRun(std::size_t index) {
        StationEcu& ecu = *ecus_[index];
        Workshop& shop = *ecu.shop;
        ++outcome_.runs;
        const Operator who = PickOperator(ecu);
        Fault fault = PickFault();
        if (wide_ && world_.Chance(8)) fault = Fault::StorageCut;
        if (wide_ && world_.Chance(5)) fault = Fault::RecordRefused;
        // Drawn apart from the rest of the world, so that a seed whose runs meet no failing disk
        // plays as it did before the disk could fail.
        if (wide_ && failingDisk_.Chance(5)) fault = Fault::DiskFailing;
        ++outcome_.faults[FaultName(fault)];
        // Another tool at one of the station's ECUs, this one or another; one that is finished is
        // not run again, so the run after the change is made at once as a check (rule f).
        std::string change;
        if (wide_) {
            const auto changed = static_cast<std::size_t>(world_.Below(static_cast<uint32_t>(ecus_.size())));
            const std::string what = ChangeBetweenRuns(*ecus_[changed]);
            if (!what.empty()) change = "ECU " + std::to_string(changed + 1) + ": " + what;
            if (!what.empty() && ecus_[changed]->finished) CheckNextRunChoice(changed);
            if (!outcome_.ok) {
                outcome_.steps.push_back("after run " + std::to_string(outcome_.runs - 1) + ", " + change);
                return;
            }
        }

        JournalSettings settings;
        settings.unattended = who != Operator::Truthful && who != Operator::DeclinesOwn;
        settings.noResume = who == Operator::NoResume;
        if (who == Operator::ResumesNamed) settings.resumeFrom = OwnNamed(ecu);
        shop.run.host().AnswerQuestionsBy(
            [this, &ecu, who](const ScriptedDialogHost::MessageBoxCall& box) { return Answer(ecu, who, box.text); });

        std::vector<sim::FaultRule> rules;
        const auto rule = [&](const std::string& text) {
            sim::FaultRule parsed;
            std::string error;
            if (sim::ParseFaultRule(text, parsed, error)) rules.push_back(parsed);
        };
        std::size_t cutAfterFrames = 0;
        switch (fault) {
        case Fault::Killed:
        case Fault::PowerCut:
        case Fault::OperatorStop:
            cutAfterFrames = random_.Chance(35) ? random_.Below(120) : random_.Below(kFramesOfAWholeRun);
            break;
        case Fault::LineCut:
            rule(std::string(random_.Chance(50) ? "cut" : "unplug") +
                 "@3D,nth=" + std::to_string(1 + random_.Below(kMemoryWritesOfAWholeRun)));
            break;
        case Fault::KeyRefused: rule("nrc=35@2708"); break;
        case Fault::ChecksumFailed:
            rule(random_.Chance(50) ? "wrong-crc@218300,count=3" : "wrong-crc@218301,count=3");
            break;
        case Fault::UnexpectedRefusal:
            rule("nrc=10@3D,nth=" + std::to_string(1 + random_.Below(kMemoryWritesOfAWholeRun)));
            break;
        case Fault::DiskFull: {
            // In the wide world the disk also fills up after the programming mark, when the run
            // goes on and only its later marks fail.
            const auto narrow = static_cast<int>(random_.Below(4));
            storage_.writesLeft = wide_ ? static_cast<int>(world_.Below(7)) : narrow;
            break;
        }
        case Fault::RecordRefused: rule("nrc=31@3B1C"); break;
        default: break;
        }
        shop.run.simulator.ReplaceFaults(rules);
        if (wide_) shop.run.simulator.Replug();  // the operator has mended the line a run cut

        // Another run, at another ECU of the station, holds that ECU's journal for the whole of
        // this one; or takes this ECU's journal while the operator is asked about it.
        if (fault == Fault::JournalLocked) {
            const bool holdOwn = world_.Chance(40);
            const std::vector<std::string> files = FilesOf(storage_);
            for (const std::string& path : files) {
                const auto entry = JournalOnDisk(path);
                // In the wide world, now and then this ECU's own: a window of its cut run still open.
                const bool own =
                    ecu.known && SameIdentity(entry ? entry->header.Identity() : EcuIdentity{}, ecu.identity);
                if (entry && NeedsRestore(entry->header) && (!own || (wide_ && holdOwn))) {
                    TakeForAnotherRun(path);
                    break;
                }
            }
            takeWhenAsked_ = true;
        }

        const sim::EcuReport before = shop.run.simulator.Report();
        const std::size_t boxesBefore = shop.run.host().MessageBoxes().size();
        const bool neededDataBefore = ecu.needsData;
        const std::size_t firstFrame = shop.run.line.WriteCount();
        std::string diskFailure;
        if (fault == Fault::DiskFailing) diskFailure = ArmDiskFailure();
        shop.StartProgram(settings);
        const std::string clock = wide_ ? SetClock(shop) : std::string();
        bool storageCut = false;
        if (fault == Fault::StorageCut) {
            // The power goes at one of the storage's flushes of this run: before it or after it.
            power_cut_disk::ArmCut(1 + static_cast<int>(world_.Below(8)), world_.Chance(50), [&] {
                storageCut = true;
                shop.run.line.PowerGone();
            });
        }
        CFlashDlg& dlg = shop.run.dlg();
        bool cut = false;
        bool closed = false;  // ended by the front end: the operator, or the lost line
        if (fault == Fault::StorageCut) {
            shop.run.RunUntil([&] { return dlg.RunEnded() || storageCut; }, kRunLimitMs);
            power_cut_disk::Disarm();
            cut = storageCut;
        } else if (cutAfterFrames > 0 || fault == Fault::Killed || fault == Fault::PowerCut ||
                   fault == Fault::OperatorStop) {
            shop.run.RunUntil(
                [&] { return dlg.RunEnded() || shop.run.line.WriteCount() - firstFrame >= cutAfterFrames; },
                kRunLimitMs);
            cut = !dlg.RunEnded();
        } else {
            sim::Simulator& ecuSim = shop.run.simulator;
            shop.run.RunUntil([&] { return dlg.RunEnded() || ecuSim.LineCut() || ecuSim.Unplugged(); }, kRunLimitMs);
            // The front end's watch: 30 s of silence, or the device gone, end the run.
            if (!dlg.RunEnded() && (ecuSim.LineCut() || ecuSim.Unplugged())) {
                shop.run.RunFor(30 * 1000);
                closed = dlg.EndRunOnLostLine(ecuSim.Unplugged() ? LineLoss::DeviceGone : LineLoss::Silent);
            }
        }
        if (cut && fault == Fault::OperatorStop) {
            dlg.OnClose();  // two Ctrl-C: the close steps
            closed = true;
        }
        const bool ended = dlg.RunEnded() || closed;
        storage_.writesLeft.reset();
        if (fault == Fault::DiskFailing) power_cut_disk::Disarm();  // the disk mended for the next run

        std::ostringstream step;
        step << "run " << outcome_.runs << ": ECU " << index + 1 << ", " << OperatorName(who);
        if (!settings.resumeFrom.empty()) step << " " << settings.resumeFrom;
        if (!clock.empty()) step << ", clock: " << clock;
        if (!change.empty()) step << ", before it " << change;
        step << ", fault: " << FaultName(fault) << diskFailure;
        if (!takenByAnotherRun_.empty()) step << " (" << takenByAnotherRun_.front()->path << ")";
        if (cut) step << " after " << cutAfterFrames << " frames";
        const std::vector<std::string> texts = shop.run.StatusTexts();
        step << ", ends: " << (ended ? (texts.empty() ? "" : texts.back()) : cut ? "cut off" : "still running");
        step << ", ECU " << EcuStateName(dlg.EcuStateNow());
        if (dlg.restoreSource) step << ", writing back " << dlg.restoreSource->path;
        {
            const auto boxes = shop.run.host().MessageBoxes();
            for (std::size_t i = boxesBefore; i < boxes.size(); ++i)
                step << "\n      box: " << boxes[i].text.substr(0, 160);
        }
        outcome_.steps.push_back(step.str());
        if (!ended && !cut) return Fail("the run neither ended nor was cut off within its time");

        LearnWhoTheEcuIs(ecu, dlg, LacksData(ecu, before));
        const bool killed = cut && fault != Fault::OperatorStop;
        const bool powerCut = fault == Fault::PowerCut || fault == Fault::StorageCut;
        const EcuState state = dlg.EcuStateNow();
        const bool programmingStarted = dlg.programmingStarted != 0;
        const bool restoring = dlg.restoreSource != nullptr;
        if (killed) {
            // Gone with no close steps: its locks go with it; a power cut takes the ECU's power too.
            shop.KillProgram();
            if (powerCut) {
                shop.run.simulator.PowerCycle(shop.run.bench.clock.NowMs() * 1000);
                // The station loses its power too: its disk keeps what the storage made durable.
                power_cut_disk::Cut();
            }
        }
        if (state == EcuState::Unprogrammed) ecu.needsData = true;
        if (neededDataBefore && !restoring && programmingStarted &&
            (who == Operator::NoResume || who == Operator::DeclinesOwn))
            ecu.released = true;
        // "Finished OK" with records the ECU refused: their journal is to be written back yet.
        ecu.finished = state == EcuState::Programmed && dlg.JournalToResume().empty();
        if (state == EcuState::Programmed && !ecu.finished) ecu.needsData = true;
        if (ecu.finished) ecu.needsData = false;

        // What this run names as the journal to finish from (and the journals its boxes name).
        ecu.named.clear();
        if (!killed) {
            if (std::string resume = dlg.JournalToResume(); !resume.empty()) ecu.named.push_back(resume);
            const auto boxes = shop.run.host().MessageBoxes();
            for (std::size_t i = boxesBefore; i < boxes.size(); ++i)
                for (const std::string& path : PathsIn(boxes[i].text, storage_.Folder())) ecu.named.push_back(path);
        }
        takenByAnotherRun_.clear();
        takeWhenAsked_ = false;

        CheckNamedJournals(ecu, dlg, killed);
        CheckRecoveryWords(shop, dlg, before, killed);
        CheckRecords();
        if (wide_) CheckNextRunChoice(index);
    }

    // Another tool at an ECU that holds its data, now and then: a record edited, or a history
    // entry of another update from a PC whose clock may be ahead. What the ECU must keep changes
    // with it.
    std::string ChangeBetweenRuns(StationEcu& ecu) {
        if (ecu.needsData || !world_.Chance(20)) return {};
        sim::Simulator& sim = ecu.shop->run.simulator;
        if (world_.Chance(50)) {
            static constexpr std::array<const char*, 4> kRecords{"21 1C", "21 12", "1A 40", "21 25"};
            const char* name = kRecords[world_.Below(kRecords.size())];
            const std::vector<uint8_t> now = sim.RecordNow(name);
            std::vector<uint8_t> atStart = now;
            for (const auto& record : sim.Report().changedRecords)
                if (record.record == name) atStart = record.atStart;
            // Every byte other than it was at the start and is now, so that a lost edit shows.
            std::vector<uint8_t> value(now.size());
            for (std::size_t i = 0; i < value.size(); ++i) do
                    value[i] = static_cast<uint8_t>(world_.Next());
                while (value[i] == now[i] || value[i] == atStart[i]);
            if (!sim.WriteRecordByAnotherTool(name, value)) return {};
            ecu.edited[name] = value;
            ++outcome_.world["records edited by another tool"];
            return std::string("another tool edited ") + name;
        }
        std::vector<uint8_t> history = sim.RecordNow(kHistory);
        std::size_t slot = 0;
        while (slot < 9 && history[slot * 16] >= 0x01 && history[slot * 16] <= 0x31) ++slot;
        const auto bcd = [](uint32_t v) { return static_cast<uint8_t>((v / 10) << 4 | v % 10); };
        const uint32_t year = 26 + world_.Below(5);  // its PC's clock: this year, or years ahead
        const uint8_t entry[16] = {bcd(1 + world_.Below(28)),
                                   bcd(1 + world_.Below(12)),
                                   bcd(year),
                                   '9',
                                   '9',
                                   '9',
                                   'E',
                                   'o',
                                   't',
                                   'h',
                                   'e',
                                   'r',
                                   'p',
                                   'c',
                                   0,
                                   0};
        std::copy(std::begin(entry), std::end(entry), history.begin() + static_cast<long>(slot * 16));
        std::fill_n(history.begin() + static_cast<long>((slot + 1) % 10 * 16), 16, uint8_t{0});
        sim.WriteRecordByAnotherTool(kHistory, history);
        ecu.history = history;
        ecu.historyAfterFinish = ecu.finished;
        ++outcome_.world["history entries of another PC"];
        return "another PC added a history entry dated 20" + std::to_string(year);
    }

    // The station's disk fails during a run: a write part way (full, or an input/output error), a
    // read of a journal, or the listing of the folder. It is mended after the run.
    std::string ArmDiskFailure() {
        using power_cut_disk::Failing;
        const uint32_t roll = failingDisk_.Below(3);
        const int error = failingDisk_.Chance(50) ? ENOSPC : EIO;
        if (roll == 0) {
            const int n = 1 + static_cast<int>(failingDisk_.Below(8));
            power_cut_disk::ArmFailure(Failing::Writes, n, error);
            return std::string(" (at write ") + std::to_string(n) + (error == ENOSPC ? ", disk full)" : ", I/O error)");
        }
        if (roll == 1) {
            const int n = 1 + static_cast<int>(failingDisk_.Below(4));
            power_cut_disk::ArmFailure(Failing::Reads, n, EIO);
            return " (at read " + std::to_string(n) + ")";
        }
        power_cut_disk::ArmFailure(Failing::Listings, 1 + static_cast<int>(failingDisk_.Below(2)), EIO);
        return " (listing)";
    }

    // The station's clock for a run: mostly a little later than the last, now and then the next
    // days, set back, ahead, in another time zone, or just before midnight so the run crosses it.
    // The local time runs with the run.
    std::string SetClock(Workshop& shop) {
        const uint32_t roll = world_.Below(100);
        std::string what = "later the same day";
        int64_t minutes = 7 + world_.Below(30);
        if (roll < 12) {
            what = "days later";
            minutes = 24 * 60 * (1 + world_.Below(3));
        } else if (roll < 22) {
            what = "set back a day";
            minutes = -24 * 60 - static_cast<int64_t>(world_.Below(120));
        } else if (roll < 30) {
            what = "months ahead";
            minutes = 24 * 60 * (30 + world_.Below(400));
        } else if (roll < 38) {
            what = "another time zone";
            minutes = (world_.Chance(50) ? 1 : -1) * 60 * static_cast<int64_t>(1 + world_.Below(13));
        }
        clockMinutes_ += minutes;
        if (roll >= 38 && roll < 48) {
            what = "just before midnight";
            constexpr int64_t kDay = 24 * 60, kFirstMinute = 9 * 60;
            clockMinutes_ = ((kFirstMinute + clockMinutes_) / kDay + 1) * kDay - kFirstMinute - 1 - world_.Below(3);
        }
        ++outcome_.world["clock " + what];
        const std::tm at = StationTime();
        shop.run.bench.clock.RunLocalTimeFrom(at);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &at);
        return what + " (" + text + ")";
    }

    // Minutes since 2026-12-10 00:00 as a calendar time.
    std::tm StationTime() const {
        using namespace std::chrono;
        const sys_seconds at = sys_days{2026y / December / 10} + minutes{9 * 60 + clockMinutes_};
        const sys_days day = floor<days>(at);
        const year_month_day date{day};
        const hh_mm_ss time{at - day};
        return VirtualClock::CalendarTime(int(date.year()), unsigned(date.month()), unsigned(date.day()),
                                          int(time.hours().count()), int(time.minutes().count()), 0);
    }

    // f: the run after this one, made as the console's --yes --dry-run makes it: it writes back
    // only what an ECU lacks, and never programs an ECU that lacks its data with what it reads.
    void CheckNextRunChoice(std::size_t index) {
        if (!outcome_.ok) return;
        StationEcu& ecu = *ecus_[index];
        if (ecu.released) return;  // the operator gave its data up: any of its journals may be right now
        Workshop& shop = *ecu.shop;
        shop.run.simulator.ReplaceFaults({});
        shop.run.simulator.Replug();
        const std::size_t boxesBefore = shop.run.host().MessageBoxes().size();
        shop.StartDryRun(Unattended());
        CFlashDlg& dlg = shop.run.dlg();
        shop.run.RunUntil([&] { return dlg.RunEnded() || dlg.imageIndex != 0; }, kRunLimitMs);
        // A dry run ends there, and lets go of the journal it took.
        struct EndsThere {
            Workshop& shop;
            ~EndsThere() { shop.KillProgram(); }
        } endsThere{shop};
        const sim::EcuReport report = shop.run.simulator.Report();
        const std::string which = "ECU " + std::to_string(index + 1);
        const bool lacks = LacksData(ecu, report);
        if (dlg.restoreSource) {
            const JournalEntry& entry = dlg.restoreSource->entry;
            // Writing back the very records the ECU holds costs nothing; other records, its own.
            if (!lacks && dlg.snapshotReadAtStart && !SameRecords(entry.snapshot, dlg.snapshotReadAtStart->snapshot))
                return Fail("f: the next run would write back " + dlg.restoreSource->path + " into " + which +
                            ", which holds other data of its own");
            if (!lacks) return;
            if (ecu.reference && !SameRecords(entry.snapshot, *ecu.reference))
                return Fail("f: the next run would write back " + dlg.restoreSource->path + " into " + which +
                            ", a journal that does not hold its data");
            return;
        }
        if (!lacks) return;
        std::string said;
        const auto boxes = shop.run.host().MessageBoxes();
        for (std::size_t i = boxesBefore; i < boxes.size(); ++i) said += "\n  box: " + boxes[i].text.substr(0, 300);
        if (!shop.run.StatusTexts().empty()) said += "\n  status: " + shop.run.StatusTexts().back();
        if (!dlg.RunEnded()) {
            return Fail("f: the next run would program " + which + ", which lacks its data, with the records it reads" +
                        said + JournalLines(ecu));
        }
        // Waiting for another run of the station to let go of a journal that may be this ECU's.
        if (shop.run.StatusTexts().back() == Text::NotProgrammedJournalInUse) return;
        std::vector<std::string> named;
        if (std::string resume = dlg.JournalToResume(); !resume.empty()) named.push_back(resume);
        for (std::size_t i = boxesBefore; i < boxes.size(); ++i)
            for (const std::string& path : PathsIn(boxes[i].text, storage_.Folder())) named.push_back(path);
        for (const std::string& path : named)
            if (HoldsDataOf(ecu, path)) return;
        Fail("f: the next run stops at " + which + ", which lacks its data, naming no journal that holds it" + said +
             JournalLines(ecu));
    }

    // The operator answers as a person at that car would: yes to this ECU's own journal, no to
    // another's; one who declines says no to its own too. Never programs without a journal.
    MessageResult Answer(const StationEcu& ecu, Operator who, const std::string& text) {
        if (text.find(Text::ProgramWithoutCopy) != std::string::npos) return MessageResult::No;
        const std::vector<std::string> paths = PathsIn(text, storage_.Folder());
        bool own = false;
        if (!paths.empty()) {
            const auto entry = JournalOnDisk(paths.back());
            own = entry && ecu.known && SameIdentity(entry->header.Identity(), ecu.identity);
            // Someone who knows the car writes back only data it lacks, and only its own as it
            // last held it (another tool may have changed it since).
            if (wide_) own = own && ecu.needsData && (!ecu.reference || SameRecords(entry->snapshot, *ecu.reference));
        } else if (text.find(Text::JournalHeading) != std::string::npos ||
                   text.find(Text::InterruptedRunOfThisEcu) != std::string::npos) {
            // The journal's identity comes first in the box: its VIN, or where it has none its serial.
            const std::string shown = text.substr(0, text.find(Text::ThisEcuHeading));
            own = ecu.known && (shown.find(VinText(ecu.identity)) != std::string::npos ||
                                (!ecu.identity.Known() &&
                                 shown.find(HardwareSerialText(ecu.identity.hardwareSerial)) != std::string::npos));
            if (wide_) own = own && ecu.needsData;
        } else {
            return MessageResult::Yes;
        }
        if (own && takeWhenAsked_) {
            for (const std::string& path : FilesOf(storage_)) {
                const auto entry = JournalOnDisk(path);
                if (entry && NeedsRestore(entry->header) && SameIdentity(entry->header.Identity(), ecu.identity))
                    TakeForAnotherRun(path);
            }
        }
        return own && who != Operator::DeclinesOwn ? MessageResult::Yes : MessageResult::No;
    }

    void TakeForAnotherRun(const std::string& path) {
        JournalProblem problem;
        auto file = otherRun_.Load(path, problem);
        std::string reason;
        if (file && otherRun_.Hold(*file, reason) == Journal::HoldOutcome::Held)
            takenByAnotherRun_.push_back(std::move(file));
    }

    static bool SameIdentity(const EcuIdentity& a, const EcuIdentity& b) {
        return a.vin == b.vin && a.hardwareSerial == b.hardwareSerial;
    }
    static std::string VinText(const EcuIdentity& identity) {
        return "VIN: " + std::string(identity.vin.begin(), identity.vin.end());
    }

    Operator PickOperator(const StationEcu& ecu) {
        const uint32_t roll = random_.Below(100);
        if (roll < 30) return Operator::Truthful;
        if (roll < 34) return Operator::DeclinesOwn;
        if (roll < 64) return Operator::Unattended;
        if (roll < 96) return OwnNamed(ecu).empty() ? Operator::Unattended : Operator::ResumesNamed;
        return Operator::NoResume;
    }

    // A journal the last run named that holds this ECU's data: what an operator copies from the
    // screen for --resume.
    std::string OwnNamed(const StationEcu& ecu) const {
        for (const std::string& path : ecu.named) {
            const auto entry = JournalOnDisk(path);
            if (entry && ecu.known && SameIdentity(entry->header.Identity(), ecu.identity)) return path;
        }
        return {};
    }

    Fault PickFault() {
        static constexpr std::array<std::pair<Fault, uint32_t>, 10> kWeights{{{Fault::None, 18},
                                                                              {Fault::Killed, 15},
                                                                              {Fault::PowerCut, 10},
                                                                              {Fault::OperatorStop, 10},
                                                                              {Fault::LineCut, 10},
                                                                              {Fault::KeyRefused, 7},
                                                                              {Fault::ChecksumFailed, 7},
                                                                              {Fault::UnexpectedRefusal, 8},
                                                                              {Fault::DiskFull, 8},
                                                                              {Fault::JournalLocked, 7}}};
        uint32_t roll = random_.Below(100);
        for (const auto& [fault, weight] : kWeights) {
            if (roll < weight) return fault;
            roll -= weight;
        }
        return Fault::None;
    }

    // A run that kept a journal of an ECU that held its own data tells who it is and what its
    // data is now (a write-back or a "Finished OK" adds a history entry to it).
    void LearnWhoTheEcuIs(StationEcu& ecu, const CFlashDlg& dlg, bool wipedBefore) {
        if (wipedBefore || dlg.restoreSource) return;
        const std::string path = dlg.JournalPath();
        if (path.empty()) return;
        const auto entry = JournalOnDisk(path);
        if (!entry) return;
        if (!ecu.known) {
            ecu.known = true;
            ecu.identity = entry->header.Identity();
        }
        ecu.reference = std::make_unique<EcuDataSnapshot>(entry->snapshot);
    }

    // d: the journals named for finishing the update are ones --resume accepts.
    void CheckNamedJournals(const StationEcu& ecu, const CFlashDlg& dlg, bool killed) {
        if (killed) return;
        const std::string resume = dlg.JournalToResume();
        if (resume.empty()) return;
        const auto entry = JournalOnDisk(resume);
        if (!entry || !NeedsRestore(entry->header))
            return Fail("d: the run names " + resume + " to finish from, which --resume refuses (" +
                        (entry ? ProgressName(entry->header.progress) : "unreadable") + ")");
        // An ECU whose data the operator gave up is programmed as it reads now, wiped VIN and all.
        if (ecu.known && !ecu.released && !SameIdentity(entry->header.Identity(), ecu.identity))
            return Fail("d: the run names " + resume + ", a journal of another ECU");
    }

    // e: the recovery steps exactly when the run left the ECU changed.
    void CheckRecoveryWords(Workshop& shop, const CFlashDlg& dlg, const sim::EcuReport& before, bool killed) {
        if (killed) return;
        const sim::EcuReport after = shop.run.simulator.Report();
        const auto count = [](const sim::EcuReport& report, uint8_t service) {
            const auto it = report.requestsPerService.find(service);
            return it == report.requestsPerService.end() ? 0u : it->second;
        };
        const bool written = count(after, 0x3D) > count(before, 0x3D);
        const std::string words = dlg.ClosingWords(false);
        const bool recovery = words.rfind(Text::EcuNotProgrammed, 0) == 0;
        if (written && dlg.EcuStateNow() != EcuState::Programmed && !recovery)
            return Fail("e: the run wrote to the ECU and did not finish, but says: " + words);
        if (recovery && dlg.programmingStarted == 0) return Fail("e: recovery steps for an ECU never changed");
    }

    // a, b, c over every ECU of the station.
    void CheckRecords() {
        if (!outcome_.ok) return;
        std::vector<sim::EcuReport> reports;
        for (const auto& ecu : ecus_) reports.push_back(ecu->shop->run.simulator.Report());
        for (std::size_t e = 0; e < ecus_.size(); ++e) {
            StationEcu& ecu = *ecus_[e];
            for (const auto& record : reports[e].changedRecords) ecu.originals.emplace(record.record, record.atStart);
            // a: another ECU's own value of a record, where it differs from this ECU's.
            for (const auto& record : reports[e].changedRecords) {
                for (std::size_t f = 0; f < ecus_.size(); ++f) {
                    if (f == e) continue;
                    const auto theirs = ecus_[f]->originals.find(record.record);
                    if (theirs == ecus_[f]->originals.end() || theirs->second == record.atStart) continue;
                    if (record.now == theirs->second)
                        return Fail("a: ECU " + std::to_string(e + 1) + " holds ECU " + std::to_string(f + 1) +
                                    "'s record " + record.record);
                }
            }
            if (ecu.released) continue;
            // b: finished, with every record of its own back.
            if (ecu.finished && !FinishedWithItsRecords(ecu, reports[e]))
                return Fail("b: ECU " + std::to_string(e + 1) +
                            " ended Finished OK without its records: " + RecordLines(ecu, reports[e]));
            // c: its data within reach, where the ECU no longer holds it.
            if (LacksData(ecu, reports[e]) && (!ecu.reference || !DataInReach(ecu)))
                return Fail("c: ECU " + std::to_string(e + 1) + " lacks its data and no journal holds it" +
                            JournalLines(ecu));
        }
    }

    // Finished: every record as the ECU must hold it, the repairs made, and its history kept with
    // any number of the program's entries after it (each run that wrote its entry before it was
    // cut off may have left one), dated by whatever clock the station had.
    bool FinishedWithItsRecords(const StationEcu& ecu, const sim::EcuReport& report) const {
        return !LacksData(ecu, report) && RecordLines(ecu, report).empty();
    }

    // What is not as it must be, a line each.
    std::string RecordLines(const StationEcu& ecu, const sim::EcuReport& report) const {
        std::vector<std::string> leftOut{kHistory};  // compared below, entry by entry
        for (const auto& [name, value] : ecu.edited) leftOut.push_back(name);
        ExpectedRecords expected{{}, {}, "tester", leftOut};
        std::string lines;
        for (const std::string& problem : RecordProblems(report, expected)) lines += "\n  " + problem;
        for (const auto& [name, value] : ecu.edited)
            if (!HoldsEdit(report, name, value)) lines += "\n  " + name + " lost what another tool wrote";
        if (!HistoryKept(ecu.history, ecu.shop->run.simulator.RecordNow(kHistory), report.version,
                         ecu.historyAfterFinish ? 0 : 1))
            lines += "\n  21 69 lost an entry, or holds one that is not the program's";
        return lines;
    }

    // The history as `kept`, with `fewest` to `runs` entries of the program added the way it adds
    // them: each into the first unused slot (the last when all are used), the slot after it emptied.
    bool HistoryKept(std::vector<uint8_t> kept, const std::vector<uint8_t>& now, const std::string& version,
                     int fewest) const {
        if (kept.size() != now.size() || kept.size() != 160) return false;
        if (fewest == 0 && kept == now) return true;
        std::vector<bool> ours(10, false);
        for (int entries = 1; entries <= outcome_.runs; ++entries) {
            std::size_t slot = 0;
            while (slot < 9 && kept[slot * 16] >= 0x01 && kept[slot * 16] <= 0x31) ++slot;
            kept[slot * 16] = 0x01;  // used: its content is checked below
            ours[slot] = true;
            const std::size_t next = (slot + 1) % 10;
            std::fill_n(kept.begin() + static_cast<long>(next * 16), 16, uint8_t{0});
            ours[next] = false;
            bool same = true;
            for (std::size_t e = 0; e < 10 && same; ++e) {
                const auto at = [&](const std::vector<uint8_t>& h) { return h.begin() + static_cast<long>(e * 16); };
                if (!ours[e]) {
                    same = std::equal(at(kept), at(kept) + 16, at(now));
                    continue;
                }
                const std::string user(at(now) + 7, at(now) + 13);
                same = now[e * 16] >= 0x01 && now[e * 16] <= 0x31 &&
                       std::equal(version.begin(), version.end(), at(now) + 3) && user == "tester";
            }
            if (same) return true;
        }
        return false;
    }

    // Records the ECU no longer holds as it must: an erase left its configuration at the
    // factory's values, or something wrote older data over it. The repaired records and the
    // history change by design.
    bool LacksData(const StationEcu& ecu, const sim::EcuReport& report) const {
        for (const auto& record : report.changedRecords) {
            if (record.record == "21 17" || record.record == "21 33" || record.record == kHistory) continue;
            const auto edited = ecu.edited.find(record.record);
            if (record.now != (edited == ecu.edited.end() ? record.atStart : edited->second)) return true;
        }
        for (const auto& [name, value] : ecu.edited)
            if (!HoldsEdit(report, name, value)) return true;
        return false;
    }

    // An edit always changes every byte, so a record that reads as it did at the start has lost it.
    static bool HoldsEdit(const sim::EcuReport& report, const std::string& name, const std::vector<uint8_t>& value) {
        return std::any_of(report.changedRecords.begin(), report.changedRecords.end(),
                           [&](const auto& record) { return record.record == name && record.now == value; });
    }

    // The records of two snapshots but the history, which every update adds to.
    static bool SameRecords(const EcuDataSnapshot& a, const EcuDataSnapshot& b) {
        for (const SnapshotRecord& record : SnapshotRecords()) {
            if (record.markIndex < 0) continue;
            if (std::memcmp(FieldOf(a, record), FieldOf(b, record), record.fieldSize) != 0) return false;
        }
        return true;
    }

    // The journal at `path` holds the ECU's data as a later run needs it: its records (the history
    // is its own matter, rule b).
    bool HoldsDataOf(const StationEcu& ecu, const std::string& path) const {
        const auto entry = JournalOnDisk(path);
        return entry && ecu.reference && NeedsRestore(entry->header) &&
               SameIdentity(entry->header.Identity(), ecu.identity) && SameRecords(entry->snapshot, *ecu.reference);
    }

    bool DataInReach(const StationEcu& ecu) {
        const std::vector<std::string> paths = FilesOf(storage_);
        return std::any_of(paths.begin(), paths.end(), [&](const std::string& path) { return HoldsDataOf(ecu, path); });
    }

    // The folder's journals as the disk holds them, for a failure's text.
    std::string JournalLines(const StationEcu& ecu) {
        std::string lines;
        for (const std::string& path : FilesOf(storage_)) {
            const auto entry = JournalOnDisk(path);
            lines += "\n  " + path + ": ";
            if (!entry) {
                lines += "unreadable";
                continue;
            }
            lines += ProgressName(entry->header.progress);
            lines += SameIdentity(entry->header.Identity(), ecu.identity) ? ", this ECU's" : ", another ECU's";
            if (ecu.reference) {
                const auto* a = reinterpret_cast<const uint8_t*>(&entry->snapshot);
                const auto* b = reinterpret_cast<const uint8_t*>(ecu.reference.get());
                const auto differs = std::mismatch(a, a + sizeof(EcuDataSnapshot), b).first;
                lines += differs == a + sizeof(EcuDataSnapshot)
                             ? ", its data"
                             : ", other data from byte " + std::to_string(differs - a) + " of the snapshot on";
            }
        }
        return lines;
    }

    void Fail(const std::string& why) {
        if (!outcome_.ok) return;
        outcome_.ok = false;
        outcome_.failure = why;
    }

    // A whole update's frames and memory writes, roughly: where a cut may fall.
    static constexpr uint32_t kFramesOfAWholeRun = 6000;
    static constexpr uint32_t kMemoryWritesOfAWholeRun = 5000;
    static constexpr uint64_t kRunLimitMs = 30 * 60 * 1000;

    SplitMix64 random_;
    SplitMix64 world_;        // the wide world's draws, apart, so that the narrow world's seeds stay as they were
    SplitMix64 failingDisk_;  // the failing disk's draws, apart again
    bool wide_;
    int64_t clockMinutes_ = 0;  // the station's clock, in minutes from its first day's 09:00
    TemporaryFolder root_;
    StationStorage storage_;
    power_cut_disk::Watch disk_{storage_.Folder()};
    // Another program of the station, on the same folder.
    FolderStorage otherInstance_{storage_.Folder()};
    Journal otherRun_{otherInstance_};
    std::vector<std::unique_ptr<JournalFile>> takenByAnotherRun_;
    bool takeWhenAsked_ = false;
    std::vector<std::unique_ptr<StationEcu>> ecus_;
    CampaignOutcome outcome_;
};

}  // namespace

CampaignOutcome RunCampaign(uint64_t seed, bool wide) {
    // The power cuts test nothing if the disk model keeps what was never made durable.
    static const std::string diskModelProblem = [] {
        const TemporaryFolder folder;
        return power_cut_disk::SelfCheck(folder.Path().string());
    }();
    if (!diskModelProblem.empty()) {
        CampaignOutcome outcome;
        outcome.ok = false;
        outcome.failure = "the power-cut disk model: " + diskModelProblem;
        return outcome;
    }
    return Station(seed, wide).Run();
}
