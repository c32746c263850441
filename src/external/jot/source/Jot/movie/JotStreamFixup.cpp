// The stream fix-up (see JotStreamFixup.h).
#include "JotStreamFixup.h"

#include <cstring>

#include "JotImage.h"
#include "JotPrimitive.h"
#include "JotSlotValue.h"
#include "JotStreamLayout.h"
#include "JotString.h"
#include "base/e_endian.h"
#include "sdk_memory.h"
#include "string/StringPool.h"

namespace jotstreamfixup {

using namespace JotLayout;

void FlushTemporaries()
{
    if (gJotTempList)
        gJotTempList->Flush();
}

// The value an item makes; the reference for the array word is taken (an interned string's is the pool's).
JotValue* MakeItemValue(const JotConstItems& items, u32 index)
{
    // Returns a value that carries one reference for the array word that will hold it;
    // DropItemValue gives that reference back.
    const JotImageView file(items.base, items.size);
    const u32 at = items.itemTable + index * kItemSize;
    u32 kind = 0;
    u32 word = 0;
    JotValue* value = nullptr;
    // The range is tested in 64 bits, since a large index times the item size could wrap in 32
    // bits and point back into the file. The offset computed above is used only once this test has
    // passed.
    if (u64(items.itemTable) + u64(index) * kItemSize + kItemSize <= items.size && file.Read32(at, &kind) &&
        file.Read32(at + 4, &word)) {
        switch (kind) {
        case kItemString:
            // A pooled string returns at once and skips the AddRef below, as the pool has counted
            // it. A string the file view refuses falls through and becomes undefined.
            if (file.StringAt(word, nullptr))
                return StringPool::GetFromPool(reinterpret_cast<const char*>(items.base + word));
            break;
        case kItemRegister: value = JotSlotValue::CreateRegister(word); break;
        case kItemBoolean:  value = JotBoolean::Create(word != 0); break;
        case kItemNumber: {
            // The word holds the bits of a float and not an integer to convert: 0x3F800000 gives
            // 1.0.
            float f;
            std::memcpy(&f, &word, 4);
            value = JotNumber::Create(f);
            break;
        }
        case kItemInteger:  value = JotInteger::Create(s32(word)); break;
        case kItemConstant: value = JotSlotValue::CreateConstant(word); break;
        default:            break;   // undefined, and kinds the format does not have
        }
    }
    // An index outside the table, a bad string and an unknown kind all end as undefined, so the
    // array word never holds null after relocation.
    if (!value)
        value = JotUndefined();
    value->AddRef(JOT_HERE);
    return value;
}

void DropItemValue(JotValue* value)
{
    // Must mirror MakeItemValue: strings were counted by the pool and go back to it, while other
    // values lose the reference added there.
    if (value->GetType() == kJotTypeString)
        StringPool::RemoveFromPool(static_cast<JotString*>(value));
    else
        value->Release(JOT_HERE);
}

// One walk serves both directions, so that relocation and unrelocation step over a stream in the
// same way. A null item table selects unrelocation.
class Walk {
public:
    Walk(u8* image, u32 size, const JotConstItems* items, u32* counter)
        : mImage(image), mSize(size), mBase(ToAddr32(image)), mItems(items), mCounter(counter)
    {
    }

    void Run(u32 offset);

private:
    bool Has(u32 offset, u64 bytes) const { return u64(offset) + bytes <= mSize; }
    u32  Get(u32 offset) const { return EBE::Read32(mImage + offset); }
    void Set(u32 offset, u32 v) { EBE::Write32(mImage + offset, v); }
    bool Relocating() const { return mItems != nullptr; }
    // The image offset a word leads to in either form (0 for none).
    u32  Target(u32 word) const { return word == 0 ? 0 : Relocating() ? word : word - mBase; }
    void Pointer(u32 at)
    {
        const u32 v = Get(at);
        if (v != 0)
            Set(at, Relocating() ? v + mBase : v - mBase);
    }
    void List(u32 words);
    void Names(u32 array, u32 count, u32 stride, u32 nameAt);

    u8*                  mImage;
    u32                  mSize;
    u32                  mBase;
    const JotConstItems* mItems;
    u32*                 mCounter;
};

void Walk::List(u32 words)
{
    // The operand is a count and a pointer to an array of that many words. An array that does not
    // fit is left as it is, pointer included, before anything is changed.
    const u32 count = Get(words);
    const u32 array = Target(Get(words + 4));
    if (!Has(array, u64(count) * 4))
        return;
    if (Relocating())
        Pointer(words + 4);
    for (u32 i = 0; i < count; ++i) {
        const u32 at = array + 4 * i;
        if (Relocating()) {
            // Relocation only counts the reference; the item is chosen by the index stored in the
            // word, which the value's address then replaces.
            ++*mCounter;
            JotValue* value = MakeItemValue(*mItems, Get(at));
            Set(at, ToAddr32(value));
            if (i % 16 == 0)
                FlushTemporaries();
        } else {
            // A null word has no value to drop but still takes a number, so the references after
            // it keep theirs.
            if (JotValue* value = static_cast<JotValue*>(FromAddr32(Get(at))))
                DropItemValue(value);
            // Writes the running number and then raises it: the first reference of the movie
            // becomes 0, the next 1, on across all its streams.
            Set(at, (*mCounter)++);
        }
    }
    if (!Relocating())
        Pointer(words + 4);
}

// The name pointers of a parameter array (stride 4, name at 0) or record array (stride 8, name at 4), and
// the array pointer itself: relocation converts the pointer first and unrelocation last, so that the array
// is reachable while its entries are converted.
void Walk::Names(u32 arrayWord, u32 count, u32 stride, u32 nameAt)
{
    // For records of stride 8 with the name at 4, entry 2 has its name pointer at array + 20. A
    // null array converts no entries, and its pointer word stays 0.
    const u32 array = Target(Get(arrayWord));
    if (array != 0 && !Has(array, u64(count) * stride))
        return;
    if (Relocating())
        Pointer(arrayWord);
    for (u32 i = 0; array != 0 && i < count; ++i)
        Pointer(array + stride * i + nameAt);
    if (!Relocating())
        Pointer(arrayWord);
}

void Walk::Run(u32 offset)
{
    FlushTemporaries();
    // Ends at the end opcode, at the end of the image, or at an action whose operand words would
    // run past it. Bodies of functions and blocks are not skipped: their actions follow in the
    // same stream and are converted in turn.
    while (offset < mSize) {
        const u8 opcode = mImage[offset];
        if (opcode == JotStream::kEnd)
            return;
        const JotOperandShape shape = JotOperandShapeOf(opcode);
        if (shape.kind == JotOperandKind::kNone) {
            offset += 1;
            continue;
        }
        if (shape.kind == JotOperandKind::kBytes) {
            offset += 1 + shape.bytes;
            continue;
        }
        const u32 words = JotStream::WordStart(offset);
        const u32 end = words + 4u * shape.words;
        if (!Has(words, 4u * shape.words))
            return;
        switch (shape.kind) {
        case JotOperandKind::kWords:
            // Bit i of the mask marks word i as a pointer, so a mask of binary 101 converts words
            // 0 and 2 and leaves word 1.
            for (u32 i = 0; i < shape.words; ++i)
                if ((shape.pointers >> i) & 1)
                    Pointer(words + 4 * i);
            break;
        case JotOperandKind::kList:
            List(words);
            break;
        case JotOperandKind::kWith: {
            // The stored word is a length counted from the end of this action and becomes the
            // address where the block ends. With the action ending at offset 12, a stored 20
            // becomes mBase + 32, and the subtraction gives 20 again. A length of 0 is converted
            // too, which Pointer would not do.
            const u32 endAddress = mBase + end;
            Set(words, Relocating() ? Get(words) + endAddress : Get(words) - endAddress);
            break;
        }
        case JotOperandKind::kTry:
            // The flags are the top byte of the fourth word. When the register flag is set, the
            // word at +16 is no pointer and must stay unchanged.
            if (!((Get(words + 12) >> 24) & JotStream::kTryCatchInRegister))
                Pointer(words + 16);
            break;
        case JotOperandKind::kFunction:
            // The name pointer is at +0, the parameter count at +4 and the parameter array at +8.
            // The two marker words are written on release only.
            Pointer(words);
            Names(words + 8, Get(words + 4), 4, 0);
            if (!Relocating()) {
                Set(words + 16, kJotFunctionMarkerFirst);
                Set(words + 20, kJotFunctionMarkerSecond);
            }
            break;
        case JotOperandKind::kFunction2:
            Pointer(words);
            // This form keeps its array pointer one word later, at +12, and its entries have the
            // name at +4, after another word.
            Names(words + 12, Get(words + 4), JotStream::kFunction2RecordSize, 4);
            if (!Relocating()) {
                Set(words + 20, kJotFunctionMarkerFirst);
                Set(words + 24, kJotFunctionMarkerSecond);
            }
            break;
        default:
            break;
        }
        FlushTemporaries();
        offset = end;
    }
}

}   // namespace jotstreamfixup

void JotRelocateStream(u8* image, u32 imageSize, u32 stream, const JotConstItems& items, u32* counter)
{
    // `stream` is an image offset, not an address. The caller keeps the counter between calls, so
    // that the numbering goes on from one stream to the next.
    jotstreamfixup::Walk(image, imageSize, &items, counter).Run(stream);
}

void JotUnrelocateStream(u8* image, u32 imageSize, u32 stream, u32* counter)
{
    jotstreamfixup::Walk(image, imageSize, nullptr, counter).Run(stream);
}
