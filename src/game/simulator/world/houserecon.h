// House operations of the neighbourhood screens and the scenario reset.
//
// The screens of free play move families into houses, evict them and bulldoze lots without loading the lot
// into the world: each operation unpacks the house's block into the file object's chunk store
// (`gNghResFile`), edits chunks, stores the block back into the save cache and frees the contents again
// (only the file's current house selection changes). A house's objects are never created here: a
// `HouseObjectTable` marks their types for discarding in the house's 'DUMP' chunk, and the object module
// removes them when the house is next loaded. The house's globals ('SIMI') and room arrays ('Arry') are
// read into objects of the operation's own, never into the live ones of a house being played.
//
// Houses are given as 0-based house indices (lot = index + 1), as the screens count them. Results reach the
// memory card only with the next save. The scenario reset (`ResetNeighborhoodToPristine`) works on the live
// objects of the loaded lot, every family chunk, the neighbour records and the user-data records.
//
// The registry sits above the world: the option "enable_free_items" and the text formatting come through
// `HouseReconHooks`, which it registers (unregistered: no free items; the engine's formatter). Application
// thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class Family;
class Neighbor;

struct HouseReconHooks {
    u32 (*freeItemsEnabled)();                                               // option "enable_free_items"
    s32 (*formatText)(char* out, u32 capacity, const char* format, s32 value);   // console text formatting
};

namespace HouseRecon {

constexpr u32 kScenarioScriptTypeId = 0xE6B26801;
constexpr u32 kUserDataQuickDataId = 0x2A2AF469;
constexpr s16 kHouseRecordId = 1;     // the resource id of a house's record in its file

void SetHooks(const HouseReconHooks& hooks);

u32  IsKeptType(u32 typeId);          // 0 for a type kept on eviction and bulldozing, else 1
u32  IsDiscardedType(u32 typeId);     // 1 for a type discarded with kind 4, else 0

// The family's money after buying the house; -1 when it cannot afford it (0 with free items).
s32  GetMoneyAfterPurchase(s32 house, Family* family);
s32  MoveFamilyIn(s32 house, Family* family);        // 1 moved in, 0 refused
s32  EvictFamily(s32 house);                         // the refund's result (1 on success)
s32  EvictAndDiscard(s32 house, u32 refund);
void DiscardHouseObjects(s32 house);                 // the current house's chunks in memory only
void BulldozeLot(s32 house);
s32  RefundFamily(s32 house, s32 amount);            // 1; 0 without a family; the save's error
s32  ResetNeighborhoodToPristine();                  // 1, or 0 on failure
s32  ResetNeighbors();                               // 1, or 0 on failure

// A strict order of neighbours for the relationship screens (true: a before b).
bool CompareNeighbors(s32 player, const Neighbor* a, const Neighbor* b);
// The neighbours the person (by person id) knows, in CompareNeighbors order.
void CollectKnownNeighbors(s32 player, u32 personId, std::vector<Neighbor*>& out);

} // namespace HouseRecon
