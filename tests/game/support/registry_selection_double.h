// A double of the game registry's side of the world's selection and object calls
// (simulator/world/registryselection.h), for the tests of the world and of what reads a player's selection
// without a registry: it keeps the selection of players 0 and 1, moves it to the next or previous person of
// the object module's persons list that the player may control (wrapping round, the current one last; the
// selection stays when there is none), and records the objects attached to the lot, forgotten and released and
// the calls of `SelectNextPerson`.
//
// Including this header installs the double at the program's start and again after every case (case_reset.h),
// so each case starts with it installed and its records empty; a case that installs the real registry's hooks
// (the registry's Init) or none has them until its end. `Install` installs it again and empties the records.
#pragma once

#include <vector>

#include "case_reset.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/registryselection.h"

struct RegistrySelectionDouble {
    static inline WorldObjectImpl* selection[2] = {nullptr, nullptr};
    static inline std::vector<WorldObjectImpl*> attached;
    static inline std::vector<WorldObjectImpl*> forgotten;
    static inline std::vector<WorldObjectImpl*> released;
    static inline u32 selectNextCalls = 0;

    static void Install()
    {
        selection[0] = selection[1] = nullptr;
        attached.clear();
        forgotten.clear();
        released.clear();
        selectNextCalls = 0;
        RegistrySelection::SetHooks({&Attach, &Get, &Set, &Next, &Previous});
        RegistrySelection::SetObjectHooks({&Forget, &Release});
    }

private:
    static void Attach(WorldObjectImpl* object) { attached.push_back(object); }
    static void Forget(WorldObjectImpl* object) { forgotten.push_back(object); }
    static void Release(WorldObjectImpl* object) { released.push_back(object); }
    static WorldObjectImpl* Get(s32 player) { return player == 0 || player == 1 ? selection[player] : nullptr; }
    static void Set(s32 player, WorldObjectImpl* object)
    {
        if (player == 0 || player == 1)
            selection[player] = object;
    }
    static void Next(s32 player)
    {
        ++selectNextCalls;
        Step(player, 1);
    }
    static void Previous(s32 player) { Step(player, -1); }

    // One step through the persons list, one way or the other. A person may be selected while its field 34
    // is clear, it is on the lot and it answers that the player may control it.
    static void Step(s32 player, s32 direction)
    {
        if ((player != 0 && player != 1) || gObjectModule == nullptr)
            return;
        const s32 count = gObjectModule->PersonCount();
        s32 current = -1;
        for (s32 i = 0; i < count; ++i)
            if (gObjectModule->GetPerson(i) == selection[player])
                current = i;
        if (current < 0 && direction < 0)
            current = count;
        for (s32 step = 1; step <= count; ++step) {
            WorldObjectImpl* candidate =
                gObjectModule->GetPerson(((current + direction * step) % count + count) % count);
            Person* person = PersonFacetOf(candidate);
            if (person && candidate->GetObjectData(34) == 0 && candidate->IsOnLot() && person->IsControllable(player)) {
                selection[player] = candidate;
                return;
            }
        }
    }
};

inline const bool kRegistrySelectionDouble =
    (RegistrySelectionDouble::Install(), casereset::AfterEachCase(&RegistrySelectionDouble::Install));
