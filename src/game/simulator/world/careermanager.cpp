// Careers: the career table of the "Careers" quick data, read word by word in its big-endian layout.
#include "simulator/world/careermanager.h"

#include <new>

#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "memory/e_heap.h"
#include "resource/e_resource.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/prepareddata.h"
#include "sdk_memory.h"

CareerManager* gCareerManager = nullptr;

namespace {

constexpr u32 kCareerLevelsWord = 1;
constexpr u32 kLevelText26Word  = 26;

// The value word a level field code reads, or -1 for a code without one.
s32 LevelWordOfCode(s32 code)
{
    if (code == 1)
        return 17;
    if (code >= 2 && code <= 11)
        return code - 2;
    if (code == 12)
        return 18;
    if (code == 13)
        return 19;
    if (code >= 14 && code <= 20)
        return code - 4;
    if (code == 21)
        return 20;
    if (code == 23)
        return 21;
    return -1;
}

} // namespace

// ---- Life ---------------------------------------------------------------------------------------------

CareerManager* CareerManager::Create()
{
    void* block = EHeap::GetMainHeap()->AllocZeroed(1, sizeof(CareerManager));
    return block ? new (block) CareerManager() : nullptr;
}

CareerManager::~CareerManager()
{
    UnloadTables();
}

// The object came from the main heap (Create), and goes back there whoever deletes it.
void CareerManager::operator delete(void* block)
{
    EHeap::GetMainHeap()->Free(block);
}

void CareerManager::LoadTables(const char*, s32)
{
    UnloadTables();
    EResource* resource = gQuickDataSet.GetAndWait(EResourceNameToId(kQuickDataName));
    mData = EStorableCast<ERQuickData>(resource);
    if (!mData) {
        // Not a quick data after all: the reference is given back rather than kept unused.
        if (resource)
            gQuickDataSet.Release(resource, true);
        return;
    }
    mElement = mData->FindElement(kElementName);
}

void CareerManager::UnloadTables()
{
    if (!mData)
        return;
    gQuickDataSet.Release(mData, true);
    mData = nullptr;
    mElement = nullptr;
}

// ---- Reading the records ------------------------------------------------------------------------------

const u8* CareerManager::Records(u32* count) const
{
    *count = 0;
    EQuickElement element;
    // Records of another size are not career records: the table then holds none.
    if (!mData || !mData->GetElement(mElement, &element) || !element.data || element.recordSize != kCareerBytes)
        return nullptr;
    *count = element.count;
    return element.data;
}

const u8* CareerManager::Career(const u8* career) const
{
    u32 count;
    const u8* first = Records(&count);
    if (!first || !career || career < first)
        return nullptr;
    u64 offset = u64(career - first);
    return offset % kCareerBytes == 0 && offset / kCareerBytes < count ? career : nullptr;
}

const u8* CareerManager::Levels(const u8* career, u32* count) const
{
    *count = 0;
    career = Career(career);
    if (!career)
        return nullptr;
    u32 address = EBE::Read32(career + 4 * kCareerLevelsWord);
    if (address < 4)
        return nullptr;   // null, or no room for the count before it
    const u8* countWord = mData->Pointer(address - 4, 4);
    if (!countWord)
        return nullptr;
    u32 levels = EBE::Read32(countWord);
    const u8* records = mData->Pointer(address, u64(levels) * kLevelBytes);
    if (!records)
        return nullptr;
    *count = levels;
    return records;
}

u32 CareerManager::GetCareerId(const u8* career) const
{
    career = Career(career);
    return career ? EBE::Read32(career) : 0;
}

u32 CareerManager::GetLevelCount(const u8* career) const
{
    u32 count;
    Levels(career, &count);
    return count;
}

const u8* CareerManager::GetLevel(const u8* career, s32 level) const
{
    u32 count;
    const u8* levels = Levels(career, &count);
    if (!levels || level < 0 || u32(level) >= count)
        return nullptr;
    return levels + u64(level) * kLevelBytes;
}

u32 CareerManager::GetLevelWord(const u8* level, u32 word) const
{
    return level && word < kLevelWords ? EBE::Read32(level + 4 * word) : 0;
}

const u8* CareerManager::GetText(u32 textWord, u32* length) const
{
    *length = 0;
    if (!mData)
        return nullptr;
    // The word names a string representation; its first word names the text.
    const u8* representation = mData->Pointer(textWord, 4);
    if (!representation)
        return nullptr;
    // Null when no terminator lies before the end of the block.
    const u8* units = PreparedData::Of(mData).WideText(EBE::Read32(representation), length);
    if (!units)
        *length = 0;
    return units;
}

// ---- The operations -----------------------------------------------------------------------------------

const u8* CareerManager::FindCareer(u32 id) const
{
    u32 count;
    const u8* records = Records(&count);
    for (u32 i = 0; i < count; ++i) {
        const u8* career = records + u64(i) * kCareerBytes;
        if (EBE::Read32(career) == id)
            return career;
    }
    return nullptr;
}

u32 CareerManager::GetCareerCount() const
{
    u32 count;
    Records(&count);
    return count;
}

const u8* CareerManager::GetCareerByIndex(s32 index) const
{
    u32 count;
    const u8* records = Records(&count);
    if (!records || index < 0 || u32(index) >= count)
        return nullptr;
    return records + u64(index) * kCareerBytes;
}

s32 CareerManager::GetCareerIndex(const u8* career) const
{
    u32 count;
    const u8* records = Records(&count);
    return Career(career) ? s32(u64(career - records) / kCareerBytes) : -1;
}

s32 CareerManager::GetLevelField(const u8* career, s32 level, s32 code, s16* out) const
{
    if (!Career(career))
        return 0;
    u32 count;
    const u8* levels = Levels(career, &count);
    if (code == kFieldLevelCount) {
        *out = s16(u16(count));
        return 1;
    }
    if (!levels || level < 0 || u32(level) >= count)
        return 0;
    const u8* record = levels + u64(level) * kLevelBytes;
    if (code == kFieldHasText26) {
        u32 length;
        GetText(GetLevelWord(record, kLevelText26Word), &length);
        *out = length != 0 ? 1 : 0;
        return 1;
    }
    s32 word = LevelWordOfCode(code);
    if (word < 0)
        return 0;
    // The value is the low half of the big-endian word: its last two bytes.
    *out = EBE::ReadS16(record + 4 * u32(word) + 2);
    return 1;
}

// ---- For the object database --------------------------------------------------------------------------

void CareerManagerLoadTables(const char* path, s32 flags)
{
    if (gCareerManager)
        gCareerManager->LoadTables(path, flags);
}

void CareerManagerUnloadTables()
{
    if (gCareerManager)
        gCareerManager->UnloadTables();
}
