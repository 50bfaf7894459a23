/*
 * Checks the journal file's encoding and decoding: its CRC-32, a round trip of every field,
 * reading of an earlier format, cutting of overlong texts, and the result DecodeJournal gives for
 * truncated, altered, foreign, newer or malformed bytes. Offsets into an encoded sample are worked
 * out from ProgressAt, the trailing four-byte checksum and fixed field sizes. Reseal recomputes
 * that checksum after an edit, so that only the content is judged. The last test ties the
 * snapshot's layout id to the format version.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "FlashUpdaterVersion.h"
#include "JournalSamples.h"
#include "journal/JournalFormat.h"

namespace {

// Rewrites the trailing checksum so that a deliberate change of content is seen as valid bytes.

JournalDecodeResult Decode(const std::vector<uint8_t>& bytes) {
    // Decodes into a throwaway entry and returns only the verdict, for checks that do not look at
    // the fields.
    auto out = std::make_unique<JournalEntry>();
    return DecodeJournal(bytes, *out);
}

TEST(JournalFormat, Crc32CheckValue) {
    const std::string text = "123456789";
    // The standard CRC-32 check value for the nine ASCII digits, which pins down the CRC variant
    // in one comparison.
    EXPECT_EQ(Crc32({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), 0xCBF43926u);
}

TEST(JournalFormat, EveryFieldSurvivesTheRoundTrip) {
    // Runs once without and once with the optional block of records read at the start.
    for (bool readAtStart : {false, true}) {
        const auto entry = SampleEntry();
        entry->ownHistoryEntry.slot = 4;
        entry->ownHistoryEntry.bytes = {0x09, 0x12, 0x26, 0, 0, 0, 0, 't', 'e', 's', 't', 'e', 'r', 0, 0, 0};
        entry->header.progress = JournalProgress::WriteBackIncomplete;
        // A WriteBackIncomplete journal must name at least one record left out; otherwise the
        // decoder calls it Malformed, as the invalid-content test shows.
        entry->notWrittenBack[3] = 1;
        if (readAtStart) {
            entry->hasRecordsReadAtStart = true;
            std::memset(&entry->recordsReadAtStart, 0x5A, sizeof entry->recordsReadAtStart);
            entry->marksReadAtStart[7] = 1;
        }
        const std::vector<uint8_t> bytes = EncodeJournal(*entry);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + kMagicSize), "FLASH UPDATER JOURNAL\n");

        auto out = std::make_unique<JournalEntry>();
        ASSERT_EQ(DecodeJournal(bytes, *out), JournalDecodeResult::Ok);
        const JournalHeader& a = entry->header;
        const JournalHeader& b = out->header;
        EXPECT_EQ(b.progress, a.progress);
        EXPECT_EQ(b.vin, a.vin);
        EXPECT_EQ(b.hardwareSerial, a.hardwareSerial);
        EXPECT_EQ(b.modelCode, a.modelCode);
        EXPECT_EQ(b.variant, a.variant);
        EXPECT_EQ(b.softwareDate, a.softwareDate);
        EXPECT_EQ(b.softwareTime, a.softwareTime);
        EXPECT_EQ(b.softwareVersion, a.softwareVersion);
        EXPECT_EQ(b.imageIndex, a.imageIndex);
        EXPECT_TRUE(b.startedAt == a.startedAt);
        EXPECT_EQ(std::memcmp(&out->snapshot, &entry->snapshot, sizeof entry->snapshot), 0);
        EXPECT_EQ(out->savedMarks, entry->savedMarks);
        EXPECT_EQ(out->hasRecordsReadAtStart, readAtStart);
        EXPECT_EQ(out->ownHistoryEntry, entry->ownHistoryEntry);
        EXPECT_EQ(out->notWrittenBack, entry->notWrittenBack);
        // writtenBy comes back as this build's version.
        EXPECT_EQ(b.writtenBy, FLASH_UPDATER_VERSION);
        if (readAtStart) {
            EXPECT_EQ(std::memcmp(&out->recordsReadAtStart, &entry->recordsReadAtStart, sizeof entry->snapshot), 0);
            EXPECT_EQ(out->marksReadAtStart, entry->marksReadAtStart);
        }
    }
}

// Written by the previous version: no layout id, its time local, nothing after the marks.
TEST(JournalFormat, AJournalOfTheFirstFormatIsReadWithItsTimeTakenAsLocal) {
    const std::vector<uint8_t> bytes = FirstFormatBytes(*SampleEntry());

    const char* zone = std::getenv("TZ");
    const std::string saved = zone ? zone : "";
    // setenv and tzset change the zone for the whole process, so the previous TZ, or its absence,
    // is put back right after decoding, before any assertion can return early.
    setenv("TZ", "CET-2", 1);  // two hours east of UTC, no daylight saving
    tzset();
    auto out = std::make_unique<JournalEntry>();
    const JournalDecodeResult result = DecodeJournal(bytes, *out);
    if (zone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    ASSERT_EQ(result, JournalDecodeResult::Ok);
    // With the zone two hours east, the stored local hour 13 comes back as 11, so startedAt is
    // held in UTC.
    const JournalTime& t = out->header.startedAt;  // 13:06:03 local
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second}),
              std::vector<int>({2026, 12, 10, 11, 6, 3}));
    EXPECT_EQ(std::memcmp(&out->snapshot, &SampleEntry()->snapshot, sizeof out->snapshot), 0);
    EXPECT_FALSE(out->hasRecordsReadAtStart);
    EXPECT_TRUE(out->header.firstFormat) << "its progress is not to be trusted";
    EXPECT_EQ(out->ownHistoryEntry.slot, -1) << "it knew no entry of its own";
    // Encoding again writes the current format, so the decoded copy no longer carries firstFormat.
    ASSERT_EQ(DecodeJournal(EncodeJournal(*out), *out), JournalDecodeResult::Ok);
    EXPECT_FALSE(out->header.firstFormat);
}

TEST(JournalFormat, OverlongTextsAreCut) {
    auto entry = SampleEntry();
    entry->header.softwareDate = std::string(200, 'd');
    auto out = std::make_unique<JournalEntry>();
    ASSERT_EQ(DecodeJournal(EncodeJournal(*entry), *out), JournalDecodeResult::Ok);
    // The 200-character date is not refused; it decodes as exactly kMaxSoftwareText characters.
    EXPECT_EQ(out->header.softwareDate, std::string(kMaxSoftwareText, 'd'));
}

TEST(JournalFormat, DamageIsNeverTakenForAJournal) {
    const std::vector<uint8_t> good = EncodeJournal(*SampleEntry());

    // Every strict prefix of a valid journal, from zero bytes up to one byte short, must fail to
    // decode.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_NE(Decode({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)}), JournalDecodeResult::Ok)
            << size;

    // From the progress byte on, one bit is flipped in every 97th byte, and the checksum must
    // catch each flip. The bytes before it are the magic and the format byte, which the header
    // test shows give other results.
    for (std::size_t at = ProgressAt(good); at < good.size(); at += 97) {
        std::vector<uint8_t> bytes = good;
        bytes[at] ^= 0x10;
        EXPECT_EQ(Decode(bytes), JournalDecodeResult::ChecksumMismatch) << at;
    }

    // A single extra byte shifts what is read as the trailing checksum, so it fails as a mismatch.
    // The resealed insertion at the end of the invalid-content test fails differently.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_EQ(Decode(longer), JournalDecodeResult::ChecksumMismatch);
}

TEST(JournalFormat, HeaderTellsForeignFilesAndOtherFormats) {
    const std::vector<uint8_t> good = EncodeJournal(*SampleEntry());
    std::vector<uint8_t> foreign = good;
    foreign[0] = 'f';
    EXPECT_EQ(Decode(foreign), JournalDecodeResult::NotAJournal);
    EXPECT_EQ(Decode({}), JournalDecodeResult::NotAJournal);

    std::vector<uint8_t> newer = good;
    // The byte right after the magic is the format version.
    newer[kMagicSize] = kJournalFormatVersion + 1;
    Reseal(newer);
    auto out = std::make_unique<JournalEntry>();
    EXPECT_EQ(DecodeJournal(newer, *out), JournalDecodeResult::NewerFormat);
    // Even when the journal is refused as newer, the version that wrote it is reported.
    EXPECT_EQ(out->header.writtenBy, FLASH_UPDATER_VERSION) << "a later format names its version in the same place";
    EXPECT_EQ(Decode(SecondFormatBytes(*SampleEntry())), JournalDecodeResult::Ok);
    std::vector<uint8_t> none = good;
    // Zero is no known format, so the result is UnknownFormat, not NewerFormat.
    none[kMagicSize] = 0;
    Reseal(none);
    EXPECT_EQ(Decode(none), JournalDecodeResult::UnknownFormat);
}

// Sealed with a correct checksum, yet not what this program writes: damaged (Malformed), or written
// by a version whose records are laid out otherwise (OtherLayout), which stays for that version.
TEST(JournalFormat, InvalidContentUnderAValidChecksumIsRefused) {
    const std::vector<uint8_t> good = EncodeJournal(*SampleEntry());
    const std::size_t progressAt = ProgressAt(good);
    // The software date's length byte lies past the progress byte, the 17-byte VIN, the 4-byte
    // serial and 12 more bytes.
    const std::size_t dateLengthAt = progressAt + 1 + 17 + 4 + 12;
    // The last tail sits just before the four checksum bytes. The saved marks, one byte each, end
    // one byte before that tail, and the layout id lies further back, before the snapshot.
    const std::size_t tailAt = good.size() - 4 - kThirdFormatTail;
    const std::size_t marksAt = tailAt - 1 - kSavedMarkCount;
    const std::size_t layoutAt = marksAt - 2 - sizeof(EcuDataSnapshot) - 4 - 4;
    using R = JournalDecodeResult;
    const struct {
        const char* what;
        std::size_t at;
        uint8_t value;
        R result;
    } edits[] = {
        {"unknown progress", progressAt, 6, R::Malformed},
        {"text longer than its field", dateLengthAt, kMaxSoftwareText + 1, R::Malformed},
        {"snapshot of another size", layoutAt + 4, 0x01, R::OtherLayout},
        {"other mark count", marksAt - 2, 0x4F, R::OtherLayout},
        {"mark neither 0 nor 1", marksAt + 3, 2, R::Malformed},
        {"another snapshot layout", layoutAt, 0x00, R::OtherLayout},
        {"records read at the start neither there nor not", tailAt - 1, 2, R::Malformed},
        {"own history entry in no slot", tailAt, kHistoryEntries, R::Malformed},
        {"record not written back neither 0 nor 1", good.size() - 5, 2, R::Malformed},
        {"write-back incomplete without a record left out", progressAt,
         static_cast<uint8_t>(JournalProgress::WriteBackIncomplete), R::Malformed},
    };
    // Each edit is resealed, so the checksum holds and only the edited content can cause the
    // refusal.
    for (const auto& edit : edits) {
        std::vector<uint8_t> bytes = good;
        bytes[edit.at] = edit.value;
        Reseal(bytes);
        auto out = std::make_unique<JournalEntry>();
        EXPECT_EQ(DecodeJournal(bytes, *out), edit.result) << edit.what;
        // An OtherLayout journal still reports the version that wrote it.
        if (edit.result == R::OtherLayout) {
            EXPECT_EQ(out->header.writtenBy, FLASH_UPDATER_VERSION) << edit.what;
        }
    }
    // One zero byte is inserted before the checksum and resealed, so it reads as extra content:
    // Malformed rather than ChecksumMismatch.
    std::vector<uint8_t> trailing = good;
    trailing.insert(trailing.end() - 4, 0);
    Reseal(trailing);
    EXPECT_EQ(Decode(trailing), JournalDecodeResult::Malformed);
}

// The record layout is part of the format: a change of a record's place, width or blocks needs a
// new format version, so that no version reads another's journal as its own.
TEST(JournalFormat, TheRecordLayoutBelongsToTheFormatVersion) {
    // Fails whenever the record table changes layout; the message prints the new id in hex for
    // kJournalFormatLayoutId.
    EXPECT_EQ(SnapshotLayoutId(), kJournalFormatLayoutId)
        << "the snapshot's record layout changed: raise kJournalFormatVersion and set kJournalFormatLayoutId to 0x"
        << std::hex << SnapshotLayoutId();
}

}  // namespace
