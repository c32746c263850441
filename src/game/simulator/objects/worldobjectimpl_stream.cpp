// The saved record of the generic object: one routine that saves, loads and measures it through the Recon
// stream, for every record version from 0 to the current 97.
//
// Record body, in order (V the record version; words 32-bit, shorts 16-bit, in the stream's byte order and
// bit-packed when the stream is):
//   position   footprint first min, second min, first max, second max, position second, first (six words);
//              V >= 25: the level (word); V <= 46: the object id (short); the constant 1 (short);
//              V = 55: the flag word;
//   tables     V <= 0: 8 attributes, then 32 shorts: the 8 default arguments, one spare and data fields 0-22;
//              V 1-23: 8 attributes and 8 default arguments, then from V 11 the data fields;
//              V >= 24: the attribute count N, N attributes, 8 default arguments, the data fields;
//   a reserved short 0; the tree stack; V >= 5: the relationship store (version 0 for V 5 and 6);
//   V >= 5: the container-slot count M (record 0 included), then M pairs {0, occupant};
//   V 66-86: a reserved word 0; V >= 27: the enable-table count K and K values.
// Repairs while streaming: V <= 12 loads clear fields 9 and 10; V <= 33 clears fields 16 and 17; V <= 51
// recomputes field 67 from the container slots; the resize flag turns the object to direction 0; a nonzero
// low byte of field 55 goes to the presentation.
//
// Records come from memory cards. A count that is negative is taken as 0; a stored table larger than the
// object's is read whole and cut to the object's size unless the resize flag lets the table grow. A slot
// count the bytes left cannot hold, or a tree stack the runner refuses, makes the record corrupt: nothing
// more of it is read (the module's record marker skips the rest), and a refused stack leaves the object
// restarted on its main tree.
#include <new>
#include <vector>

#include "simulator/core/recon.h"
#include "simulator/core/relationshiptable.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

// Record versions at which a stored item appears, changes or goes.
constexpr s32 kLevelVersion = 25;             // the level word from here
constexpr s32 kLastIdVersion = 46;            // the id in the record up to here
constexpr s32 kFlagWordVersion = 55;          // the flag word in this version only
constexpr s32 kLastOldBlockVersion = 0;       // the 32-short block up to here
constexpr s32 kFieldsVersion = 11;            // data fields from here
constexpr s32 kCountedAttributesVersion = 24; // the attribute count from here
constexpr s32 kStoreVersion = 5;              // relationship store and container slots from here
constexpr s32 kLastUnversionedStore = 6;      // the store streamed with version 0 up to here
constexpr s32 kLastClearFields9And10 = 12;
constexpr s32 kLastClearFields16And17 = 33;
constexpr s32 kFirstReservedWord = 66;
constexpr s32 kLastReservedWord = 86;
constexpr s32 kLastSlotCountRepair = 51;
constexpr s32 kEnableTableVersion = 27;
constexpr u32 kCompactRefVersion = 47;        // tree-source references by save index from here

constexpr s32 kOldAttributeCount = 8;         // before the count was stored
constexpr s32 kOldBlockFieldCount = 23;       // data fields in the 32-short block of version 0
constexpr s32 kEventMainTree = 1;


// A tree source is named through the object database, which numbers the types of a save. Without a
// database no source can be named: the reference keeps its place in the record and loads as none.
class TypeSourceStreamer : public TreeSourceStreamer {
public:
    void StreamTreeSourceRef(TreeSource*& source, Recon& stream, u32 version) override
    {
        if (gObjectDatabase) {
            gObjectDatabase->StreamTreeSourceRef(source, stream, version);
            return;
        }
        if (version >= kCompactRefVersion) {
            s16 none = -1;
            stream.StreamShorts(&none, 1);
        } else {
            u32 none = 0;
            stream.StreamWords(&none, 1);
        }
        if (stream.GetMode() == Recon::kLoad)
            source = nullptr;
    }
};

// Saves `count` entries of a table as `stored` values (padding with 0 or cutting as needed).
void SaveTable(Recon& stream, const s16* table, s32 count, s32 stored)
{
    for (s32 i = 0; i < stored; ++i) {
        s16 value = i < count && table ? table[i] : 0;
        stream.StreamShorts(&value, 1);
    }
}

// Loads `stored` values into a table of `count` entries: the first min(stored, count) values land in the
// table, the others are read and dropped. With `resize` a larger stored table replaces the object's, which
// then has `stored` entries (when storage cannot be had it keeps its size).
void LoadTable(Recon& stream, s16*& table, s32& count, s32 stored, bool resize)
{
    if (stored > count && resize) {
        if (s16* grown = new (std::nothrow) s16[size_t(stored)]()) {
            delete[] table;
            table = grown;
            count = stored;
        }
    }
    for (s32 i = 0; i < stored; ++i) {
        s16 value = 0;
        stream.StreamShorts(&value, 1);
        if (i < count && table)
            table[i] = value;
    }
}

// A stored count: 16-bit, and a negative one (which no table can hold) is taken as 0.
s32 StreamCount(Recon& stream, s32 count)
{
    s16 stored = s16(count);
    stream.StreamShorts(&stored, 1);
    return stored < 0 ? 0 : stored;
}

// How many records of `shorts` 16-bit values the bytes left of a loading stream can hold at most: a packed
// value takes at least one bit (and up to 7 bits of the byte under way may still be unread), an unpacked
// one two bytes.
u32 RecordsThatFit(const Recon& stream, u32 shorts)
{
    const u64 left = stream.GetSize() > stream.GetPosition() ? stream.GetSize() - stream.GetPosition() : 0;
    return u32(stream.IsPacked() ? (left * 8 + 7) / shorts : left / (2 * shorts));
}

} // namespace

void WorldObjectImpl::StreamPosition(Recon* stream, s32 version)
{
    const bool load = stream->GetMode() == Recon::kLoad;
    s32 words[6] = {mFootprint.firstMin, mFootprint.secondMin, mFootprint.firstMax,
                    mFootprint.secondMax, mPosition.second,    mPosition.first};
    stream->StreamLongs(words, 6);
    if (load) {
        mFootprint.firstMin = words[0];
        mFootprint.secondMin = words[1];
        mFootprint.firstMax = words[2];
        mFootprint.secondMax = words[3];
        mPosition.second = words[4];
        mPosition.first = words[5];
    }
    if (version >= kLevelVersion)
        stream->StreamLongs(&mLevel, 1);
    if (version <= kLastIdVersion) {
        // Later records leave the id to the module's creation list. An object the module has numbered keeps
        // its number, so that the module still finds it under it.
        s16 id = mId;
        stream->StreamShorts(&id, 1);
        if (load && mId == 0)
            mId = id;
    }
    s16 one = 1;
    stream->StreamShorts(&one, 1);
    if (version == kFlagWordVersion)
        stream->StreamWords(&mFlags, 1);
}

void WorldObjectImpl::StreamAttributesAndFields(Recon& stream, s32 version, bool resize)
{
    const bool load = stream.GetMode() == Recon::kLoad;
    s32 stored = kOldAttributeCount;
    if (version >= kCountedAttributesVersion)
        stored = StreamCount(stream, mAttributeCount);
    if (load)
        LoadTable(stream, mAttributes, mAttributeCount, stored, resize);
    else
        SaveTable(stream, mAttributes, mAttributeCount, stored);

    stream.StreamShorts(mDefaultArguments, kDefaultArgumentCount);
    if (version <= kLastOldBlockVersion) {
        s16 spare = 0;
        stream.StreamShorts(&spare, 1);
        mData.StreamDense(stream, kOldBlockFieldCount);
        return;
    }
    if (version >= kFieldsVersion)
        mData.Stream(stream, u32(version));
}

void WorldObjectImpl::StreamEnableTable(Recon& stream, bool resize)
{
    const s32 stored = StreamCount(stream, mEnableCount);
    if (stream.GetMode() != Recon::kLoad) {
        SaveTable(stream, mEnableTable, mEnableCount, stored);
        return;
    }
    s32 count = mEnableCount;
    LoadTable(stream, mEnableTable, count, stored, resize);
    mEnableCount = s16(count);
}

void WorldObjectImpl::Stream(Recon* stream, s32 version, bool resize)
{
    Recon& recon = *stream;
    const bool load = recon.GetMode() == Recon::kLoad;
    mRecordCorrupt = false;

    StreamPosition(stream, version);
    StreamAttributesAndFields(recon, version, resize);
    s16 reserved = 0;
    recon.StreamShorts(&reserved, 1);

    TypeSourceStreamer streamer;
    if (!StreamStack(recon, version > 0 ? u32(version) : 0u, streamer)) {
        ResetToTree(GetTypeTreeSource(), GetTypeAttribute(kEventMainTree));
        mRecordCorrupt = true;
        return;
    }
    if (version >= kStoreVersion) {
        RelationshipTable unowned;   // only when the object could not make its own: the bytes still pass
        RelationshipTable& store = mRelationships ? *mRelationships : unowned;
        store.Stream(recon, version <= kLastUnversionedStore ? 0u : u32(version));
    }

    if (version <= kLastClearFields9And10 && load) {
        SetObjectData(9, 0);
        SetObjectData(10, 0);
    }
    if (version <= kLastClearFields16And17) {
        SetObjectData(16, 0);
        SetObjectData(17, 0);
    }

    StreamContainerSlots(stream, version);
    if (mRecordCorrupt)
        return;
    if (version >= kFirstReservedWord && version <= kLastReservedWord) {
        u32 word = 0;
        recon.StreamWords(&word, 1);
    }
    if (version <= kLastSlotCountRepair)
        mData.PutOwn(ObjectData::kFieldSlotCount, s16(GetContainerSlotCount()));   // a field write would be ignored
    if (version >= kEnableTableVersion)
        StreamEnableTable(recon, resize);
    if (resize)
        SetObjectData(ObjectData::kFieldDirection, 0);
    if (TreePresentation* presentation = GetPresentation(); presentation && GetDataField55Byte() != 0)
        presentation->TakeField55Byte(GetDataField55Byte());
}

void WorldObjectImpl::StreamContainerSlots(Recon* stream, s32 version)
{
    if (version < kStoreVersion)
        return;
    const bool load = stream->GetMode() == Recon::kLoad;
    const s32 count = StreamCount(*stream, s32(mContainerSlots.size()));
    if (load && u32(count) > RecordsThatFit(*stream, 2)) {
        mRecordCorrupt = true;
        return;
    }
    for (s32 i = 0; i < count; ++i) {
        s16 pair[2] = {0, load ? s16(0) : mContainerSlots[size_t(i)].occupant};
        stream->StreamShorts(pair, 2);
        if (!load)
            continue;
        if (mContainerSlots.size() < size_t(i) + 1)
            mContainerSlots.resize(size_t(i) + 1);
        mContainerSlots[size_t(i)].occupant = pair[1];
    }
}
