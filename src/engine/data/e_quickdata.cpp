// Quick-data resources: reading and relocating the image, and the searches over it.
#include "data/e_quickdata.h"

#include <cstring>

#include "base/e_endian.h"
#include "io/e_filesystem.h"
#include "io/e_stream.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "sdk_memory.h"

E_STORABLE_DEFINE(ERQuickData, EResource, 0)

namespace {

constexpr u32 kRelocationBatchWords = 16;

// Seeks to an absolute position; false when the stream does not land exactly there.
bool SeekTo(EStream* stream, u64 position)
{
    // Callers add the resource's start and a stored offset in 64 bits, so a sum past 4 GiB is
    // refused here instead of wrapping to a low position.
    return position <= 0xFFFFFFFFu && stream->Seek(s32(u32(position)), 0) == u32(position);
}

struct SectionRecord {
    u32 dataOffset;
    u32 size;
    u32 listOffset;
    u32 listBytes;
};

// The search of the element table and of an element's keys: halving over [lo, hi], comparing byte-wise.
// `nameAt` answers an entry's string, or null when the entry is unsound (which ends the search).
template <typename NameAt> s64 Search(u32 count, const char* wanted, NameAt nameAt)
{
    // The bounds are signed and wide so that hi can become -1, for an empty table or a string
    // before the first entry. The loop stops with one candidate left, which is compared after it:
    // for index 3 of 4 entries, mid is 1, then 2, then lo = hi = 3. The entries must be in strcmp
    // order; among equal ones, whichever is probed first is answered.
    s64 lo = 0;
    s64 hi = s64(count) - 1;
    while (hi > lo) {
        s64 mid = lo + (hi - lo) / 2;
        const char* entry = nameAt(u32(mid));
        if (!entry)
            return -1;
        int order = std::strcmp(wanted, entry);
        if (order == 0)
            return mid;
        if (order < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    if (hi < lo)
        return -1;
    const char* entry = nameAt(u32(lo));
    return entry && std::strcmp(wanted, entry) == 0 ? lo : -1;
}

} // namespace

ERQuickData::ERQuickData() : mImage(nullptr), mImageSize(0) {}

ERQuickData::~ERQuickData() { FreeImage(); }

// Because this operator is noexcept, a null from the heap makes the whole new expression null and
// no constructor runs, which is why ReadQuickData tests the result.
void* ERQuickData::operator new(size_t size) noexcept { return gQuickDataSet.Alloc(u32(size), 8); }
void  ERQuickData::operator delete(void* block) noexcept { gQuickDataSet.Free(block); }

// Pointer and size are cleared together, so that later searches find no image and answer null.
void ERQuickData::FreeImage()
{
    gQuickDataSet.Free(mImage);
    mImage = nullptr;
    mImageSize = 0;
}

// ---- Reading ------------------------------------------------------------------------------------------

bool ERQuickData::Relocate(EStream* stream, u32 listBytes, u8* base, u32 length, u32 delta)
{
    u32 words[kRelocationBatchWords];
    // left counts the words still in the stream, while next to have marks those already fetched
    // into words. The list is read in small batches because it is no part of the image and needs
    // no block of its own.
    u32 left = listBytes / 4;
    u32 have = 0;
    u32 next = 0;
    auto take = [&](u32& word) {
        if (next == have) {
            if (left == 0)
                return false;
            u32 batch = left < kRelocationBatchWords ? left : kRelocationBatchWords;
            u8 bytes[kRelocationBatchWords * 4];
            if (stream->Read(bytes, batch * 4) != batch * 4)
                return false;
            for (u32 i = 0; i < batch; ++i)
                words[i] = EBE::Read32(bytes + 4 * i);
            left -= batch;
            have = batch;
            next = 0;
        }
        word = words[next++];
        return true;
    };
    // Every pointer a word names must lie inside the area, on a 4-byte boundary, or the image is refused:
    // a stored offset must never make the relocation write outside the block.
    auto adjust = [&](u32 offset, u32 count) {
        // The sum is made in 64 bits so that a huge count cannot wrap below length. With length
        // 64, one pointer at 60 just fits and two are refused.
        if (offset % 4 != 0 || u64(offset) + 4 * u64(count) > length)
            return false;
        for (u32 i = 0; i < count; ++i) {
            u8* pointer = base + offset + 4 * i;
            // The addition wraps at 32 bits, so a delta can also move pointers down: with the
            // block at 0x1000 and link base 0x5000, delta is 0xFFFFC000 and 0x5020 becomes 0x1020.
            // A stored 0 is moved like any other value, so a null pointer stays null only if the
            // list leaves it out.
            EBE::Write32(pointer, EBE::Read32(pointer) + delta);
        }
        return true;
    };
    u32 word;
    while (left != 0 || next != have) {
        if (!take(word))
            return false;
        bool ok;
        // Word 0x40 moves the pointer at 0x40, 0x42 those at 0x40 and 0x44, and 0x43 also the one
        // at 0x48. Word 0x0D is a run of 0x0D >> 2 = 3 pointers starting at the offset in the next
        // word; a list that ends before that offset fails.
        switch (word & 3) {
        case 0:
            ok = adjust(word, 1);
            break;
        case 1: {
            u32 offset;
            ok = take(offset) && adjust(offset, word >> 2);
            break;
        }
        case 2:
            ok = adjust(word & ~3u, 2);
            break;
        default:
            ok = adjust(word & ~3u, 3);
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

// Works through the stream in a fixed order: header, section records, image, the image's
// relocation list, then the selected section and its list. Everything up to the choice of block
// only reads and checks, so a refusal there leaves a given buffer untouched.
u8* ERQuickData::ReadImage(EStream* stream, u8* buffer, u32* size, u32 section)
{
    if (!stream || !size)
        return nullptr;
    u32 start = stream->Tell();
    u8 header[kHeaderBytes];
    if (stream->Read(header, kHeaderBytes) != kHeaderBytes || EBE::Read32(header) != kHeaderBytes)
        return nullptr;
    u32 tableEnd = EBE::Read32(header + 4);
    u32 imageSize = EBE::Read32(header + 8);
    u32 listOffset = EBE::Read32(header + 12);
    u32 listBytes = EBE::Read32(header + 16);
    u32 linkBase = EBE::Read32(header + 20);
    // A table end before the header's own end would make the section count wrap.
    if (tableEnd < kHeaderBytes)
        return nullptr;

    u32 sectionCount = (tableEnd - kHeaderBytes) / kSectionBytes;
    bool hasSection = sectionCount > 0;
    if (section >= sectionCount)
        section = 0;
    u32 largest = 0;
    SectionRecord selected = {};
    // All records are read even after the selected one is found, because the block is sized for
    // the largest section. Its size is therefore the same whichever section is chosen, which lets
    // ReloadImage put another section into the same block.
    for (u32 i = 0; i < sectionCount; ++i) {
        u8 record[kSectionBytes];
        if (stream->Read(record, kSectionBytes) != kSectionBytes || EBE::Read32(record) != kSectionBytes)
            return nullptr;
        u32 sectionSize = EBE::Read32(record + 8);
        if (sectionSize > largest)
            largest = sectionSize;
        if (i == section)
            selected = {EBE::Read32(record + 4), sectionSize, EBE::Read32(record + 12), EBE::Read32(record + 16)};
    }
    // An image of 101 bytes whose largest section has 50 takes 104 + 50 = 154 bytes; without
    // sections it takes exactly 101.
    u64 total = hasSection ? ((u64(imageSize) + 3) & ~u64(3)) + largest : imageSize;
    if (total > 0xFFFFFFFFu)
        return nullptr;
    // The image starts at the table end itself, which need not be where the last whole record
    // stopped.
    if (!SeekTo(stream, u64(start) + tableEnd))
        return nullptr;

    bool fresh = !(buffer && *size != 0);
    if (!fresh && *size != total)
        return nullptr;
    if (fresh) {
        buffer = static_cast<u8*>(gQuickDataSet.Alloc(u32(total), 8));
        if (!buffer)
            return nullptr;
    }
    *size = u32(total);
    // Only a block allocated by this call is freed; a given buffer still belongs to the caller,
    // even when it is half overwritten.
    auto fail = [&]() -> u8* {
        if (fresh)
            gQuickDataSet.Free(buffer);
        return nullptr;
    };
    if (stream->Read(buffer, imageSize) != imageSize)
        return fail();
    // When the block lies exactly at the link base the stored pointers are already right, and both
    // relocation lists are skipped.
    u32 delta = ToAddr32(buffer) - linkBase;
    if (delta != 0 &&
        (!SeekTo(stream, u64(start) + listOffset) || !Relocate(stream, listBytes, buffer, imageSize, delta)))
        return fail();
    if (!hasSection)
        return buffer;

    // total - largest is the padded image size, 104 in an image of 101 bytes, so the section
    // begins on a 4-byte boundary.
    u8* area = buffer + (total - largest);
    if (!SeekTo(stream, u64(start) + selected.dataOffset) || stream->Read(area, selected.size) != selected.size)
        return fail();
    // The section's pointers move by the same delta as the image's, but the offsets in its list
    // count from area and are bounded by the section's own size.
    if (delta != 0 && (!SeekTo(stream, u64(start) + selected.listOffset) ||
                       !Relocate(stream, selected.listBytes, area, selected.size, delta)))
        return fail();
    return buffer;
}

void ERQuickData::Read(EStream* stream, u32 section)
{
    // The old block goes back to the heap before the new one is asked for, so the two are never
    // held at once. The price is that a failed read leaves no image.
    FreeImage();
    u32 size = 0;
    mImage = ReadImage(stream, nullptr, &size, section);
    mImageSize = mImage ? size : 0;
    SetSize(mImageSize);
}

bool ERQuickData::ReloadImage(EStream* stream, u32 section)
{
    if (!mImage)
        return false;
    // The size passed in must equal what the stream's image needs, so a resource that has changed
    // size fails here. The block keeps its address on success, but pointers into its records may
    // then meet different data.
    u32 size = mImageSize;
    if (ReadImage(stream, mImage, &size, section))
        return true;
    // A read that failed half-way leaves the block partly overwritten and partly relocated.
    FreeImage();
    SetSize(0);
    return false;
}

// A file that cannot be opened leaves the present image in place; once Read has begun, the old
// image is gone whatever the outcome.
bool ERQuickData::LoadImageFromFile(const char* path, u32 section)
{
    EStream* stream = EFileOpen(path, "rb");
    if (!stream)
        return false;
    Read(stream, section);
    EFileClose(stream);
    return mImage != nullptr;
}

// ---- Searching ----------------------------------------------------------------------------------------

const u8* ERQuickData::Pointer(u32 address, u64 bytes) const
{
    if (!mImage || address == 0)
        return nullptr;
    // An address below the image wraps to a very large offset, so the one upper check refuses both
    // sides. For an image at 0x1000 of 0x100 bytes, 16 bytes at 0x10F0 are answered and 17 are
    // not.
    u32 offset = address - ToAddr32(mImage);
    if (offset >= mImageSize || offset + bytes > mImageSize)
        return nullptr;
    return mImage + offset;
}

const char* ERQuickData::String(u32 address) const
{
    const u8* text = Pointer(address, 1);
    // The search for the NUL stops at the end of the block, so callers can hand the result to
    // strcmp.
    if (!text || !std::memchr(text, 0, mImageSize - u32(text - mImage)))
        return nullptr;
    return reinterpret_cast<const char*>(text);
}

u32 ERQuickData::ElementCount() const
{
    if (!mImage || mImageSize < kImageHeaderBytes)
        return 0;
    u32 count = EBE::Read32(mImage + 8);
    // A count that does not fit is treated as 0, so any index below the result names an element
    // wholly inside the block. An image of 244 bytes has room for (244 - 24) / 20 = 11.
    return u64(count) * kElementBytes <= mImageSize - kImageHeaderBytes ? count : 0;
}

// Checks nothing: an image must be present and index must be below ElementCount.
const u8* ERQuickData::ElementAt(u32 index) const
{
    return mImage + kImageHeaderBytes + u64(index) * kElementBytes;
}

bool ERQuickData::GetElement(const u8* element, EQuickElement* out) const
{
    // The pointer must fall exactly on an element: offset 64 is element (64 - 24) / 20 = 2, while
    // offset 70 is refused.
    if (!element || !mImage || element < mImage + kImageHeaderBytes ||
        u64(element - mImage - kImageHeaderBytes) % kElementBytes != 0 ||
        u64(element - mImage - kImageHeaderBytes) / kElementBytes >= ElementCount())
        return false;
    const char* name = String(EBE::Read32(element));
    u32 data = EBE::Read32(element + 4);
    u32 count = EBE::Read32(element + 12);
    u32 recordSize = EBE::Read32(element + 16);
    if (recordSize == 0)
        recordSize = 1;
    // A data address of 0 is a valid element without records in memory, answered with null data;
    // any other address must have all its records inside the block.
    const u8* records = data ? Pointer(data, u64(count) * recordSize) : nullptr;
    if (!name || (data && !records))
        return false;
    *out = {name, const_cast<u8*>(records), count, recordSize};
    return true;
}

const u8* ERQuickData::FindElement(const char* name) const
{
    if (!name)
        return nullptr;
    s64 found = Search(ElementCount(), name, [&](u32 i) { return String(EBE::Read32(ElementAt(i))); });
    return found < 0 ? nullptr : ElementAt(u32(found));
}

void* ERQuickData::FindRecordInElement(const u8* element, const char* key) const
{
    EQuickElement e;
    if (!key || !GetElement(element, &e) || !e.data)
        return nullptr;
    // Keys and records run in parallel, key i naming record i, so the position found among the
    // keys gives the record: with 12-byte records, position 3 is data + 36. GetElement has already
    // checked that all the records lie inside the block.
    const u8* keys = Pointer(EBE::Read32(element + 8), u64(e.count) * 4);
    if (!keys)
        return nullptr;
    s64 found = Search(e.count, key, [&](u32 i) { return String(EBE::Read32(keys + 4 * i)); });
    return found < 0 ? nullptr : e.data + u64(found) * e.recordSize;
}

const char* ERQuickData::GetRecordKey(const u8* element, u32 index) const
{
    EQuickElement e;
    // Checking the index against the count first keeps the read below inside the key table that
    // Pointer verifies. Unlike FindRecordInElement, this works for an element without data.
    if (!GetElement(element, &e) || index >= e.count)
        return nullptr;
    const u8* keys = Pointer(EBE::Read32(element + 8), u64(e.count) * 4);
    return keys ? String(EBE::Read32(keys + 4 * u64(index))) : nullptr;
}

// Halves over the elements by where their data lies, so it relies on the data being stored in the
// same order as the elements.
const u8* ERQuickData::FindContaining(const void* address, u32* offsetInElement) const
{
    const u8* at = static_cast<const u8*>(address);
    if (!mImage || at < mImage || at >= mImage + mImageSize)
        return nullptr;
    u64 wanted = u64(at - mImage);
    // Element i starts at its data; one without data starts where the nearest earlier element with data ends
    // and holds nothing.
    auto range = [&](u32 i, u64* start, u64* length) {
        // Starts at i itself and steps back to 0; testing j before lowering it keeps the unsigned
        // counter from wrapping.
        for (u32 j = i + 1; j-- > 0;) {
            EQuickElement e;
            if (!GetElement(ElementAt(j), &e))
                return false;
            if (e.data) {
                *start = u64(e.data - mImage) + (j == i ? 0 : u64(e.count) * e.recordSize);
                *length = j == i ? u64(e.count) * e.recordSize : 0;
                return true;
            }
        }
        *start = 0;
        *length = 0;
        return true;
    };
    s64 lo = 0;
    s64 hi = s64(ElementCount()) - 1;
    while (lo <= hi) {
        s64 mid = lo + (hi - lo) / 2;
        u64 start, length;
        if (!range(u32(mid), &start, &length))
            return nullptr;
        if (wanted < start) {
            hi = mid - 1;
        } else if (wanted >= start + length) {
            // An element without data has length 0 and so never matches. Say element 0 covers 1000
            // to 1079, element 1 is empty and element 2 starts at 1080: for 1080 the empty one
            // sends the search right, to element 2.
            lo = mid + 1;
        } else {
            *offsetInElement = u32(wanted - start);
            return ElementAt(u32(mid));
        }
    }
    return nullptr;
}

const u8* ERQuickData::FindElementByAddress(const void* address, u32* recordIndex) const
{
    u32 offset;
    const u8* element = FindContaining(address, &offset);
    EQuickElement e;
    // Only the first byte of a record counts: with 12-byte records, offset 24 is record 2 and
    // offset 30 answers null. The record size is at least 1 after GetElement, so the division is
    // sound.
    if (!element || !GetElement(element, &e) || offset % e.recordSize != 0)
        return nullptr;
    if (recordIndex)
        *recordIndex = offset / e.recordSize;
    return element;
}

const char* ERQuickData::GetElementNameAt(const void* address) const
{
    u32 offset;
    EQuickElement e;
    // Any address within an element's records will do here, not just the start of a record.
    const u8* element = FindContaining(address, &offset);
    return element && GetElement(element, &e) ? e.name : nullptr;
}

// ---- The "quickdatas" set -----------------------------------------------------------------------------

namespace {

EResource* ReadQuickData(EKindSet& set, EStream* stream, u32 size, u32 id)
{
    if (!stream)
        return nullptr;
    u32 position = stream->Tell();
    ERQuickData* data = new ERQuickData();
    if (!data)
        return nullptr;
    data->SetId(id);
    // The object is returned even when its image could not be read; it then has size 0 and its
    // searches answer null.
    data->Read(stream, static_cast<EQuickDataSet&>(set).GetSelectedSection());
    // ReadImage stops wherever its last list, section or failure left the stream, so the stream is
    // moved to the resource's end for whatever is read next.
    SeekTo(stream, u64(position) + size);
    return data;
}

} // namespace

// ReadQuickData casts its set to EQuickDataSet, so it may be installed only in a set of that type.
void ERQuickData::InstallReader() { gQuickDataSet.SetReader(&ReadQuickData); }

bool EQuickDataSet::ReloadById(u32 id)
{
    ERQuickData* data = EStorableCast<ERQuickData>(FindById(id));
    u32 offset, size;
    if (!data || !FindIndexEntry(id, &offset, &size))
        return false;
    // The archive stream is the loader's: it must not read meanwhile.
    gResourceLoader->Pause();
    EStream* archive = OpenArchive();
    // A failed open or seek leaves the present image alone, while a failed ReloadImage drops it.
    // Nothing returns between Pause and Resume, so the loader is resumed either way.
    bool done = archive && SeekTo(archive, offset) && data->ReloadImage(archive, GetSelectedSection());
    gResourceLoader->Resume();
    return done;
}
