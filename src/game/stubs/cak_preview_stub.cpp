// Stand-ins for the create-a-character preview and stage (see stubs/cak_preview_stub.h).
#include "stubs/cak_preview_stub.h"

#include "description/kinparts.h"

// Records the calls made on the preview and forwards its catalogue queries to the KinParts the
// caller set. ListParts and ListTattoos share ListShown, handing it an entry count and a lookup of
// unlock ids; it fills the caller's two parallel arrays and returns how many entries it wrote.
void CakPreview::Draw(ERenderDevice* device)
{
    ++draws;
    lastDevice = device;
}

bool CakPreview::MakePortrait(s32 width, s32 height, s32 bits)
{
    ++portraits;
    portraitSize[0] = width, portraitSize[1] = height, portraitSize[2] = bits;
    return true;
}

u32 CakPreview::GetPartCount(u32 category) const { return catalogue ? catalogue->GetPartCount(category) : 0; }

u32 CakPreview::GetTattooCount(s32 region) const { return catalogue ? catalogue->GetTattooCount(region) : 0; }

u32 CakPreview::GetIcon(u32 category, s32 partIndex) const
{
    return catalogue ? catalogue->GetIcon(category, partIndex) : 0;
}

u32 CakPreview::GetTattooIcon(s32 region, s32 item) const
{
    return catalogue ? catalogue->GetTattooIcon(region, item) : 0;
}

namespace {

// Part indexes are bytes: a list holds at most 256 entries.
constexpr u32 kMaxListed = 256;

// Lists the indexes below `count` whose unlock id is not the hidden one, each with flags 0.
template <typename UnlockId> u32 ListShown(u32 count, UnlockId unlockId, u8* indexes, u8* flags)
{
    // Both arrays are required; with either one null nothing is written, not even the other.
    if (!indexes || !flags)
        return 0;
    u32 listed = 0;
    // Stopping at 256 keeps u8(i) exact, as index 256 would wrap to 0. No capacity is passed, so
    // each array needs room for every entry that may be listed.
    for (u32 i = 0; i < count && i < kMaxListed; ++i) {
        if (unlockId(s32(i)) == CakPreview::kHiddenUnlockId)
            continue;
        // Shown entries are packed without gaps: with four entries and index 1 hidden, indexes
        // receives 0, 2, 3 and the result is 3.
        indexes[listed] = u8(i);
        flags[listed] = 0;
        ++listed;
    }
    return listed;
}

} // namespace

u32 CakPreview::ListParts(u32 category, u8* indexes, u8* flags) const
{
    if (!catalogue)
        return 0;
    return ListShown(catalogue->GetPartCount(category),
                     [&](s32 i) { return catalogue->GetUnlockId(category, i); }, indexes, flags);
}

u32 CakPreview::ListTattoos(s32 region, u8* indexes, u8* flags) const
{
    if (!catalogue)
        return 0;
    return ListShown(catalogue->GetTattooCount(region),
                     [&](s32 i) { return catalogue->GetTattooUnlockId(region, i); }, indexes, flags);
}
