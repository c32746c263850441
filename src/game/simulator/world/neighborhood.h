// The neighbourhood: everything that outlives one house.
//
// `Neighborhood` owns the households (simulator/world/family.h) in one list kept in family order (greater
// creation order first, then greater number), the persistent person records (simulator/world/neighbor.h)
// in a list whose position + 1 is the neighbour id (a slot may be empty after a deletion), 36 signed 16-bit
// neighbourhood values, the neighbourhood's name, the lot whose house is loaded and the list of the other
// lots. It loads and saves its records ('NGBH', 'NBRS', 'FAMI') as chunks of the neighbourhood file.
//
// Values with a fixed meaning: 0 a high-water mark (`RaiseValueZero`), 1 the tutorial stage, 2 the tutorial
// house, 4 player 1's neighbour id, 7 the lot most recently entered, 19 player 2's neighbour id, 35 a value
// kept in a stash while scenario flag A of the game flow is set. Value numbers from stored data or tree
// operands are checked: outside 0..35 a read answers 0, a write does nothing and no address is handed out.
//
// The 'NGBH' record (Recon, little-endian numbers): the 36 values as 16-bit integers, the name as a wide
// string field, and from record version 93 on the number of the family a member of family 1 is borrowed
// from. Loading keeps value 1 from before the load (0 when it was above 1) and lets the registry's options
// "override_ngh_tutorial_stage" and "override_ngh_tutorial_house" replace values 1 and 2 unless they hold 255.
//
// The registry sits above the world: the option bytes and the "HouseData" texts of '#' family names come
// through `NeighborhoodHooks`, which it registers; an unregistered hook leaves a value alone. The game
// flow's flags are read from its process-wide state (simulator/world/gameflowflags.h until the game shell is
// built). The lots and houses are in neighborhoodlots.cpp; the operations on the neighbour records, which
// run the neighbour list's own operations (simulator/world/neighbor.h), and the passing of want/fear events
// to the records are in neighborops.cpp.
//
// One neighbourhood exists, made by the simulator's start-up and reached through `GetNeighborhood()` (also
// `gNeighborhood`; null before start-up). Failures are return values; lookups of absent things answer null.
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "foundation/fixedstring.h"
#include "foundation/refstring.h"
#include "simulator/core/reconblob.h"

class Family;
class FixedString;
class Neighbor;
class NghResFile;
class ObjectType;
class WorldGlobals;
class WorldObjectImpl;

constexpr u32 kNeighborhoodTypeId   = MakeResType("NGBH");
constexpr u32 kNeighborsTypeId      = MakeResType("NBRS");
constexpr s16 kNeighborhoodChunkId  = 1;
constexpr u32 kNeighborhoodSaveVersion = 97;
constexpr u32 kBorrowedFamilyVersion = 93;   // 'NGBH' records after 92 store the borrowed-from family
constexpr s32 kNeighborhoodValueCount = 36;
constexpr s32 kLotCount = 16;

inline bool IsScenarioLot(s32 lot) { return lot >= 13 && lot <= kLotCount; }

// Neighbourhood values with a fixed meaning.
enum NeighborhoodValue : s32 {
    kValueHighWater      = 0,
    kValueTutorialStage  = 1,
    kValueTutorialHouse  = 2,
    kValuePlayer1        = 4,
    kValueLastLot        = 7,
    kValuePlayer2        = 19,
    kValueStashed        = 35,
};

// A want/fear event: what happened (kind), to whom or what (subject), and how much (value).
struct WantFearEvent {
    u16 kind;
    u16 subject;
    u16 value;
};

// What the neighbourhood reads of the registry above it. A hook that is not registered leaves the value
// alone: no override, and a '#' name keeps its key.
struct NeighborhoodHooks {
    u8   (*tutorialStageOverride)();            // option "override_ngh_tutorial_stage"; 255: none
    u8   (*tutorialHouseOverride)();            // option "override_ngh_tutorial_house"; 255: none
    void (*resolveHouseDataText)(RefWString& text);   // "#key" := the "HouseData" text of key, or key
};

// What the family and lot screens read of a family: its name (at most 128 UTF-16 units, cut), worth,
// friend count (filled only when asked, else 0) and lot.
struct FamilyInfo {
    static constexpr s32 kNameCapacity = 128;
    char16_t name[kNameCapacity + 1];
    s32      worth;
    s32      friendCount;
    s32      lot;
};

// What the screens and the house operations read of a lot: the house summary, the lot's worth, the number
// of the family living there (-1 when none) with its record, and the lot number.
struct LotInfo {
    u32        empty;
    u32        occupied;
    u32        flag22;
    s32        worth;
    s32        familyNumber;
    FamilyInfo family;
    s32        lot;
};

// The neighbourhood tuning, read once per run from tuning table 4 of the global object resource file.
class NeighborhoodTuning {
public:
    static constexpr s16 kTableNumber = 4;

    static s32  GetResFileId();                 // the global object resource file, -1 when none is loaded
    static s16  GetTableNumber() { return kTableNumber; }
    static void Read();                         // each value from the table, or its default

    static f32  GetArchitectureValueMultiplier() { return sArchitectureValueMultiplier; }   // 0.7
    static s32  GetMoneyForNewFamily() { return sMoneyForNewFamily; }                        // 20000
    static bool IsRead() { return sRead; }
    static void ReadOnce();                     // Read, the first time only
    static void Reset();                        // the defaults, not read

private:
    static f32  sArchitectureValueMultiplier;
    static s32  sMoneyForNewFamily;
    static bool sRead;
};

class Neighborhood : public ReconStreamable {
public:
    static constexpr s32 kNameCapacity = 32;
    static constexpr s32 kHouseholdFamily = 1;   // the family number of the household the primitives serve

    Neighborhood();
    Neighborhood* GetImpl() { return this; }
    static void SetHooks(const NeighborhoodHooks& hooks);
    static const NeighborhoodHooks& GetHooks();

    // Operations, in slot order.
    ~Neighborhood() override;                                     // destroys every family and neighbour
    virtual const FixedWString& GetName() const { return mName; }
    virtual s16      GetValueZero() const { return mValues[kValueHighWater]; }
    virtual void     RaiseValueZero(s32 value);                   // stored only when greater
    virtual s32      CountValidNeighbors() const;                 // neighbours with a character description
    virtual s32      GetFamilyFriendCount(Family* family);        // recomputed while stale
    virtual s32      GetFamilyWorth(Family* family);
    virtual s32      LoadHouse(NghResFile& file, s32 lot, u32 flag);
    virtual s32      SaveHouse(NghResFile& file);
    virtual void     AfterEviction() {}
    virtual s32      GetCurrentLot() const { return mCurrentLot; }
    virtual bool     ReadHouseSummary(NghResFile& file, s32& worth, u32& occupied, u32& flag22, u32& empty);
    virtual s32      Save(NghResFile& file, u32 version);         // 'NGBH', 'NBRS', 'FAMI', 'TATT', 'User'
    virtual s32      QueryZero() { return 0; }
    virtual s16      GetValue(s32 index) const;                   // 0 outside 0..35
    virtual s16*     GetValueAddress(s32 index);                  // null outside 0..35
    virtual void     SetValue(s32 index, s16 value);              // nothing outside 0..35
    virtual bool     IsValue35Set() const { return mValues[kValueStashed] != 0; }
    virtual void     RefreshHouseholdFlags();
    virtual s32      GetOtherLotCount() const { return s32(mOtherLots.size()); }
    virtual s32      GetOtherLot(s32 index) const;                // 0 outside the list
    void             Stream(Recon& recon, u32 version) override;  // the 'NGBH' record
    virtual Neighbor* GetNeighborById(s32 id) const;              // null for id < 1, beyond the list, empty slots
    virtual Neighbor* FindNeighborByPersonId(u32 personId) const; // null for 0
    virtual bool     FindFamilyOfPerson(u32 personId, s32& number, s32& index) const;
    virtual ObjectType* GetNeighborType(s32 id) const;
    virtual s32      GetNeighborAttribute(s32 id, s32 attribute, s32* out);
    virtual s32      NextNeighborId(s32 id) const;                // 0 after the last occupied slot
    virtual void     ApplyNeighborToPerson(WorldObjectImpl* person);
    virtual Neighbor* CaptureNeighborFromPerson(WorldObjectImpl* person);
    virtual void     MarkRelationshipsChanged(Neighbor* neighbor);
    virtual void     ForgetNeighbor(Neighbor* neighbor);
    virtual void     DoNothingA() {}
    virtual s32      GetFamilyCount() const { return s32(mFamilies.size()); }
    virtual Family*  GetFamilyAt(s32 index) const;                // null outside the list
    virtual Family*  GetFamilyByNumber(s32 number) const;
    virtual Family*  GetFamilyForLot(s32 lot) const;
    virtual Family*  CreateFamily();                              // null when every number is taken
    virtual Family*  CreateProgressFamily(s32 number);            // null when the number is taken
    virtual s32      DeleteFamily(Family* family);                // 0, or -1 when refused
    virtual s32      AddFamilyMember(Neighbor* neighbor, Family* family);   // 0, or -1
    virtual s32      RemoveFamilyMember(Neighbor* neighbor);      // 0, or -1
    virtual s32      BorrowIntoFamilyOne(Neighbor* neighbor);     // 0 when moved into family 1, else -1
    virtual void     ReturnBorrowedMember();
    virtual s32      CreateNeighbor(Neighbor*& neighbor);         // 0, or -1
    virtual s32      DeleteNeighbor(Neighbor* neighbor);          // 0, or -1
    virtual s32      EvictLot(NghResFile& file, s32 lot, u32 clear);
    virtual s32      DescribeMissingInstance(FixedString& text);  // 1 when it wrote the text
    virtual void     GetLotPosition(s32 lot, s32& x, s32& y) const;   // (0, 0) outside lots 1..9
    virtual void     DoNothingB() {}
    // Each satisfies the event (passing it on) for the neighbours it names and answers the greatest result:
    // every neighbour but the one given; those of the active household or of the game's current family; the
    // records of the live objects on the lot except the given neighbour's live person.
    virtual s32      PassWantFearEvent(const WantFearEvent& event, Neighbor* except);
    virtual s32      PassWantFearEventToHousehold(const WantFearEvent& event, Neighbor* except);
    virtual s32      PassWantFearEventOnLot(const WantFearEvent& event, Neighbor* except);

    u32              GetTypeId() const override { return kNeighborhoodTypeId; }

    // Lots (neighborhoodlots.cpp). MoveFamilyIn: 0, or -1 for a lot outside 1..16 or one that has a family.
    s32              MoveFamilyIn(Family* family, s32 lot);
    void             AssignCurrentFamilyToLot(s32 lot);
    s32              ReadLotInfo(NghResFile& file, s32 lot, LotInfo& out);     // 1 when read, else 0
    s32              GetFamilyInfo(s32 number, FamilyInfo& out, bool withFriends);   // 0: no such family

    // Loading from the neighbourhood file: 0, or the error of 'NGBH' (else of 'NBRS'); a missing chunk is
    // not an error.
    s32              Load(ResFile& file);
    void             Clear();                                     // every family and neighbour destroyed
    void             AppendFamily(Family* family);                // owned from now; the list sorted again

    // The neighbour list as the records' own code and loading use it.
    s32              GetNeighborSlotCount() const { return s32(mNeighbors.size()); }
    void             ResizeNeighbors(s32 count);                  // records cut off are destroyed
    void             SetNeighborSlot(s32 id, Neighbor* neighbor); // owned from now; destroys what was there
    Neighbor*        AddNeighborForType(ObjectType* type);        // null for no type
    Neighbor*        FindNeighborByType(const ObjectType* type) const;
    s32              LoadNeighbors(ResFile& file);                // the 'NBRS' chunk
    s32              SaveNeighbors(ResFile& file, u32 version);

    // A new empty family with the number given; null when the number is taken or outside 1..the highest.
    Family*          CreateNumberedFamily(s32 number);

    // Plain state.
    void             SetName(const char16_t* name) { mName.Assign(name); }
    void             SetCurrentLot(s32 lot) { mCurrentLot = lot; }
    u16              GetBorrowedFromFamily() const { return mBorrowedFrom; }
    void             SetBorrowedFromFamily(u16 number) { mBorrowedFrom = number; }
    s16              GetStashedValue() const { return mStash; }
    u32              GetLoadedVersion() const { return mLoadedVersion; }
    std::vector<s32>& OtherLots() { return mOtherLots; }
    void             SortFamilies();
    // A house's value from its globals: C + B + A x "architecture value multiplier", toward zero.
    static s32       GetLotValue(const WorldGlobals& globals);

    Neighborhood(const Neighborhood&) = delete;
    Neighborhood& operator=(const Neighborhood&) = delete;

private:
    Family*          AddNewFamily(Family* family);                // the creation steps shared by both creators
    void             DestroyNeighborSlot(size_t index);
    void             LoadFamilies(ResFile& file);
    void             DropEmptyScenarioFamilies();
    void             AddMissingNeighbors();
    void             AssignFamilyNumbersToNeighbors();
    void             ResolvePlayerNeighbors();

    char16_t              mNameBuffer[kNameCapacity];
    FixedWString          mName;
    std::vector<s32>      mOtherLots;
    std::vector<Family*>  mFamilies;
    u16                   mBorrowedFrom;
    s16                   mStash;
    s32                   mCurrentLot;
    std::vector<Neighbor*> mNeighbors;
    s16                   mValues[kNeighborhoodValueCount];
    u32                   mLoadedVersion;
};

extern Neighborhood* gNeighborhood;
Neighborhood* GetNeighborhood();

// Registers the neighbourhood's part of the object database's user-type services (usertypeservices.h): the
// family of a person, families by number, membership and lots, answered by `gNeighborhood` when they are
// called (nothing is found while there is none). The other services already registered are kept.
void RegisterNeighborhoodUserTypeServices();
