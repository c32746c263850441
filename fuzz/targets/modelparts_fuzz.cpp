// A model's transform sets and point records: sets read from a memory image and from storable streams (one
// that knows how many bytes it holds and one that does not), and 28-byte point records read the same two
// ways; a set that was read writes back to the bytes it came from.
#include <cstring>

#include "fuzz_target.h"
#include "io/e_storable.h"
#include "model/e_modeltransformset.h"
#include "model_builders.h"

namespace {

// A stream over bytes that stops at their end but cannot tell how many are left (a stream of unknown
// length): readers must take their counts on trust and stop on short reads.
class UnknownLengthStream : public EStorableStream {
public:
    UnknownLengthStream(const u8* data, u32 length) : mData(data), mLength(length), mPosition(0) {}
    u32 Tell() override { return mPosition; }
    u32 Read(void* buffer, u32 count) override
    {
        if (count > mLength - mPosition)
            count = mLength - mPosition;
        std::memcpy(buffer, mData + mPosition, count);
        mPosition += count;
        return count;
    }
    u32 Write(const void*, u32) override { return 0; }

private:
    const u8* mData;
    u32       mLength;
    u32       mPosition;
};

void CheckSet(const EModelTransformSet& set)
{
    if (set.GetCount() < 0 || set.GetCount() > set.GetRecordCount())
        fuzz::Fail("a transform set counts records it does not hold");
    EModelTransformRecord record;
    for (s32 i = 0; i < set.GetRecordCount(); ++i)
        if (!set.GetRecord(record, i))
            fuzz::Fail("a record of the list cannot be had");
}

void Input(const u8* data, size_t size)
{
    fuzz::ExactCopy exact(data, size);
    const u32 length = u32(exact.Size());

    // From the image: a set, then point records from where it ended.
    EModelTransformSet fromImage;
    const u32 used = fromImage.ReadImage(exact.Data(), length);
    if (used > length)
        fuzz::Fail("a transform set claims bytes it was not given");
    CheckSet(fromImage);
    if (used > 4) {
        // What was read writes back to the bytes it came from, but for the spaces the name lost.
        EMemoryStream written;
        fromImage.WriteStream(written);
        if (written.GetSize() != used)
            fuzz::Fail("a set that was read does not write back to as many bytes as it took");
        for (u32 i = 4 + kModelTransformSetNameBytes; i < used; ++i)
            if (written.ByteAt(i) != exact.Data()[i])
                fuzz::Fail("a set that was read does not write back to the bytes it took");
    }
    EModelPointRecord point;
    for (u32 at = used; at < length;) {
        const u32 taken = EModelPointRecord::ReadImage(point, exact.Data() + at, length - at);
        if (taken == 0)
            break;
        at += taken;
    }

    // From streams, with and without a known length.
    EMemoryReadStream known(exact.Data(), length);
    UnknownLengthStream unknown(exact.Data(), length);
    for (EStorableStream* stream : {static_cast<EStorableStream*>(&known), static_cast<EStorableStream*>(&unknown)}) {
        EModelTransformSet set;
        *stream >> set;
        CheckSet(set);
        while (EModelPointRecord::ReadStream(*stream, point)) {
        }
    }

    // Assigning copies records and count.
    EModelTransformSet copy;
    copy = fromImage;
    CheckSet(copy);
}

void Seeds(const fuzz::Seeds& out)
{
    using namespace modeltest;
    using mattest::Concat;
    out.Add("set-and-records", Concat({StoredSet("left hand", 2), PointRecord(1), PointRecord(2)}));
    out.Add("empty-set", StoredSet("", 0));
    out.Add("absent", Concat({BE().u32v(1).bytes, PointRecord(3)}));
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
