// The body's part groups: the rules by which one feature of the description loads, drops and replaces parts.
#include "body/kinbody.h"

#include <initializer_list>

#include "description/kindescription.h"
#include "description/kinparts.h"

namespace {

// Slots by name, as the rules read.
enum BodySlot : u32 {
    // These values index mParts and mFlags directly, so they must match the slot numbers the
    // catalogue uses; 0 to 25 fills the 26 slots.
    kGlassesPart = 0, kHeadPart = 1, kHairTopPart = 2, kHairBottomPart = 3, kHairAccessory1Part = 4,
    kHairAccessory2Part = 5, kHairAccessory3Part = 6, kInnerTorsoPart = 7, kInnerSleevePart = 8,
    kMidTorsoPart = 9, kMidCollarPart = 10, kMidSleevePart = 11, kOuterTorsoPart = 12, kOuterCollarPart = 13,
    kOuterSleevePart = 14, kLowerBodyPart = 15, kShoesPart = 16, kBootTopPart = 17, kFacialFeaturePart = 18,
    kHatPart = 19, kNecklacePart = 20, kArmAccessoryPart = 21, kBeltPart = 22, kMusicPlayerPart = 23,
    kEarBudsPart = 24, kVestScarfPart = 25,
};

// The sleeve style at which ApplyArmAccessory asks the catalogue whether the accessory may still
// show; any other style leaves the accessory visible.
constexpr s32 kLongSleeve = 3;

}   // namespace

// A hood as outer layer also has texture on page 2, so ApplyOuterTorso repaints that page as well.
// Without a catalogue or description the answer is false.
bool KinBody::OuterOnAccessoryPage() const
{
    return mCatalogue && mDescription &&
           mCatalogue->IsTorsoHood(mDescription->outerLayerTorso, mDescription->outerLayerTorsoStyle);
}

// Tests the collar style against the outer torso it belongs to; ApplyOuterCollar repaints page 2
// only when this holds.
bool KinBody::CollarOnAccessoryPage() const
{
    return mCatalogue && mDescription &&
           mCatalogue->IsCollarHood(mDescription->outerLayerTorso, mDescription->outerLayerCollarStyle);
}

// Runs the chosen morph regions over this body's own part table, whereas ApplyMorphs itself takes
// any table. The flags are head, torso, arms, legs, in that order.
void KinBody::GroupMorphs(bool head, bool torso, bool arms, bool legs)
{
    ApplyMorphs(mParts, head, torso, arms, legs);
}

// The order matters because later groups test what earlier ones left in the slots. Outer sleeves
// come before mid and inner ones, and the mid torso before the inner torso. The vest can drop the
// outer torso and sleeve, so it runs before the arm accessory and the belt, which look at those
// slots.
void KinBody::ApplyAllPartSettings()
{
    ApplyHead(1, 0, 0);
    ApplyOuterCollar(0, 0);
    ApplyOuterTorso(1, 0, 0, 0);
    ApplyOuterSleeve(1, 0, 0, 0);
    ApplyMidCollar(0);
    ApplyMidTorso(1, 0, 0, 0);
    ApplyMidSleeve(1, 0, 0, 0);
    ApplyInnerTorso(1, 0, 0);
    ApplyInnerSleeve(1, 0, 0);
    ApplyLowerBody(1, 0);
    ApplyShoes(1, 0, 0);
    ApplyVestScarf(1, 0, 0);
    ApplyHat(1, 0, 0);
    ApplyHair(1, 0, 0);
    ApplyArmAccessory(1, 0, 0);
    ApplyBelt(1, 0, 0);
    ApplyGlasses(1, 0, 0);
    ApplyFacialFeature(1, 0, 0);
    ApplyNecklaceEarring(1, 0, 0);
}

void KinBody::ApplyHead(u32 reload, u32 recompose, u32 remorph)
{
    if (reload)
        LoadPart(kHeadPart, 0, 0);
    if (remorph)
        GroupMorphs(true, true, false, false);
    if (recompose)
        ComposePage(2);
}

void KinBody::ApplyOuterCollar(u32 remorph, u32 recompose)
{
    // There is no reload flag here: each call loads the collar, even one made only to remorph or
    // repaint.
    LoadPart(kOuterCollarPart, 0, 0);
    if (remorph)
        GroupMorphs(false, true, false, false);
    if (recompose && CollarOnAccessoryPage())
        ComposePage(2);
}

void KinBody::ApplyOuterTorso(u32 reload, u32 recompose, u32 remorph, u32 cascade)
{
    if (reload) {
        LoadPart(kOuterTorsoPart, 0, 0);
        // A new outer torso can change what shows beneath it, so the mid torso, mid collar, inner
        // torso and belt are decided again. The mid torso goes first because the inner torso and
        // belt test it.
        if (cascade) {
            ApplyMidTorso(1, 0, 0, 0);
            ApplyMidCollar(0);
            ApplyInnerTorso(1, 0, 0);
            ApplyBelt(1, 0, 0);
        }
        // The outer torso and the vest or scarf exclude each other, and ApplyVestScarf holds the
        // opposite rule. The group applied last therefore wins, which in ApplyAllPartSettings is
        // the vest.
        if (ShowsModel(kOuterTorsoPart))
            ReleasePart(kVestScarfPart);
    }
    if (remorph)
        GroupMorphs(true, true, false, false);
    if (recompose) {
        // A hooded torso needs both pages painted; any other needs page 1 alone.
        if (OuterOnAccessoryPage())
            ComposePage(2);
        ComposePage(1);
    }
}

void KinBody::ApplyOuterSleeve(u32 reload, u32 recompose, u32 remorph, u32 cascade)
{
    if (reload) {
        LoadPart(kOuterSleevePart, 0, 0);
        // The mid sleeve must be settled before the inner one, which checks whether the mid slot
        // is filled, and before the arm accessory, which checks whether a long sleeve shows.
        if (cascade) {
            ApplyMidSleeve(1, 0, 0, 0);
            ApplyInnerSleeve(1, 0, 0);
            ApplyArmAccessory(1, 0, 0);
        }
    }
    if (remorph)
        GroupMorphs(false, false, true, false);
    if (recompose)
        ComposePage(0);
}

void KinBody::ApplyMidCollar(u32 remorph)
{
    // The mid collar gives way to any outer torso that shows a model. The early return also skips
    // the morphs, as no collar was loaded.
    if (ShowsModel(kOuterTorsoPart)) {
        ReleasePart(kMidCollarPart);
        return;
    }
    LoadPart(kMidCollarPart, 0, 0);
    if (remorph)
        GroupMorphs(false, true, false, false);
}

void KinBody::ApplyMidTorso(u32 reload, u32 recompose, u32 remorph, u32 cascade)
{
    if (reload) {
        LoadPart(kMidTorsoPart, 0, 0);
        // The inner torso is dropped when the mid torso shows a model, and the belt may be covered
        // by it, so both are decided again after the load.
        if (cascade) {
            ApplyInnerTorso(1, 0, 0);
            ApplyBelt(1, 0, 0);
        }
    }
    if (remorph)
        GroupMorphs(true, true, false, false);
    if (recompose)
        ComposePage(1);
}

void KinBody::ApplyMidSleeve(u32 reload, u32 recompose, u32 remorph, u32 cascade)
{
    // Set only when the sleeve was really loaded, so remorph without reload, or under an outer
    // sleeve, does no morph work. The repaint of page 0 does not depend on it.
    bool loaded = false;
    if (reload) {
        if (!ShowsModel(kOuterSleevePart)) {
            LoadPart(kMidSleevePart, 0, recompose);
            loaded = true;
            if (cascade) {
                ApplyInnerSleeve(1, 0, 0);
                ApplyArmAccessory(1, 0, 0);
            }
        } else {
            ReleasePart(kMidSleevePart);
        }
    }
    if (remorph && loaded)
        GroupMorphs(false, false, true, false);
    if (recompose)
        ComposePage(0);
}

void KinBody::ApplyInnerTorso(u32 reload, u32 recompose, u32 remorph)
{
    bool loaded = false;
    if (reload) {
        // Only the mid torso is tested here: if it shows a model the inner torso is released,
        // otherwise it is loaded.
        if (ShowsModel(kMidTorsoPart)) {
            ReleasePart(kInnerTorsoPart);
        } else {
            LoadPart(kInnerTorsoPart, 0, 0);
            loaded = true;
        }
    }
    if (remorph && loaded)
        GroupMorphs(true, true, false, false);
    if (recompose)
        ComposePage(1);
}

void KinBody::ApplyInnerSleeve(u32 reload, u32 recompose, u32 remorph)
{
    bool loaded = false;
    if (reload) {
        // This asks whether the two slots hold a part at all, not whether they show a model as the
        // torso rule does. A part in either slot is enough to remove the inner sleeve.
        if (!HasPart(kMidSleevePart) && !HasPart(kOuterSleevePart)) {
            LoadPart(kInnerSleevePart, 0, 0);
            loaded = true;
        } else {
            ReleasePart(kInnerSleevePart);
        }
    }
    if (remorph && loaded)
        GroupMorphs(false, false, true, false);
    if (recompose)
        ComposePage(0);
}

void KinBody::ApplyLowerBody(u32 reload, u32 recompose)
{
    if (reload) {
        LoadPart(kLowerBodyPart, 0, 0);
        // The boot top follows the lower body style here but bootTopDisplayed in ApplyShoes. In
        // ApplyAllPartSettings the shoes come later, so their rule settles the slot.
        if (mDescription && mDescription->lowerBodyStyle != 0)
            LoadPart(kBootTopPart, 0, recompose);
        else
            ReleasePart(kBootTopPart);
        // This group has no remorph flag: a reload always morphs torso and legs, even in
        // ApplyAllPartSettings, which passes no remorph to the other groups.
        GroupMorphs(false, true, false, true);
    }
    if (recompose)
        ComposePage(3);
}

void KinBody::ApplyShoes(u32 reload, u32 recompose, u32 remorph)
{
    // Read outside the reload branch because the leg morphs below depend on it too. A missing
    // description counts as no boot top.
    const bool bootTop = mDescription && mDescription->bootTopDisplayed != 0;
    if (reload) {
        LoadPart(kShoesPart, 0, 0);
        if (bootTop)
            LoadPart(kBootTopPart, 0, 0);
        else
            ReleasePart(kBootTopPart);
    }
    if (remorph && bootTop)
        GroupMorphs(false, false, false, true);
    if (recompose)
        ComposePage(0);
}

void KinBody::ApplyVestScarf(u32 reload, u32 recompose, u32 remorph)
{
    if (reload) {
        LoadPart(kVestScarfPart, 0, 0);
        // The outer layer is dropped only if the vest or scarf slot shows a model after the load,
        // so an empty choice leaves the outer torso, sleeve and collar in place.
        if (ShowsModel(kVestScarfPart)) {
            ReleasePart(kOuterTorsoPart);
            ReleasePart(kOuterSleevePart);
            ReleasePart(kOuterCollarPart);
        }
    }
    if (remorph)
        GroupMorphs(false, true, false, false);
    if (recompose)
        ComposePage(2);
}

void KinBody::ApplyHat(u32 reload, u32 recompose, u32 remorph)
{
    if (reload) {
        LoadPart(kHatPart, 0, 0);
        // The hair slots are worked out again after every hat load, so a caller changing the hat
        // need not call ApplyHair itself.
        ApplyHair(1, 0, 0);
    }
    if (remorph)
        GroupMorphs(true, false, false, false);
    if (recompose)
        ComposePage(2);
}

void KinBody::ApplyHair(u32 reload, u32 recompose, u32 remorph)
{
    if (reload && mDescription) {
        // Bottom hair stands alone: the top hair and the three accessories are released. The other
        // branch does the reverse and fills at most one of those four slots.
        if (mDescription->m_bHairBottomDisplayed != 0) {
            ReleasePart(kHairTopPart);
            LoadPart(kHairBottomPart, 0, 0);
            for (u32 slot : { kHairAccessory1Part, kHairAccessory2Part, kHairAccessory3Part })
                ReleasePart(slot);
        } else {
            ReleasePart(kHairBottomPart);
            // hairStyle indexes this list, which skips slot 3 because that is the bottom hair.
            // Style 0 loads slot 2 and style 2 loads slot 5, while the other three are released. A
            // style outside 0 to 3, negative ones included, matches nothing and empties all four.
            const u32 styles[4] = { kHairTopPart, kHairAccessory1Part, kHairAccessory2Part, kHairAccessory3Part };
            for (u32 style = 0; style < 4; ++style) {
                if (s32(style) == mDescription->hairStyle)
                    LoadPart(styles[style], 0, 0);
                else
                    ReleasePart(styles[style]);
            }
        }
    }
    if (remorph)
        GroupMorphs(true, false, false, false);
    if (recompose)
        ComposePage(2);
}

void KinBody::ApplyArmAccessory(u32 reload, u32 recompose, u32 remorph)
{
    bool loaded = false;
    if (reload && mDescription && mCatalogue) {
        // Three things must hold for a sleeve to hide the accessory: style 3, a visible model in
        // that sleeve's slot, and a catalogue answer that the accessory does not show over it.
        // With style 3 on a mid sleeve slot that shows nothing, the accessory is still loaded.
        const bool underMid = mDescription->midLayerSleeveStyle == kLongSleeve && ShowsModel(kMidSleevePart) &&
                              !mCatalogue->ArmAccessoryShowsOverLongSleeve(kMidSleevePart, mDescription->midLayerTorso);
        const bool underOuter =
            mDescription->outerLayerSleeveStyle == kLongSleeve && ShowsModel(kOuterSleevePart) &&
            !mCatalogue->ArmAccessoryShowsOverLongSleeve(kOuterSleevePart, mDescription->outerLayerTorso);
        if (underMid || underOuter) {
            ReleasePart(kArmAccessoryPart);
        } else {
            LoadPart(kArmAccessoryPart, 0, 0);
            loaded = true;
        }
    }
    if (remorph && loaded)
        GroupMorphs(false, false, true, false);
    if (recompose)
        ComposePage(2);
}

void KinBody::ApplyBelt(u32 reload, u32 recompose, u32 remorph)
{
    // Kept outside the reload branch because it also decides whether the head takes part in the
    // morphs below.
    const bool earBuds = mDescription && mDescription->earBudsDisplayed != 0;
    if (reload && mDescription && mCatalogue) {
        const KinDescription& d = *mDescription;
        // Either layer can hide the belt, but only if its torso slot shows a model; a layer merely
        // named in the description does not count. The slots must therefore be settled before this
        // runs.
        const bool hidden =
            (ShowsModel(kMidTorsoPart) && mCatalogue->MiddleLayerCoversBelt(d.midLayerTorso, d.midLayerTorsoStyle, d.belt)) ||
            (ShowsModel(kOuterTorsoPart) &&
             mCatalogue->OuterLayerCoversBelt(d.outerLayerTorso, d.outerLayerTorsoStyle, d.belt));
        if (hidden)
            ReleasePart(kBeltPart);
        else
            LoadPart(kBeltPart, 0, 0);
        if (earBuds)
            LoadPart(kEarBudsPart, 0, 0);
        else
            ReleasePart(kEarBudsPart);
        // Only the outer torso can hide the player, and the ear buds are decided independently, so
        // they may remain without it.
        if (d.musicPlayerDisplayed != 0 &&
            (!ShowsModel(kOuterTorsoPart) || !mCatalogue->HidesMusicPlayer(d.outerLayerTorso)))
            LoadPart(kMusicPlayerPart, 0, 0);
        else
            ReleasePart(kMusicPlayerPart);
    }
    if (remorph)
        GroupMorphs(earBuds, true, false, false);
    if (recompose)
        ComposePage(2);
}

void KinBody::ApplyGlasses(u32 reload, u32 recompose, u32 remorph)
{
    if (reload)
        LoadPart(kGlassesPart, 0, 0);
    if (remorph)
        GroupMorphs(true, false, false, false);
    if (recompose)
        ComposePage(2);
}

void KinBody::ApplyFacialFeature(u32 reload, u32 recompose, u32 remorph)
{
    if (reload)
        LoadPart(kFacialFeaturePart, 0, 0);
    if (remorph)
        GroupMorphs(true, false, false, false);
    if (recompose)
        ComposePage(0);
}

void KinBody::ApplyNecklaceEarring(u32 reload, u32 recompose, u32 remorph)
{
    // The slot lies between head and torso, so a remorph covers both regions.
    if (reload)
        LoadPart(kNecklacePart, 0, 0);
    if (remorph)
        GroupMorphs(true, true, false, false);
    if (recompose)
        ComposePage(2);
}
