// Button states (see JotCIH.h): a button shows the records of its character whose state mask meets its
// current state.
#include "JotCIH.h"

#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "sdk_memory.h"

// Switches a button to another state by rebuilding its display list from the big-endian records of
// its character; no child is carried over from the previous state. True means the stored mask
// changed, even when there is no character to place anything from.
bool JotCIH::SetButtonState(u32 mask)
{
    if (GetType() != kJotTypeButton || !IsDefined() || !mData)
        return false;
    JotButtonInst* data = static_cast<JotButtonInst*>(mData);
    if (data->stateMask == mask)
        return false;
    // Stored before any placing, so a clip event that asks for the same state again returns at the
    // check above.
    data->stateMask = mask;
    data->list.clear();
    const u8* character = data->character;
    if (!character)
        return true;
    const u32 count = EBE::Read32(character + JotLayout::kButtonRecordCount);
    const u32 address = EBE::Read32(character + JotLayout::kButtonRecords);
    const u8* records = address ? static_cast<const u8*>(FromAddr32(address)) : nullptr;
    AddRef(JOT_HERE);   // placing may run clip events, which may remove the button
    // ClearCIH frees the data and nulls mData, so this test ends the loop before the list is used
    // again.
    for (u32 r = 0; records && r < count && mData == data && IsDefined(); ++r) {
        const u8* record = records + JotLayout::kButtonRecordSize * r;
        if (!(EBE::Read32(record) & mask))
            continue;
        const u32 placed = EBE::Read32(record + JotLayout::kButtonRecordCharacter);
        float matrix[6], colour[8];
        for (u32 m = 0; m < 6; ++m)
            matrix[m] = EBE::ReadF32(record + 0x0c + 4 * m);
        for (u32 c = 0; c < 8; ++c)
            colour[c] = EBE::ReadF32(record + 0x24 + 4 * c);
        JotPlaceArgs args;
        // Skipped records keep their index: if only records 0 and 2 match, the depths are 0 and 2.
        args.depth = s32(r);
        args.character = placed ? static_cast<const u8*>(FromAddr32(placed)) : nullptr;
        args.parent = this;
        args.matrix = matrix;
        args.colour = colour;
        if (args.character)
            JotPlace(data->list, nullptr, args);
    }
    // May destroy the instance, so no member is touched after it.
    Release(JOT_HERE);
    return true;
}
