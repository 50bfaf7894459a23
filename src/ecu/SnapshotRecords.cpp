/*
 * Exposes the snapshot record table and finds a record in it by read or write row with a linear
 * scan, returning nullptr when no row matches.
 */
#include "ecu/SnapshotRecords.h"

#include "ecu/SnapshotRecordTable.h"
#include "link/RequestTable.h"

std::span<const SnapshotRecord> SnapshotRecords() { return kSnapshotRecords; }

const SnapshotRecord* RecordForWriteRow(int row) {
    for (const auto& r : kSnapshotRecords)
        if (r.writeRow == row) return &r;
    return nullptr;
}

int NextBlock(const SnapshotRecord& record, int block) {
    constexpr int kFirstMissingBlock = 64;
    constexpr int kBlockAfterTheGap = 128;
    const int next = block + 1;
    // For ReadLocal39 block 63 is followed by 128, so blocks 64 to 127 are never read; every other
    // record counts up by one.
    return record.readRow == Row::ReadLocal39 && next == kFirstMissingBlock ? kBlockAfterTheGap : next;
}

const SnapshotRecord* RecordForReadRow(int row) {
    for (const auto& r : kSnapshotRecords)
        if (r.readRow == row) return &r;
    return nullptr;
}
