// The handheld state's save entries ('Uix1' to 'Uix4', 1024 bytes each): any number of entries of any tag of
// the row and any size read in any order, then applied to both players, then each entry written again.
//
// Whatever was read: a read never reaches past 1024 bytes of its buffer (the sanitizers see the exact copy's
// end), 'Uix2' to 'Uix4' are written back as the front of the last reads left them, and 'Uix1' is written
// from player 0's settings as loaded: the ringtone and skin words as read, each inbox entry its low 16 bits,
// each first-use byte its low 8, and nothing after byte 143.
#include <cstring>

#include "fuzz_target.h"
#include "base/e_endian.h"
#include "pda/pdalists.h"
#include "pda/pdastaterecord.h"
#include "ui/base/uidb.h"

namespace {

using fuzz::Bytes;
constexpr u32 kSize = PDAStateRecord::kRecordSize;
constexpr u32 kEntries = PDAStateRecord::kEntryCount;

void SetUp()
{
    UIDB::Create();
}

void Check(bool holds, const char* what)
{
    if (!holds)
        fuzz::Fail(what);
}

// The words 'Uix1' must hold for what was read into it.
void CheckFirstEntry(const u8* written, const u8* read)
{
    using namespace PDAStateRecord;
    Check(ELE::Read32(written + kRingtoneOffset) == ELE::Read32(read + kRingtoneOffset), "ringtone not kept");
    Check(ELE::Read32(written + kSkinOffset) == ELE::Read32(read + kSkinOffset), "skin not kept");
    for (u32 slot = 0; slot < u32(PdaLists::kMessageSlots); ++slot) {
        const u32 at = kMessagesOffset + 4 * slot;
        Check(ELE::Read32(written + at) == (ELE::Read32(read + at) & 0xFFFFu), "an inbox entry beyond 16 bits");
    }
    for (u32 application = 0; application < u32(PdaLists::kApplications); ++application) {
        const u32 at = kFirstUseOffset + 4 * application;
        Check(ELE::Read32(written + at) == (ELE::Read32(read + at) & 0xFFu), "a first-use byte beyond 8 bits");
    }
    for (u32 i = kUsedBytes; i < kSize; ++i)
        Check(written[i] == 0, "meaning given to an unused byte");
}

// Input: entries, each a tag byte (its value modulo 6 less 1 picks 'Uix0' to 'Uix5', so that tags outside the
// row come too), a little-endian 16-bit size and that many bytes (cut to what is left).
void Input(const u8* data, size_t size)
{
    PdaLists::Reset();
    PDAStateRecord::Init();
    u8 model[kEntries][kSize] = {};
    size_t at = 0;
    while (at + 3 <= size) {
        const u32 tag = PDAStateRecord::kFirstTag + u32(data[at] % 6) - 1;
        size_t length = size_t(data[at + 1]) | size_t(data[at + 2]) << 8;
        at += 3;
        if (length > size - at)
            length = size - at;
        fuzz::ExactCopy bytes(data + at, length);
        NghUserDataInfo info{u32(length), bytes.Data()};
        PDAStateRecord::ReadChunk(tag, info);
        const u32 entry = tag - PDAStateRecord::kFirstTag;
        if (entry < kEntries)
            std::memcpy(model[entry], data + at, length < kSize ? length : kSize);
        at += length;
    }
    for (u32 entry = 0; entry < kEntries; ++entry) {
        const u8* buffer = PDAStateRecord::ReadBuffer(entry);
        Check(buffer && std::memcmp(buffer, model[entry], kSize) == 0, "a read buffer not as read");
    }
    PDAStateRecord::ApplyLoaded();
    for (u32 entry = 0; entry < kEntries; ++entry) {
        NghUserDataInfo out{0, nullptr};
        PDAStateRecord::WriteChunk(PDAStateRecord::kFirstTag + entry, out);
        Check(out.size == kSize && out.data, "an entry not written whole");
        if (entry == 0)
            CheckFirstEntry(out.data, model[0]);
        else
            Check(std::memcmp(out.data, model[entry], kSize) == 0, "an opaque entry not written back as read");
        PDAStateRecord::OnChunkDone(PDAStateRecord::kFirstTag + entry, out);
    }
    PdaLists::Reset();
}

void AddEntry(Bytes& input, u8 tagIndex, const Bytes& bytes)
{
    input.push_back(u8(tagIndex + 1));
    input.push_back(u8(bytes.size() & 0xFF));
    input.push_back(u8(bytes.size() >> 8));
    input.insert(input.end(), bytes.begin(), bytes.end());
}

void Seeds(const fuzz::Seeds& out)
{
    // Player 0 as a saved game holds it: a ringtone, skin 11, three inbox entries and two first uses.
    Bytes first(kSize, 0);
    ELE::Write32(first.data() + 0, 0x901067D2u);
    ELE::Write32(first.data() + 4, 11);
    ELE::Write32(first.data() + 8, 0x0004);
    ELE::Write32(first.data() + 12, 0x800C);
    ELE::Write32(first.data() + 16, 0x00FF);
    ELE::Write32(first.data() + 96, 1);
    ELE::Write32(first.data() + 124, 1);
    Bytes input;
    AddEntry(input, 0, first);
    for (u8 entry = 1; entry < kEntries; ++entry)
        AddEntry(input, entry, Bytes(kSize, u8(0x10 * entry)));
    out.Add("four_entries", input);
    Bytes shortOne;
    AddEntry(shortOne, 1, Bytes(600, 0xAB));
    AddEntry(shortOne, 4, Bytes(8, 0xCD));   // a tag outside the row
    out.Add("short_and_foreign", shortOne);
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
