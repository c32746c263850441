// The body, shape, tattoo and menu sub-screens of create-a-character (see ui/cak/cakbody.h).
#include "ui/cak/cakbody.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cak/cakeditcontroller.h"
#include "ui/cak/cakanswers.h"

namespace {

// The description's morph of each part, in the parts' order.
constexpr f32 KinDescription::*kMorphs[CAKMorphTarget::kParts] = {
    &KinDescription::morphTorso, &KinDescription::morphArms, &KinDescription::morphHead,
    &KinDescription::morphLegs,  &KinDescription::morphEyes, &KinDescription::morphNose,
    &KinDescription::morphLips,  &KinDescription::morphChin,
};

// NaN fails both comparisons and comes back unchanged, so a caller that may hold one must test for
// it first.
f32 Clamp(f32 value, f32 low, f32 high) { return value < low ? low : value > high ? high : value; }

} // namespace

// ---- Body menu ----------------------------------------------------------------------------------------------

void CAKBodyTarget::OnSubnav(s32, s32 option, s32 change)
{
    if (change == 0)
        return;
    // Both stay -1 unless the option and the change select a step, and then nothing is posted.
    s32 field = -1;
    s32 type = -1;
    if (option == 0 || option == 1) {
        field = option == 0 ? kCakSkinColor : kCakBodyType;
        type = change == 1 ? kCakChangeNext : change == -1 ? kCakChangePrevious : -1;
    } else if (option == 4) {
        field = kCakHair;
        type = change == 1 ? kCakChangeNext : kCakChangePrevious;
    }
    if (field >= 0 && type >= 0)
        Post(CakEventChangeKin(field, type, 0, 0));
}

// ---- Shape sliders ------------------------------------------------------------------------------------------

CAKMorphTarget::CAKMorphTarget(CAKTarget* screen) : CakSubScreen("CAKMorphTarget", screen, {6, 8})
{
    for (const char* name : {"CAK_morphvalueH", "CAK_morphvalueV", "CMH_is_alien"})
        RegisterGet(name);
    for (const char* name : {"CAK_setmorph1", "CAK_setmorph2"})
        RegisterSet(name);
}

CAKMorphTarget::~CAKMorphTarget() { UnregisterAll(); }

f32 CAKMorphTarget::RangeOf(s32 morphPart)
{
    // The same range scales the slider both ways: `GetVariable` divides by it and `OnSlider`
    // multiplies by it, so the two must agree or a slider would jump when it is read back.
    if (morphPart == 2)
        return 7.0f;
    return morphPart >= 4 && morphPart <= 7 ? 3.0f : 2.0f;
}

char* CAKMorphTarget::GetVariable(const char* name)
{
    const char* bare = CakAnswers::SkipDigit(name);
    const KinDescription* kin = Current();
    if (std::strcmp(bare, "CAK_morphvalueH") == 0 || std::strcmp(bare, "CAK_morphvalueV") == 0) {
        // The stored morph becomes a fraction of its range: a chin of 1.5 over 3 shows as 0.5.
        // Without a description, or with a part outside the table, the slider shows 0.
        const f32 value = kin && part >= 0 && part < kParts ? kin->*kMorphs[part] / RangeOf(part) : 0.0f;
        char text[CakAnswers::kTextBytes];
        std::snprintf(text, sizeof text, "%f", double(value));
        return CakAnswers::Text(text);
    }
    if (std::strcmp(bare, "CMH_is_alien") == 0)
        return CakAnswers::Text(kin && kin->head != 0 ? "1" : "0");
    return nullptr;
}

void CAKMorphTarget::SetVariable(const char* name, const char* value)
{
    const char* bare = CakAnswers::SkipDigit(name);
    // Only the first slider acts: its second name is accepted and ignored.
    if (std::strncmp(bare, "CAK_setmorph", 12) == 0 && bare[12] != '2')
        OnSlider(value);
}

void CAKMorphTarget::OnSlider(const char* value)
{
    // The part indexes the morph table elsewhere, so a value outside it posts nothing.
    if (part < 0 || part >= kParts)
        return;
    f32 read = value ? std::strtof(value, nullptr) : 0.0f;
    if (std::isnan(read))
        read = 0.0f;   // not a number: as if the slider were at its start
    const f32 range = RangeOf(part);
    // A slider at 0.5 gives 3.5 for the head and 1.0 for the torso; readings outside 0..1 are
    // taken as the nearer end before scaling.
    const f32 scaled = Clamp(Clamp(read, 0.0f, 1.0f) * range, 0.0f, range);
    // A repeated value posts no second event. The part is compared too, so the same value on
    // another slider still goes out.
    if (part == lastPart && scaled == lastValue)
        return;
    lastPart = part;
    lastValue = scaled;
    Post(CakEventMorphKin(part, scaled));
}

void CAKMorphTarget::OnSubnav(s32 screen, s32 option, s32 change)
{
    // Left and right change the value, which arrives through `SetVariable`; only a plain highlight
    // may move to another part.
    if (change != 0)
        return;
    static constexpr s32 kBodyParts[] = {0, 1, 3};
    static constexpr s32 kFaceParts[] = {2, 4, 6, 5, 7};
    if (screen == 6 && option >= 0 && option < 3)
        part = kBodyParts[option];
    else if (screen == 8 && option >= 0 && option < 5)
        part = kFaceParts[option];
}

void CAKMorphTarget::BeginEdit()
{
    if (const KinDescription* kin = Current())
        backup = *kin;
    backupValid = 1;
}

void CAKMorphTarget::CancelEdit()
{
    // A second cancel, or one after `AcceptEdit`, finds the flag clear and posts nothing.
    if (!backupValid)
        return;
    backupValid = 0;
    Post(CakEventInitKin(backup));
}

void CAKMorphTarget::AcceptEdit() { backupValid = 0; }

// ---- Tattoo area --------------------------------------------------------------------------------------------

CAKTattooTarget::CAKTattooTarget(CAKTarget* screen) : CakSubScreen("CAKTattooTarget", screen, {9})
{
    RegisterSet("CAK_cta_clothingChange");
}

CAKTattooTarget::~CAKTattooTarget() { UnregisterAll(); }

void CAKTattooTarget::SetVariable(const char*, const char*) {}

void CAKTattooTarget::Undress()
{
    KinDescription* kin = Current();
    if (!kin)
        return;
    // The copy comes before the reset, because both the hair below and `Redress` are taken from
    // it.
    saved = *kin;
    kin->Reset(1);   // the outfit to its defaults; who the person is stays
    // The sex is read after the reset and chooses the underwear, so it relies on the reset leaving
    // that field alone.
    const bool male = kin->isMale != 0;
    kin->innerLayerTorso = male ? 3 : 8;
    kin->innerLayerTexture = male ? 0 : 2;
    kin->innerLayerSleeveStyle = male ? 3 : 0;
    kin->innerLayerTorsoStyle = 0;
    kin->lowerBody = male ? 8 : 7;
    kin->lowerBodyTexture = 0;
    kin->lowerBodyStyle = 0;
    kin->shoes = male ? 9 : 4;
    kin->shoesTexture = 0;
    kin->bootTopDisplayed = 0;
    // Hair is put back from the copy, so that the character keeps it whatever the reset made of
    // these fields.
    kin->hair = saved.hair;
    kin->hairTexture = saved.hairTexture;
    kin->hairStyle = saved.hairStyle;
    // The fields above were written straight into the description, not through editor events, so
    // one event follows when the whole set is in place.
    Post(CakEventResetKinDraw(0));
}

void CAKTattooTarget::Redress()
{
    // `Undress` must have run first: `saved` is what gets written back here, and before that it
    // holds no outfit of this character.
    CakEditController* editor = Editor();
    KinDescription*    kin = Current();
    if (!editor || !kin)
        return;
    // This is a reference to the editor's own saved description, so the assignments below change
    // what the editor holds; the event is posted only after they are complete.
    KinDescription& restore = editor->GetSaved();
    restore = saved;
    // Only the tattoos come from the live description, since they were chosen while undressed; the
    // underwear is left behind.
    for (u32 region = 0; region < KinDescription::kTattooRegions; ++region)
        restore.tattoos[region] = kin->tattoos[region];
    Post(CakEventResetKin(s32(kin->isMale)));
}
