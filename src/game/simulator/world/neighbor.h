// Neighbours: the persistent record of one person of the neighbourhood.
//
// A `Neighbor` keeps, while the person is not on the loaded lot, the person's identity (neighbour id = list
// position + 1, person id = the type id of the person's object type, and that type), name, a copy of the
// person's data fields (80 signed 16-bit values; field 61 the family number, 67 the home lot of a person
// without family), motives, relationships to other neighbours (keyed by their neighbour id), and wants and
// fears (simulator/world/wantsfears.h). The person object of a loaded lot is filled from the record when it
// comes onto the lot and copied back when the house is saved. The neighbourhood owns the records in its
// neighbour list; the list-level operations below (the 'NBRS' record, adding, deleting and forgetting
// records, applying a record to a person) work on that list and are what the neighbourhood's operations of
// the same names run.
//
// Relationship values in a record's table: value 0 is the daily relationship, value 2 packs 3-bit levels
// (level k = (value >> 3k) & 7), bit 4 of value 3 is a flag. A missing value reads as 0. Relationship classes
// 2..9 come from the daily value and two levels against the relationship tuning; class 4 when there is no
// relationship. The cached counts (friends and better, class 2, the relationship score) are recomputed on
// the first read after a change.
//
// The record (Recon, numbers least significant byte first), for save version v:
//   v > 29: inner version (4); name (8-bit text field); an uninterpreted word; data version, then the 80
//   person data values only when it is nonzero; 16 motives and 16 motive changes (floats); id (16 bits);
//   person id; the relationship table; v > 94: the want/fear word; v > 93: 20 want/fear entries and 7 slot
//   indices (-1 none; a load leaves a slot empty for an index outside 0..19), else the wants and fears are
//   made afresh. A load finds the person type by the person id and refills the slots left empty.
// 'NBRS' (chunk 'NBRS' id 1): the slot count, then per slot a presence word (1 record, 0 empty) and the
// record. A stored count that the bytes left cannot hold fails the load (stream error) and changes nothing.
//
// The zodiac sign of a personality comes from the text helpers above the world through `NeighborHooks`,
// which they register; unregistered, field 70 is left as it is. So do the person type's model part, which a
// create-a-character record sets, and the first texture of its model, which the record gets (unregistered:
// the part is not set and the texture is 0). Operations given a null record do nothing
// and answer 0. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "foundation/fixedstring.h"
#include "simulator/core/reconblob.h"
#include "simulator/core/relationshiptable.h"
#include "simulator/people/motives.h"
#include "simulator/world/wantsfears.h"
#include "simulator/world/extrastate.h"

class Family;
class ObjectType;
class ResFile;
class WorldObjectImpl;
struct CharacterRecord;
struct RelationshipTuning;

constexpr u32 kNeighborListTypeId = MakeResType("NBRS");
constexpr s16 kNeighborListChunkId = 1;

// Calls into services above the world, registered by them.
struct NeighborHooks {
    s16 (*zodiacSign)(const s16* personData) = nullptr;   // from personality fields 2..7
    void (*setModelPart)(ObjectType* type, u32 part) = nullptr;
    u32 (*firstModelTexture)(const ObjectType* type) = nullptr;   // 0 when the type has no model
};

class Neighbor {
public:
    static constexpr s32 kPersonDataFields = 80;
    static constexpr s32 kNameCapacity = 64;
    static constexpr s32 kFieldFamily = 61;
    static constexpr s32 kFieldHomeLot = 67;
    static constexpr s32 kFieldAspiration = 20;
    static constexpr s32 kFieldZodiac = 70;
    static constexpr s32 kFieldFlags = 74;
    static constexpr s32 kDataVersion = 8;          // of the person data this program captures
    static constexpr u32 kInnerVersion = 4;
    static constexpr s32 kScoreCap = 999;
    static constexpr s32 kNoFamilyCountFamily = 19; // members of this family are left out of the score

    // Relationship value positions.
    static constexpr s32 kValueDaily = 0;
    static constexpr s32 kValueLevels = 2;
    static constexpr s32 kValueFlags = 3;

    Neighbor();                                     // a record made for loading: stale, nothing known
    Neighbor(s16 id, ObjectType* type);             // a record for a person type
    ~Neighbor();

    static void SetHooks(const NeighborHooks& hooks);

    // ---- Identity and plain fields ----
    s16         GetId() const { return mId; }
    void        SetId(s16 id) { mId = id; }
    u32         GetPersonId() const { return mPersonId; }
    void        SetPersonId(u32 personId) { mPersonId = personId; }
    ObjectType* GetPersonType() const { return mPersonType; }
    void        SetPersonType(ObjectType* type) { mPersonType = type; }
    const char* GetName() const { return mName.CStr(); }
    void        SetName(const char* name) { mName.Assign(name); }
    u32         GetWord() const { return mWord; }
    void        SetWord(u32 word) { mWord = word; }
    s32         GetDataVersion() const { return mDataVersion; }
    void        SetDataVersion(s32 version) { mDataVersion = version; }
    s16         GetPersonData(s32 field) const;     // 0 outside the fields
    void        SetPersonData(s32 field, s16 value);// nothing outside the fields
    s16*        GetPersonDataBlock() { return mPersonData; }
    // The record's field accessor (the neighbour-field operand scope): the record gives its person data fields
    // 0..79, each as its writable cell; any other field: false and a null cell.
    bool        GetField(s32 field, s16** location);
    Motives& GetMotives() { return mMotives; }
    const Motives& GetMotives() const { return mMotives; }
    // The person object while the person is on the loaded lot; set and cleared by that object.
    WorldObjectImpl* GetLivePerson() const { return mLivePerson; }
    void        SetLivePerson(WorldObjectImpl* person) { mLivePerson = person; }
    // A person value (data field, or motive 0..15 below) from the live person when there is one.
    s16         ReadPersonValue(s32 field) const;
    f32         ReadMotive(s32 motive) const;

    // ---- Relationships ----
    RelationshipTableInterface* GetRelationships() { return &mRelationships; }
    RelationshipTable& GetRelationshipTable() { return mRelationships; }
    s32         GetRelationshipTo(s32 otherId, s32& daily) const;   // 1 and the daily value; 0 and 0 without
    s32         GetRelationshipTo(const Neighbor* other, s32& daily) const;
    void        SetDailyRelationship(s32 otherId, s32 value);
    s32         HasRelationshipFlag(s32 otherId) const;
    s32         ClassifyRelationship(const Neighbor* other) const;   // 2..9; 4 without a relationship
    s32         ClassifyRelationshipTo(s32 otherId) const;
    s32         CountRelationshipsInGroup(s32 group) const;
    s32         GetHighClassCount() const;          // classes 6..9
    s32         GetClassTwoCount() const;
    s32         GetRelationshipScore() const;       // |sum of daily values| x 10 / n, at most 999; 0 for n = 0
    s16         GetSelectedScoreCopy() const { return mScoreCopy; }
    void        MarkStale() { mStale = 1; }
    u32         IsStale() const { return mStale; }

    // ---- The person ----
    s32         HasDescription() const;             // 1 when the type exists and has a character description
    Family*     GetFamily() const;                  // the first family holding the person, or null
    s32         GetAspirationScore() const;         // (motive 0 + 100) / 200 x 1000
    void        SetAspirationScore(s32 score);
    // The stored aspiration meter (motive 0) on the 0..1000 scale that want and fear points are added on.
    f32         GetMoodScaled() const;              // (motive 0 + 100) / 200 x 1000
    void        SetMoodScaled(f32 value);           // motive 0 := value / 1000 x 200 - 100
    void        ResetAsNewPerson();
    // Fourteen random values in four bands (three in 0..299, three in 300..499, five in 500..799, three in
    // 800..1000, drawn in that order from the game's random numbers) dealt in random order to person data
    // fields 46..55 and 76..79.
    static void RandomizePersonValues(s16* personData);
    void        RandomizePersonValues() { RandomizePersonValues(mPersonData); }
    // The relationship ranges from behaviour constants 306 of the global source: pair k (1..9) is constants
    // 2k - 2 and 2k - 1 with pairs 7 and 8 swapped, the class-8 threshold constant 18, the class-9 one
    // constant 19. False, with `out` unchanged, when the constants cannot be had or hold fewer than 20 values.
    static bool LoadRelationshipRanges(RelationshipTuning& out);
    void        FromCharacterRecord(const CharacterRecord& record);
    void        ToCharacterRecord(CharacterRecord& record) const;
    // The record's part of applying it to a person coming onto the lot, and of capturing it back.
    void        ApplyToPerson(WorldObjectImpl* person) const;
    void        CaptureFromPerson(WorldObjectImpl* person);

    // ---- Persistence ----
    void        Stream(Recon& recon, u32 version);

    // ---- Wants and fears ----
    WantsFears& GetWantsFears() { return mWantsFears; }
    const WantsFears& GetWantsFears() const { return mWantsFears; }
    void        InitWantsFears() { mWantsFears.Init(); }
    void        RefillSlot(s32 slot) { mWantsFears.RefillSlot(slot); }
    void        RefillAndNotify(s32 slot) { mWantsFears.RefillAndNotify(slot); }
    s32         SatisfyWantFear(const WantFearEvent& event, u32 passOn) { return mWantsFears.Satisfy(event, passOn); }
    s32         PushWantFear(u16 definitionId) { return mWantsFears.Push(definitionId); }
    s32         ChangeWantFearTree(s16 treeId);             // 0 when there is no such want
    s32         FindWantFear(const WantFear& entry) const { return mWantsFears.FindEqual(entry); }
    void        ShowWantFearNotice(s32 slot) { mWantsFears.ShowNotice(slot); }

    // ---- Further state of the record, as the constructor leaves it ----
    // The extra-state object the record owns (made by its factory; null only when it could not be had), a
    // block of 28 bytes and a word, all 0.
    ExtraStateObject* GetExtraState() const { return mExtraState; }
    static constexpr u32 kReservedBytes = 28;
    const u8*   GetReservedBlock() const { return mReserved; }
    u32         GetTrailWord() const { return mTrailWord; }

    Neighbor(const Neighbor&) = delete;
    Neighbor& operator=(const Neighbor&) = delete;

private:
    void        RefreshCounts() const;

    s32               mDataVersion;
    s16               mId;
    u32               mPersonId;
    ObjectType*       mPersonType;
    RelationshipTable mRelationships;
    u32               mWord;
    WorldObjectImpl*  mLivePerson;
    mutable s16       mHighClassCount;
    mutable s16       mClassTwoCount;
    mutable s16       mScore;
    mutable s16       mScoreCopy;
    mutable u32       mStale;
    char              mNameBuffer[kNameCapacity];
    FixedString       mName;
    s16               mPersonData[kPersonDataFields];
    Motives       mMotives;
    WantsFears        mWantsFears;
    ExtraStateObject* mExtraState;
    u8                mReserved[kReservedBytes];
    u32               mTrailWord;
};

// ---- The neighbourhood's neighbour list: id = position + 1, a null entry is an empty slot ----
namespace NeighborList {

Neighbor* FindByType(const std::vector<Neighbor*>& slots, const ObjectType* type);   // null for no type
// A record for the type in the last empty slot, else in a new slot at the end; null for no type.
Neighbor* AddForType(std::vector<Neighbor*>& slots, ObjectType* type);
// Every record forgets the neighbour, then the neighbour's own table is emptied.
void      Forget(std::vector<Neighbor*>& slots, Neighbor* neighbor);
// -1 for a record without description or whose person is a member of any family; else kills the person's
// objects on the lot, deletes the user person type, broadcasts 246 with the id, empties the slot, forgets
// and destroys the record: 0.
s32       Delete(std::vector<Neighbor*>& slots, Neighbor* neighbor);
// A new user person type with a fresh record, reset as a new person with new wants and fears: 0 and the
// record, or -1.
s32       Create(std::vector<Neighbor*>& slots, Neighbor*& out);
// Gives the person the id of its type's record (made when missing) and applies the record.
void      ApplyToPerson(std::vector<Neighbor*>& slots, WorldObjectImpl* person);
// The record with the person's neighbour id, refreshed from the person; null when none.
Neighbor* CaptureFromPerson(std::vector<Neighbor*>& slots, WorldObjectImpl* person);
void      Clear(std::vector<Neighbor*>& slots);   // every record destroyed, no slots
void      Stream(std::vector<Neighbor*>& slots, Recon& recon, u32 version);   // the 'NBRS' record
// Chunk 'NBRS' id 1 of a neighbourhood file: the ReconBlob results (0 success).
s32       Save(std::vector<Neighbor*>& slots, ResFile& file, u32 version);
s32       Load(std::vector<Neighbor*>& slots, ResFile& file, u32* version);

} // namespace NeighborList
