/*
 * A Storage wrapper around FolderStorage that can fail writes the way a full disk does.
 * CreateLocked, WriteAtomically and MoveAside each pass through Full first. Reading, listing, path
 * and folder checks go straight to the disk.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/FolderStorage.h"

// The station's journal folder on a disk that may fill up: once `writesLeft` more writes have
// gone through, every write fails as on a full disk.
class StationStorage : public Storage {
public:
    explicit StationStorage(std::string folder) : disk_(std::move(folder)) {}

    // When this is unset, writes are unlimited. With 2, the next two guarded writes go through and
    // the third fails.
    std::optional<int> writesLeft;

    std::string Folder() const override { return disk_.Folder(); }
    std::string PathOf(std::string_view name) const override { return disk_.PathOf(name); }
    bool Holds(const std::string& path) const override { return disk_.Holds(path); }
    bool OwnFileOutside(const std::string& path, std::string& reason) const override {
        return disk_.OwnFileOutside(path, reason);
    }
    bool CheckFolder(std::string& reason) override { return disk_.CheckFolder(reason); }
    bool CheckFolderForReading(std::string& reason) override { return disk_.CheckFolderForReading(reason); }
    std::unique_ptr<StorageLock> CreateLocked(std::string_view stem, std::string_view suffix,
                                              std::span<const uint8_t> bytes, std::string& path,
                                              std::string& reason) override {
        if (Full(reason)) return nullptr;
        return disk_.CreateLocked(stem, suffix, bytes, path, reason);
    }
    bool WriteAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& reason,
                         StorageLock* lock) override {
        // A call that passes Full uses up one write even if the disk write itself then fails. A
        // call that is refused never reaches the disk.
        return !Full(reason) && disk_.WriteAtomically(path, bytes, reason, lock);
    }
    ReadOutcome Read(const std::string& path, std::size_t limit, std::vector<uint8_t>& out, std::string& reason,
                     std::unique_ptr<StorageLock>* keep) override {
        return disk_.Read(path, limit, out, reason, keep);
    }
    bool List(std::vector<std::string>& paths, std::string& reason) override { return disk_.List(paths, reason); }
    bool MoveAside(const std::string& path, std::string_view suffix, std::string& moved, std::string& reason) override {
        return !Full(reason) && disk_.MoveAside(path, suffix, moved, reason);
    }

private:
    bool Full(std::string& reason) {
        if (!writesLeft) return false;
        // The count only ever goes down to zero and then stays there, so once one write has
        // failed, every later write fails too.
        if (*writesLeft > 0) {
            --*writesLeft;
            return false;
        }
        reason = "No space left on device";
        return true;
    }

    FolderStorage disk_;
};
