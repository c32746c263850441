// Interaction tables: what an object type offers people, read from the prepared data of its source.
//
// A source's interaction directory is the counted array at the address in word 36 (byte offset) of its
// ResFile record: 12-byte records sorted by table id {entries address, second number (i16 at 4), table id
// (i16 at 6), common test tree (i16 at 8)}. A table's entries are 36 bytes, sorted by interaction id:
//   0 test tree (i16), 2 second tree (i16), 4 motive records address, 8 own attenuation (big-endian float),
//   12 attenuation code (u32; its low half is answered), 16 flags (u32), 20 interaction id (i16),
//   22 autonomy value (i16), 24 follow-up interaction id (i16), 26 linked index (i16), 28 name address (a
//   wide string representation whose first word names the UTF-16 text), 32 packed small values.
// Motive records are 8 bytes {first, low, span, motive number}, at most one per motive; a motive without a
// record, or whose first three values are all 0, advertises the shared empty advertisement.
//
// The views read the prepared data in place through the `PreparedData` accessor layer and never own it:
// every count and address is checked there, so no table can lead a reader outside the image. The records
// (`InteractionRecord`, `MotiveAdRecord`) are editable value copies. All of them are reference counted and
// go on their last `Release`; a view's editing operations do nothing. Application thread only.
#pragma once

#include <vector>

#include "foundation/resourcekey.h"
#include "simulator/objectdata/objectdataobject.h"
#include "simulator/objectdata/prepareddata.h"

// The attenuation of an interaction for a person: code 0 the own value, 1 none, 2 to 4 the low, moderate and
// high values of the family or visitor set of the autonomy tuning, any other code 0.02.
f32 AttenuationFor(u32 isVisitor, u32 code, f32 value);
// The autonomy tuning lives with the people code above this library, which installs its answer for codes 2 to
// 4 here when the tuning is first reached; until then both sets answer 0.002, 0.02 and 0.1.
using AttenuationSource = f32 (*)(u32 isVisitor, u32 code);
void SetAttenuationSource(AttenuationSource source);   // null: the starting values again

// An object that belongs to its holder rather than to its references (an embedded or static one): it holds
// one reference of its own, so that no caller's `Release` can destroy it.
template <class T> class Permanent : public T {
public:
    Permanent() { T::AddRef(); }
    template <class... A> explicit Permanent(A... arguments) : T(arguments...) { T::AddRef(); }
    ~Permanent() override = default;
    u32 Release() override { return T::GetRefCount() > 1 ? T::Release() : T::GetRefCount(); }
};

// What an interaction advertises for one motive (interface 0x6BF32227).
class MotiveAd : public ObjectDataObject {
public:
    static constexpr u32 kInterface = 0x6BF32227;

    virtual void CopyFrom(const MotiveAd& other) = 0;   // first, low and span through the other's getters
    virtual s16  GetFirst() const = 0;
    virtual void SetFirst(s16 value) = 0;
    virtual s16  GetLow() const = 0;
    virtual void SetLow(s16 value) = 0;
    virtual s32  GetHigh() const { return s32(GetLow()) + GetSpan(); }
    virtual void SetHigh(s32 value) = 0;          // span = value - low
    virtual s16  GetSpan() const = 0;
    virtual void SetSpan(s16 value) = 0;
};

// A view over one prepared 8-byte motive record; its setters do nothing.
class MotiveAdView : public Counted<MotiveAd, MotiveAd::kInterface> {
public:
    static constexpr u32 kRecordBytes = 8;

    explicit MotiveAdView(const u8* record);   // the record lies wholly inside the image (or is static)
    ~MotiveAdView() override = default;

    // The one view over an all-zero record, made on first need and kept for the rest of the run.
    static MotiveAdView* SharedEmpty();

    void CopyFrom(const MotiveAd&) override {}
    s16  GetFirst() const override;
    void SetFirst(s16) override {}
    s16  GetLow() const override;
    void SetLow(s16) override {}
    void SetHigh(s32) override {}
    s16  GetSpan() const override;
    void SetSpan(s16) override {}

private:
    const u8* mRecord;
};

// An editable motive advertisement: first, low and span, 0 when made. Its three values are also reachable as
// cells (0 first, 1 low, 2 span), which the behaviour trees' operands read and write in place.
class MotiveAdRecord : public Counted<MotiveAd, MotiveAd::kInterface> {
public:
    s16* GetCell(u32 n)   // null for n above 2
    {
        return n == 0 ? &mFirst : n == 1 ? &mLow : n == 2 ? &mSpan : nullptr;
    }
    void CopyFrom(const MotiveAd& other) override;
    s16  GetFirst() const override { return mFirst; }
    void SetFirst(s16 value) override { mFirst = value; }
    s16  GetLow() const override { return mLow; }
    void SetLow(s16 value) override { mLow = value; }
    void SetHigh(s32 value) override { mSpan = s16(value - mLow); }
    s16  GetSpan() const override { return mSpan; }
    void SetSpan(s16 value) override { mSpan = value; }

private:
    s16 mFirst = 0;
    s16 mLow = 0;
    s16 mSpan = 0;
};

// One interaction (interface 0x6BF3222B).
class Interaction : public ObjectDataObject {
public:
    static constexpr u32 kInterface = 0x6BF3222B;
    static constexpr u32 kMotiveCount = 16;

    // Flag bits. Each is answered as 0 or 1 by `GetFlag`; bit 6 is answered inverted (a set bit answers 0).
    enum FlagBit : u32 {
        kFlagAdmitsVisitors      = 0,
        kFlagOnSecondComponent   = 1,
        kFlagRunsAtOnce          = 2,    // an action for it runs at once instead of queueing
        kFlagRepeatable          = 3,    // may follow itself in a person's queue
        kFlagParameterObject     = 4,
        kFlagAutonomous          = 6,    // stored inverted: a set bit keeps the interaction out of autonomy
        kFlagHidden              = 7,    // a debug interaction (so is one whose name begins with '!')
        kFlagOwnProperty         = 8,    // handed to its actions as their flag 0x1
        kFlagPassesCommonTest    = 10,
        kFlagKept                = 11,   // its actions are kept in the queue (never dropped, only marked)
        kFlagViewOnly            = 12,   // answered by the views only
        kFlagBits                = 13,
    };

    virtual s16  GetLinkedIndex() const = 0;
    virtual void SetLinkedIndex(s16) {}
    virtual s16  GetInteractionId() const = 0;
    virtual u32  GetFlag(u32 bit) const = 0;         // 0 for bits 13 and above
    virtual void SetFlag(u32 bit, u32 on) = 0;
    virtual s16  GetFollowUpId() const = 0;          // -1: none
    virtual void SetFollowUpId(s16 id) = 0;
    virtual u32  IsHidden() const = 0;
    virtual void SetHidden(u32 on) = 0;              // bit 7
    virtual u32  IsHighAutonomy() const { return GetAutonomy() > 99 ? 1 : 0; }
    virtual u32  CountMotives() const { return kMotiveCount; }
    // Motive i's advertised values (0 for i of 16 or more).
    virtual s16  GetMotiveSpan(u32 i) = 0;
    virtual s16  GetMotiveLow(u32 i) = 0;
    virtual s16  GetMotiveFirst(u32 i) = 0;
    virtual MotiveAd* GetMotive(u32 i) = 0;          // null for i of 16 or more; the caller adds its own reference
    virtual MotiveAd* GetEditableMotive(u32 i) = 0;  // null on a view
    virtual void SetMotive(u32 i, MotiveAd* motive) = 0;
    virtual s16  GetSecondTree() const = 0;
    virtual void SetSecondTree(s16 tree) = 0;
    virtual s16  GetTestTree() const = 0;
    virtual void SetTestTree(s16 tree) = 0;
    virtual u16  GetAttenuationCode() const = 0;
    virtual void SetAttenuationCode(u32 code) = 0;
    virtual f32  GetAttenuation(u32 isVisitor) const
    {
        return AttenuationFor(isVisitor, GetAttenuationCode(), GetAttenuationValue());
    }
    virtual f32  GetAttenuationValue() const = 0;
    virtual void SetAttenuationValue(f32 value) = 0;
    virtual s16  GetAutonomy() const = 0;
    virtual void SetAutonomy(s16 value) = 0;
    virtual PreparedWideText GetName() const = 0;    // the null text when the interaction has no name
    virtual void SetName(const char16_t*) {}
    virtual void GetPackedPair(u32* a, u32* b) const = 0;               // bits 0-3 and 4-7
    virtual void SetPackedPair(u32, u32) {}
    virtual void GetPackedQuad(u32* a, u32* b, u32* c, u32* d) const = 0;   // bits 8-13, 14-19, 20-25, 26-31
    virtual void SetPackedQuad(u32, u32, u32, u32) {}
    virtual u32  GetFlags() const = 0;
};

// A view over one prepared 36-byte interaction entry.
class InteractionView : public Counted<Interaction, Interaction::kInterface> {
public:
    static constexpr u32 kEntryBytes = 36;

    InteractionView(const PreparedData& data, const u8* entry);   // the entry lies wholly inside the image
    ~InteractionView() override;
    InteractionView(const InteractionView&) = delete;
    InteractionView& operator=(const InteractionView&) = delete;

    s16  GetLinkedIndex() const override;
    s16  GetInteractionId() const override;
    u32  GetFlag(u32 bit) const override;
    void SetFlag(u32, u32) override {}
    s16  GetFollowUpId() const override;
    void SetFollowUpId(s16) override {}
    u32  IsHidden() const override;
    void SetHidden(u32) override {}
    s16  GetMotiveSpan(u32 i) override;
    s16  GetMotiveLow(u32 i) override;
    s16  GetMotiveFirst(u32 i) override;
    MotiveAd* GetMotive(u32 i) override;
    MotiveAd* GetEditableMotive(u32) override { return nullptr; }
    void SetMotive(u32, MotiveAd*) override {}
    s16  GetSecondTree() const override;
    void SetSecondTree(s16) override {}
    s16  GetTestTree() const override;
    void SetTestTree(s16) override {}
    u16  GetAttenuationCode() const override;
    void SetAttenuationCode(u32) override {}
    f32  GetAttenuationValue() const override;
    void SetAttenuationValue(f32) override {}
    s16  GetAutonomy() const override;
    void SetAutonomy(s16) override {}
    PreparedWideText GetName() const override;
    void GetPackedPair(u32* a, u32* b) const override;
    void GetPackedQuad(u32* a, u32* b, u32* c, u32* d) const override;
    u32  GetFlags() const override;

private:
    const u8* FindMotiveRecord(u32 i) const;   // the record of motive i, or null

    PreparedData mData;
    const u8*    mEntry;
    MotiveAd*    mMotives[kMotiveCount];   // each holds one reference while cached
};

// An editable interaction: a value copy of one interaction, with its own sixteen motive records.
class InteractionRecord : public Counted<Interaction, Interaction::kInterface> {
public:
    static constexpr u32 kStartingCode = 3;
    static constexpr s16 kStartingAutonomy = 50;

    InteractionRecord();

    // Copies trees, motives, id, attenuation, the low 16 flag bits and the follow-up id; keeps its autonomy.
    void CopyFrom(Interaction& other);

    s16  GetLinkedIndex() const override { return 0; }
    s16  GetInteractionId() const override { return mInteractionId; }
    void SetInteractionId(s16 id) { mInteractionId = id; }
    u32  GetFlag(u32 bit) const override;
    void SetFlag(u32 bit, u32 on) override;
    s16  GetFollowUpId() const override { return mFollowUpId; }
    void SetFollowUpId(s16 id) override { mFollowUpId = id; }
    u32  IsHidden() const override { return GetFlag(kFlagHidden); }
    void SetHidden(u32 on) override { SetFlag(kFlagHidden, on); }
    s16  GetMotiveSpan(u32 i) override { return i < kMotiveCount ? mMotives[i].GetSpan() : 0; }
    s16  GetMotiveLow(u32 i) override { return i < kMotiveCount ? mMotives[i].GetLow() : 0; }
    s16  GetMotiveFirst(u32 i) override { return i < kMotiveCount ? mMotives[i].GetFirst() : 0; }
    MotiveAd* GetMotive(u32 i) override { return i < kMotiveCount ? &mMotives[i] : nullptr; }
    MotiveAd* GetEditableMotive(u32 i) override { return GetMotive(i); }
    MotiveAdRecord* GetMotiveRecord(u32 i) { return i < kMotiveCount ? &mMotives[i] : nullptr; }
    void SetMotive(u32 i, MotiveAd* motive) override;
    s16  GetSecondTree() const override { return mSecondTree; }
    void SetSecondTree(s16 tree) override { mSecondTree = tree; }
    s16  GetTestTree() const override { return mTestTree; }
    void SetTestTree(s16 tree) override { mTestTree = tree; }
    u16  GetAttenuationCode() const override { return u16(mAttenuationCode); }
    void SetAttenuationCode(u32 code) override { mAttenuationCode = code; }
    f32  GetAttenuationValue() const override { return mAttenuationValue; }
    void SetAttenuationValue(f32 value) override;
    s16  GetAutonomy() const override { return mAutonomy; }
    void SetAutonomy(s16 value) override { mAutonomy = value; }
    PreparedWideText GetName() const override { return PreparedWideText::Empty(); }
    void GetPackedPair(u32*, u32*) const override {}
    void GetPackedQuad(u32*, u32*, u32*, u32*) const override {}
    u32  GetFlags() const override { return mFlags; }

private:
    s16            mTestTree = 0;
    s16            mSecondTree = 0;
    Permanent<MotiveAdRecord> mMotives[kMotiveCount];
    u32            mAttenuationCode = kStartingCode;
    f32            mAttenuationValue = 0.0f;
    u16            mFlags = 0;
    s16            mInteractionId = 0;
    s16            mAutonomy = kStartingAutonomy;
    s16            mFollowUpId = -1;
};

// The interaction table of one {source, table id} (interface 0x6BF32230).
class InteractionTableView : public Counted<ObjectDataObject, 0x6BF32230> {
public:
    static constexpr u32 kDirectoryBytes = 12;
    static constexpr u32 kResFileDirectoryWord = 36;   // byte offset in the source's ResFile record
    static constexpr s32 kNotWritable = -45;
    static constexpr s32 kLoadFailed = -50;

    InteractionTableView();
    ~InteractionTableView() override;   // releases every cached interaction view
    InteractionTableView(const InteractionTableView&) = delete;
    InteractionTableView& operator=(const InteractionTableView&) = delete;

    virtual ResourceKey  GetKey() const { return mKey; }
    // 1 when the source has a table of the key's id; 0 keeps the previous table.
    virtual s32          Load(const ResourceKey& key);
    virtual s16          GetTableId() const;          // 0 when nothing is loaded
    virtual s16          GetSecondNumber() const;     // 0 when nothing is loaded
    virtual u32          CountInteractions() const;   // 0 when nothing is loaded
    // The view of entry index, made on first request and kept: the table keeps one reference, the caller adds
    // its own when it keeps the view. Null when nothing is loaded or the index is out of range.
    virtual Interaction* GetInteraction(s32 index);
    virtual Interaction* FindInteraction(s32 id);                         // by the low 16 bits of id
    virtual Interaction* FindInteractionByTrees(s16 testTree, s16 secondTree);
    virtual Interaction* GetLinkedInteraction(s32 index);                 // entry index's linked entry
    virtual s16          GetCommonTestTree() const;   // 0: none
    virtual s32          LoadFromSource(u32 source, s16 id);   // 0 when loaded, else -50

private:
    void ReleaseCache();

    PreparedData               mData;
    const u8*                  mRecord;
    PreparedArray              mEntries;
    std::vector<Interaction*>  mCache;
    ResourceKey                mKey;
};
