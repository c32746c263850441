// The base of the create-a-character sub-screens (see ui/cak/caksubscreen.h).
#include "ui/cak/caksubscreen.h"

#include "cak/cakdispatcher.h"
#include "marker/beaconmodel.h"
#include "ui/base/uidb.h"
#include "ui/cak/caktarget.h"

namespace {

constexpr s32 kLabelOptions = 8;

// The labels of the option screens, by screen and option; a null entry has no label or depends on the mode
// or the gender (answered in `OptionLabelKey`).
struct LabelRow {
    s32         screen;
    const char* keys[kLabelOptions];
};

// A row with fewer than eight keys leaves the rest null, so screen 6, with four keys, has no label
// for options 4 to 7. A key's place in the row is its option number.
constexpr LabelRow kLabels[] = {
    {3, {nullptr, nullptr, nullptr, nullptr, "cak_genetics_male", "cak_genetics_continue", "cak_genetics_female"}},
    {4, {"cak_body", "cak_title_fashion", "cak_title_aspirations", "cak_title_personality", "cak_title_name"}},
    {5, {"cak_personal_skin", "cak_select_body", "cak_bodymorph", "cak_headmorph", "cak_head_hair", nullptr,
         "cak_tattoo", "back"}},
    {6, {"cak_body_torso", "cak_body_arms", "cak_body_legs", "cak_done"}},
    {8, {"cak_head_head", "cak_head_eyes", "cak_head_mouth", "cak_head_nose", "cak_head_jaw", "cak_done"}},
    {9, {"cak_tattoo_head_arms", "cak_body_torso", "cak_body_legs", "back"}},
    {10, {"cak_head_head", "cak_body_tops", "cak_title_bottoms", "cak_title_accessories"}},
    {11, {"cak_acc_arm", "cak_acc_waist", "cak_body_jewelry", "cak_tattoo", "back"}},
    {12, {"cak_tops_under", "cak_tops_over", "cak_tops_jackets", "back"}},
    {13, {"cak_head_hair", "cak_body_hat", "cak_body_glasses", nullptr, "back"}},
    {14, {nullptr, "cak_body_shoes", "back"}},
    {17, {"cak_custo_torso", "cak_custo_sleeves", "cak_custo_collar", "cak_custo_style", "cak_custo_color",
          "cak_custo_material", "cak_custo_acc", "cak_custo_wear"}},
    {20, {"cak_asp_romance", "cak_asp_wealth", "cak_asp_knowledge", "cak_asp_popularity", "cak_asp_creativity"}},
    {24, {"cak_family_add", "cak_family_edit", "cak_family_delete", "cak_family_done"}},
};

bool Male() { return UIDB::GetInt("CAK_gender") == 1; }

} // namespace

// The parameter is a reference to an array of exactly kMostScreens ids; a shorter braced list is
// filled up with 0, which Owns passes over.
CakSubScreen::CakSubScreen(const char* targetName, CAKTarget* screen, const s32 (&owned)[kMostScreens])
    : UITarget(targetName), mScreen(screen)
{
    for (u32 i = 0; i < kMostScreens; ++i)
        mOwned[i] = owned[i];
}

bool CakSubScreen::Owns(s32 screen) const
{
    for (s32 id : mOwned)
        if (id != 0 && id == screen)
            return true;
    return false;
}

// Answers the labels that depend on the mode or the gender first and looks in the table only after
// them. The range check must stay ahead of the lookup, because the option indexes the row's keys
// directly.
const char* CakSubScreen::OptionLabelKey(s32 screen, s32 option) const
{
    if (!Owns(screen) || option < 0 || option >= kLabelOptions)
        return nullptr;
    // Without a main screen the mode counts as 0, so option 4 of screen 10, for example, reads
    // "cak_done".
    const s32 mode = mScreen ? mScreen->GetMode() : 0;
    if (screen == 4 && option == 5)
        return mode == 4 ? "cak_return_to_car" : "cak_enter_game";
    if ((screen == 5 && option == 5) || (screen == 13 && option == 3))
        return Male() ? "cak_body_moustache" : "cak_body_makeup";
    if (screen == 10 && option == 4)
        return mode == 1 ? "cak_return_to_game" : mode == 5 ? "cak_return_to_car" : "cak_done";
    // The table holds null for this option, so without this case it would have no label at all.
    if (screen == 14 && option == 0)
        return Male() ? "cak_body_pants" : "cak_body_pants_skirts";
    for (const LabelRow& row : kLabels)
        if (row.screen == screen)
            return row.keys[option];
    return nullptr;
}

void CakSubScreen::OnSubnav(s32, s32, s32) {}

KinDescription* CakSubScreen::Current() const { return owner ? owner->GetDescription() : nullptr; }

// Asked for on each call instead of being kept, so that after CAKTarget::SelectSlot sets another
// edit record the sub-screen works on the new slot's editor.
CakEditController* CakSubScreen::Editor() const { return owner ? owner->GetEditRecord() : nullptr; }

void CakSubScreen::Post(const CakEvent& event) const
{
    if (owner)
        owner->Post(event);
}

std::unique_ptr<BeaconModel> CakMakeMarker()
{
    auto marker = std::make_unique<BeaconModel>();
    marker->SetModel(CakSubScreen::kMarkerModel);
    marker->spinEnabled = 1;
    return marker;
}

// Lights past kMaxLights are dropped, so both arrays need only min(count, kMaxLights) entries.
// White means that the three colour channels get the same value: an intensity of 0.5 gives the
// colour 0.5, 0.5, 0.5.
KinLightSet CakMarkerLight(const f32 (*directions)[3], const f32* intensities, u32 count, f32 ambient)
{
    KinLightSet light;
    for (f32& channel : light.ambient)
        channel = ambient;
    light.directionalCount = count < KinLightSet::kMaxLights ? count : KinLightSet::kMaxLights;
    for (u32 n = 0; n < light.directionalCount; ++n)
        for (u32 i = 0; i < 3; ++i) {
            light.directional[n].direction[i] = directions[n][i];
            light.directional[n].colour[i] = intensities[n];
        }
    return light;
}
