// The household screen of create-a-character (see ui/cak/cakroommate.h).
#include "ui/cak/cakroommate.h"

#include <cstring>

#include "cak/cakdispatcher.h"
#include "cak/cakpreview.h"
#include "graphics/e_renderdevice.h"
#include "marker/beaconmodel.h"
#include "ui/cak/cakanswers.h"
#include "ui/cak/caktarget.h"
#include "ui/framework/registries/uitexthelpers.h"

namespace {

// The marker's light: the editing player's own direction and two fixed ones, white, over a dim ambient.
constexpr f32 kPlayerDirections[2][3] = {{0.0f, 0.7071f, -0.7071f}, {0.0f, -0.7071f, -0.7071f}};
// About unit length, since three components of 0.5773 square and add up to roughly 1.
constexpr f32 kFixedDirection[3] = {0.5773f, 0.5773f, -0.5773f};
constexpr f32 kMarkerLightScale = 0.6f;
constexpr f32 kHouseholdAmbient = 0.3f;

// `%` keeps the sign of its left side in C++, so the remainder is shifted up and taken again: -1
// gives -1, then 3, and 5 gives 1.
s32 Wrap(s32 slot) { return ((slot % CAKRoommateTarget::kSlots) + CAKRoommateTarget::kSlots) % CAKRoommateTarget::kSlots; }

} // namespace

CAKRoommateTarget::CAKRoommateTarget(CAKTarget* screen) : CakSubScreen("CAKRoommateTarget", screen, {24})
{
    RegisterGet("CAK_car_enables");
    for (const char* name : {"CAK_car_beginKinSelect", "CAK_car_endKinSelect"})
        RegisterSet(name);
}

CAKRoommateTarget::~CAKRoommateTarget() { UnregisterAll(); }

bool CAKRoommateTarget::HasLightRig() const { return owner && owner->GetPreviewScene(); }

bool CAKRoommateTarget::Used(s32 slot) const
{
    // The range test comes before the shift, so any slot number may be asked about; without a
    // screen no slot is used.
    return mScreen && slot >= 0 && slot < kSlots && (mScreen->flags & (1u << slot)) != 0;
}

void CAKRoommateTarget::Enables(char out[5]) const
{
    s32 used = 0;
    for (s32 slot = 0; slot < kSlots; ++slot)
        used += Used(slot) ? 1 : 0;
    // Adding needs a free slot, the other three need at least one member: no members give "1000",
    // two give "1111" and four give "0111".
    out[0] = used < kSlots ? '1' : '0';
    out[1] = out[2] = out[3] = used > 0 ? '1' : '0';
    out[4] = 0;
}

char* CAKRoommateTarget::GetVariable(const char* name)
{
    if (std::strcmp(CakAnswers::SkipDigit(name), "CAK_car_enables") != 0)
        return nullptr;
    char enables[5];
    Enables(enables);
    return CakAnswers::Text(enables);
}

void CAKRoommateTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    const char* bare = CakAnswers::SkipDigit(name);
    if (std::strcmp(bare, "CAK_car_beginKinSelect") == 0)
        BeginPick();
    else if (std::strcmp(bare, "CAK_car_endKinSelect") == 0 && HasLightRig())
        picking = 0;
}

void CAKRoommateTarget::BeginPick()
{
    if (!HasLightRig())
        return;
    // The starting slot is kept apart because the loop overwrites `selectedSlot` as it tries each
    // candidate.
    const s32 start = selectedSlot;
    // Tries the current slot, then the one after it, the one before it (3 on is 1 back among four)
    // and the opposite one: from slot 2 the order is 2, 3, 1, 0.
    for (s32 step : {0, 1, 3, 2}) {
        selectedSlot = Wrap(start + step);
        if (Used(selectedSlot)) {
            picking = 1;
            return;
        }
    }
}

void CAKRoommateTarget::OnSubnav(s32, s32, s32 change)
{
    if (!picking || change == 0 || !HasLightRig())
        return;
    // The last step always lands back on the current slot, so a lone member keeps the pick. With
    // slots 0 and 3 used, a change of 1 from slot 3 goes to slot 0.
    for (s32 step = 1; step <= kSlots; ++step) {
        const s32 slot = Wrap(selectedSlot + step * change);
        if (Used(slot)) {
            selectedSlot = slot;
            return;
        }
    }
}

// Removes nothing itself. The choices are worked out from the screen's slot bits as they stand, so
// the bit of a deleted member must be cleared before this call for the movie to see the change.
void CAKRoommateTarget::DeleteMember()
{
    char enables[5];
    Enables(enables);
    const char* args[] = {enables};
    UICallRootFunction("carCheckEnables", 1, args);
}

bool CAKRoommateTarget::MarkerPlace(s32 slot, f32 out[3]) const
{
    if (!mScreen || slot < 0 || slot >= kSlots)
        return false;
    const CakPreviewScene& preview = mScreen->previews[slot];
    // The body's own bone is preferred, as it follows the pose. When it can't be had, the marker
    // goes `kHeadHeight` above the preview's position along the third axis.
    if (preview.GetBonePosition(kPointAboveHead, out))
        return true;
    out[0] = preview.position[0];
    out[1] = preview.position[1];
    out[2] = preview.position[2] + kHeadHeight;
    return true;
}

void CAKRoommateTarget::Render(ERenderDevice* renderer)
{
    if (!picking || !renderer)
        return;
    if (!marker)
        marker = CakMakeMarker();
    // Built once and kept, so the player number is read only at the first draw of a pick; clear
    // `markerLightReady` to have the light made again.
    if (!markerLightReady) {
        const s32 player = mScreen ? mScreen->playerNumber & 1 : 0;
        const f32 directions[3][3] = {{kPlayerDirections[player][0], kPlayerDirections[player][1],
                                       kPlayerDirections[player][2]},
                                      {kFixedDirection[0], kFixedDirection[1], kFixedDirection[2]},
                                      {kFixedDirection[0], kFixedDirection[1], kFixedDirection[2]}};
        // Paired with the directions by index: the player's own light at full strength, the fixed
        // ones at 0.6.
        const f32 intensities[3] = {1.0f, kMarkerLightScale, kMarkerLightScale};
        markerLight = CakMarkerLight(directions, intensities, 3, kHouseholdAmbient);
        markerLightReady = 1;
    }
    f32 place[3];
    if (!MarkerPlace(selectedSlot, place))
        return;
    for (u32 i = 0; i < 3; ++i)
        marker->position[i] = place[i];
    ELightBlock lights;
    markerLight.ToLightBlock(&lights);
    // The lights are set on the renderer just before the draw, and only once a place is known, so
    // a frame without a marker leaves the renderer's lights alone.
    renderer->SetLights(&lights);
    marker->Draw(renderer);
}
