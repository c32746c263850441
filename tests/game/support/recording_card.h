// A memory card for the save tests: files held in memory per slot, every call recorded in order, and
// faults on demand (the k-th write or read fails with a chosen code). While alive it is the engine's card
// manager (`gMemoryCard`); the one it replaced comes back when it goes. No test framework here, so the fuzz
// build can use it too.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "io/e_memorycard.h"

namespace nghtest {

class RecordingCard : public EMemoryCard {
public:
    struct Call {
        std::string op;       // "create", "read", "write", "find", or a query named below
        s32         slot;
        u32         offset;
        u32         length;
        u32         firstWord; // a write's first four bytes, big-endian; 0 otherwise
    };

    RecordingCard() : mPrevious(gMemoryCard) { gMemoryCard = this; }
    ~RecordingCard() override { gMemoryCard = mPrevious; }
    RecordingCard(const RecordingCard&) = delete;
    RecordingCard& operator=(const RecordingCard&) = delete;

    std::map<s32, std::vector<u8>> files;   // "Kins 2 Save" of each slot
    std::vector<Call>              calls;
    u32 failWriteAt = 0;                    // 1-based write to fail; 0 none
    u32 failReadAt = 0;
    s32 failCode = kCardIoError;
    u32 writes = 0;
    u32 reads = 0;

    // Answers of the card queries; every query is recorded ("probe", "check", "free bytes", "free entries",
    // "format", "delete").
    bool present = true;                    // a device is in the slot
    bool wrongDevice = false;               // ... and it is not a memory card
    s32  checkCode = kCardOk;               // CheckCard, and the code of FindFile
    s32  queryCode = kCardOk;               // the free-space queries
    s32  maintenanceCode = kCardOk;         // FormatCard, DeleteFile
    u32  freeBytes = 0xFFFFFFFFu;
    u32  freeEntries = 127;

    int Init() override { return 1; }
    int Slot3() override { return 1; }
    int ReadFileStart(const char*, s32, u32, void*) override { return kCardFailed; }
    int CreateAndWriteFile(const char*, s32, u32, const void*) override { return kCardFailed; }
    int DeleteFile(const char*, s32 channel) override
    {
        calls.push_back({"delete", channel, 0, 0, 0});
        if (maintenanceCode == kCardOk)
            files.erase(channel);
        return maintenanceCode;
    }
    int FormatCard(s32 channel) override
    {
        calls.push_back({"format", channel, 0, 0, 0});
        if (maintenanceCode == kCardOk)
            files.erase(channel);
        return maintenanceCode;
    }
    int Slot14() override { return 0; }
    int HasFreeBytes(s32 channel, u32 needed, int* enough) override
    {
        calls.push_back({"free bytes", channel, 0, needed, 0});
        *enough = queryCode == kCardOk && freeBytes >= needed ? 1 : 0;
        return queryCode;
    }
    int HasFreeEntries(s32 channel, u32 count, int* enough) override
    {
        calls.push_back({"free entries", channel, 0, count, 0});
        *enough = queryCode == kCardOk && freeEntries >= count ? 1 : 0;
        return queryCode;
    }
    bool IsCardPresent(s32 channel) override
    {
        calls.push_back({"probe", channel, 0, 0, 0});
        return present || wrongDevice;
    }
    bool IsWrongDevice(s32 channel) override
    {
        calls.push_back({"probe", channel, 0, 0, 0});
        return wrongDevice;
    }
    int CheckCard(s32 channel, int* usable) override
    {
        calls.push_back({"check", channel, 0, 0, 0});
        *usable = checkCode == kCardOk ? 1 : 0;
        return checkCode;
    }
    void Slot23() override {}
    void Slot24() override {}

    int FindFile(const char*, s32 channel, int* found) override
    {
        calls.push_back({"find", channel, 0, 0, 0});
        *found = checkCode == kCardOk && files.count(channel) ? 1 : 0;
        return checkCode;
    }
    // Creates the file at that size (a file of another size is made anew) and writes the header marker
    // "HDR!" at its start, as the console's manager writes its header image there.
    int CreateFile(const char*, s32 channel, u32 size) override
    {
        calls.push_back({"create", channel, 0, size, 0});
        std::vector<u8>& f = files[channel];
        if (f.size() != size)
            f.assign(size, 0);
        std::memcpy(f.data(), "HDR!", 4);
        return kCardOk;
    }
    int ReadFile(const char*, s32 channel, u32 length, u32 offset, void* buffer) override
    {
        calls.push_back({"read", channel, offset, length, 0});
        if (++reads == failReadAt)
            return failCode;
        auto it = files.find(channel);
        if (it == files.end())
            return kCardNoFile;
        if (u64(offset) + length > it->second.size())
            return kCardIoError;
        std::memcpy(buffer, it->second.data() + offset, length);
        return kCardOk;
    }
    int WriteFile(const char*, s32 channel, u32 length, u32 offset, const void* buffer) override
    {
        const u8* b = static_cast<const u8*>(buffer);
        const u32 first = length >= 4 ? (u32(b[0]) << 24) | (u32(b[1]) << 16) | (u32(b[2]) << 8) | b[3] : 0;
        calls.push_back({"write", channel, offset, length, first});
        if (++writes == failWriteAt)
            return failCode;
        auto it = files.find(channel);
        if (it == files.end())
            return kCardNoFile;
        if (u64(offset) + length > it->second.size())
            return kCardIoError;
        std::memcpy(it->second.data() + offset, buffer, length);
        return kCardOk;
    }

    std::vector<Call> Writes() const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == "write")
                out.push_back(c);
        return out;
    }

private:
    EMemoryCard* mPrevious;
};

} // namespace nghtest
