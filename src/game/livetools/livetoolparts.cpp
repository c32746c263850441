// The steps the live tools share (see livetools/livetoolparts.h).
#include "livetools/livetoolparts.h"

#include <algorithm>

#include "characters/kininstance.h"
#include "interactors/interactorinput.h"
#include "interactors/interactormanager.h"
#include "livetools/kincursorworld.h"
#include "marker/beacon.h"

namespace livetools {

// Gives the live tools their common steps for leaving, changing selection and gathering lit
// models. LeaveLiveTool stores the preference, unbinds the input and hands back the marker.
// Unbinding tears a record down only while it still targets the leaving tool, so a successor's
// bindings survive.
void UnbindInput(Interactor* tool)
{
    if (InteractorInputSet* inputs = InteractorManager::Instance()->GetInputSet())
        if (InteractorInputManager* record = inputs->Get(tool->GetPlayer()))
            if (record->GetTarget() == tool)
                record->Teardown();
}

Beacon* LeaveLiveTool(Interactor* tool, u8 preference)
{
    const s32 player = s32(tool->GetPlayer());
    InteractorManagerWorld::Get().SetLiveToolPreference(player, preference);
    UnbindInput(tool);
    Beacon* marker = KinCursorWorld::Get().Marker(player);
    if (marker)
        marker->SetMode(Beacon::kFly);
    return marker;
}

namespace {

constexpr s32 kNoDirector = -1;
constexpr s32 kDirectorFree = 0;
constexpr s32 kDirectorCloseUp = 8;

} // namespace

bool IsFreeDirectorMode(s32 mode) { return mode == kNoDirector || mode == kDirectorFree || mode == kDirectorCloseUp; }

// Not a pure question: in a mode such as 3 with a held shot, it releases the shot before looking
// for a HUD.
bool MayChangeSelection(s32 player)
{
    KinCursorWorld& world = KinCursorWorld::Get();
    if (!IsFreeDirectorMode(world.DirectorMode(player))) {
        if (!world.DirectorHoldsShot(player))
            return false;
        world.ReleaseDirectorShot(player);
    }
    return world.HasHUD();
}

// Replaces the contents of `out`. A bit of 0 matches nothing and leaves it empty.
void LitModels(u32 bit, IKinInstance* held, std::vector<IKinInstance*>* out)
{
    out->clear();
    std::vector<IKinInstance*> all;
    InteractorManagerWorld::Get().LotModels(&all);
    for (IKinInstance* model : all)
        if (model && bit && (model->GetCursorFlags() & bit) != 0)
            out->push_back(model);
    // What the person holds comes first.
    if (held) {
        // With A, B, C lit and C held, the result is C, A, B; the others keep their order.
        auto at = std::find(out->begin(), out->end(), held);
        if (at != out->end())
            std::rotate(out->begin(), at, at + 1);
    }
}

void ShowMarkerEmitters(Beacon* marker, bool halted, u32* shown)
{
    const u32 now = halted ? 1 : 0;
    if (now != *shown) {
        *shown = now;
        marker->SetEmittersHidden(now);
    }
}

} // namespace livetools
