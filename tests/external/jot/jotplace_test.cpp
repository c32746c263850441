// Placement: the instance a display list makes, keeps, replaces or revives for a character at a depth, the
// instance data of each kind, names in the parent, and what a placement registers with the player.
#include <gtest/gtest.h>

#include "Jot.h"
#include "JotAnimation.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotNativeHash.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "jot_character_records.h"
#include "jot_test_host.h"

namespace jotplace_test {

using jottest::CharacterRecords;

constexpr s32 kDepth0 = 16384;   // script depth 0

// A sprite the test holds, as a script would, whose display list the cases place into.
struct Parent {
    // The pointer stays valid for the whole test through the one reference the constructor adds
    // and the destructor releases.
    JotCIH* sprite;
    Parent()
    {
        // The sprite is created directly and not through JotPlace, so it never enters the player's
        // new-instance list. The cases that count that list rely on this.
        sprite = JotCIH::Create(kJotTypeSprite, JotCharacterInst::Create(5));
        sprite->AddRef(JOT_HERE);
    }
    ~Parent() { sprite->Release(JOT_HERE); }
    // The dereference is valid because a sprite's data has a display list. A kind without one,
    // such as a shape, returns null from DisplayList().
    JotDisplayList& List() { return *sprite->Data()->DisplayList(); }
    JotTimelineInst* Timeline() { return static_cast<JotTimelineInst*>(sprite->Data()); }
};

// Fills in what nearly every case needs and leaves the other members at their defaults. The depth
// is passed through unchanged, so a script depth n is written kDepth0 + n. The name is kept as a
// pointer and must outlive the returned arguments.
JotPlaceArgs At(s32 depth, const u8* character, JotCIH* parent, const JotNativeString* name = nullptr)
{
    JotPlaceArgs args;
    args.depth = depth;
    args.character = character;
    args.parent = parent;
    args.name = name;
    return args;
}

// Follows the forward links from the first instance, so the result shows list order as well as
// membership. An instance that is dead but still linked is counted too.
std::vector<s32> Depths(JotDisplayList& list)
{
    std::vector<s32> depths;
    for (JotCIH* i = list.State()->First(); i; i = i->Next())
        depths.push_back(i->Depth());
    return depths;
}

using Placement = jottest::PlayerTest;

TEST_F(Placement, EachCharacterTypeGivesItsInstanceKindAndData)
{
    struct Case {
        u32  characterType;
        u32  instanceType;     // 0: nothing is placed
        bool hasHash;
        bool hasList;
    };
    // The rows cover character types 1 to 11 once each: six that yield an instance and five that
    // yield null.
    const Case cases[] = {
        {1, kJotTypeShape, false, false},     {2, kJotTypeTextField, false, false},
        {4, kJotTypeButton, true, true},      {5, kJotTypeSprite, true, true},
        {8, kJotTypeMorph, false, false},     {10, kJotTypeStaticText, false, false},
        {3, 0, false, false},                 {6, 0, false, false},
        {7, 0, false, false},                 {9, 0, false, false},
        {11, 0, false, false},
    };
    // Declared before the parent and so destroyed after it, because instance data keeps a pointer
    // to its character record.
    CharacterRecords records;
    Parent parent;
    s32 depth = kDepth0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.characterType);
        const u8* character = records.Add(c.characterType);
        // The depth advances even for a row that places nothing, so no row meets an instance left
        // by an earlier one. A live instance at the same depth would be kept instead of a new one
        // being made.
        JotCIH* placed = JotPlace(parent.List(), nullptr, At(++depth, character, parent.sprite));
        if (c.instanceType == 0) {
            EXPECT_EQ(placed, nullptr);
            continue;
        }
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->GetType(), c.instanceType);
        ASSERT_NE(placed->Data(), nullptr);
        EXPECT_EQ(placed->Data()->character, character);
        // No clip depth is passed in the arguments, and -1 is how the data records its absence.
        EXPECT_EQ(placed->Data()->clipDepth, -1);
        EXPECT_EQ(placed->Parent(), parent.sprite);
        EXPECT_EQ(placed->GetNativeHash() != nullptr, c.hasHash);
        EXPECT_EQ(placed->IsObject(), c.hasHash);
        EXPECT_EQ(placed->Data()->DisplayList() != nullptr, c.hasList);
        EXPECT_EQ(placed->GetLockCount(), 1u);
        // The list; a sprite also the new-instance list, a button that and the button set.
        const u32 refs = c.instanceType == kJotTypeButton ? 3u : c.instanceType == kJotTypeSprite ? 2u : 1u;
        EXPECT_EQ(placed->GetRefCount(), refs);
    }
    // Only the six placed kinds joined the list.
    EXPECT_EQ(Depths(parent.List()).size(), 6u);
}

TEST_F(Placement, AnImportWhoseTableWordIsZeroPlacesNothing)
{
    // An import no exporting movie resolved leaves its table word 0: the placement has no record.
    CharacterRecords records;
    Parent parent;
    // The depth is occupied first so that the replace below has something it could wrongly remove.
    JotPlace(parent.List(), nullptr, At(kDepth0 + 1, records.Add(5), parent.sprite));
    const JotNativeString name("ghost");
    JotPlaceArgs replace = At(kDepth0 + 1, nullptr, parent.sprite, &name);
    replace.replace = true;
    EXPECT_EQ(JotPlace(parent.List(), nullptr, replace), nullptr);
    // The same null character at an empty depth, without the replace flag, also returns null and
    // links nothing.
    EXPECT_EQ(JotPlace(parent.List(), nullptr, At(kDepth0 + 2, nullptr, parent.sprite, &name)), nullptr);
    // The instance at the depth stays, and the name was bound to nothing.
    EXPECT_EQ(Depths(parent.List()), (std::vector<s32>{kDepth0 + 1}));
    EXPECT_EQ(parent.sprite->GetNativeHash()->Lookup(name), nullptr);
}

TEST_F(Placement, ASpriteStartsPlayingWithTheMovieClipPrototype)
{
    CharacterRecords records;
    Parent parent;
    // Set before placing, because the placement frame is taken from the parent at that moment.
    parent.Timeline()->currentFrame = 6;
    JotCIH* sprite = JotPlace(parent.List(), nullptr, At(kDepth0, records.Add(5), parent.sprite));
    ASSERT_NE(sprite, nullptr);
    const JotTimelineInst* data = static_cast<const JotTimelineInst*>(sprite->Data());
    // The new sprite's own frame starts at -1 and does not inherit the parent's 6, which appears
    // in placementFrame instead.
    EXPECT_EQ(data->currentFrame, -1);
    EXPECT_EQ(data->flags, kJotTimelinePlaying | kJotTimelineLoadPending);
    EXPECT_EQ(data->clipActions, nullptr);
    EXPECT_EQ(sprite->GetNativeHash()->Get__Proto__(), JotGetMovieClipPrototype());
    // Under a timeline the placement frame is the parent's current frame, in the data and the depth word.
    EXPECT_EQ(data->placementFrame, 6);
    // The depth sits above the frame, and the frame is shifted up by one. Frame 6 therefore
    // contributes 12 to the low part of the word.
    EXPECT_EQ(sprite->DepthWord(), (u32(kDepth0) << kJotDepthShift) | (6u << 1));

    // Under an instance that is no timeline (a button) the frame is -1 and the depth word's frame bits are
    // all set.
    JotCIH* button = JotPlace(parent.List(), nullptr, At(kDepth0 + 1, records.Add(4), parent.sprite));
    // The button serves as both list owner and parent here. The frame lookup follows the parent
    // argument, and a button has no current frame to give.
    JotCIH* shape = JotPlace(*button->Data()->DisplayList(), nullptr, At(3, records.Add(1), button));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Data()->placementFrame, -1);
    EXPECT_EQ(shape->DepthWord(), (3u << kJotDepthShift) | kJotDepthFrameBits);
}

// The fractional values used here are exact in binary, so plain equality is enough for the floats
// and any conversion on the way would show.
TEST_F(Placement, ANewTextFieldTakesItsCharactersFields)
{
    CharacterRecords records;
    Parent parent;
    jottest::EditTextFields f;
    f.bounds[0] = -2;
    f.bounds[1] = -1.5f;
    f.bounds[2] = 120;
    f.bounds[3] = 24.25f;
    f.font = 7;
    f.alignment = 2;
    f.colour = 0xFF336699;
    f.fontHeight = 18.5f;
    f.initialText = "Hello";
    f.variable = "score";
    JotCIH* field = JotPlace(parent.List(), nullptr, At(kDepth0, records.AddEditText(f), parent.sprite));
    ASSERT_NE(field, nullptr);
    const JotTextFieldInst* data = static_cast<const JotTextFieldInst*>(field->Data());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(data->rectangle[i], f.bounds[i]) << i;
    EXPECT_EQ(data->font, 7);
    EXPECT_EQ(data->alignment, 2);
    EXPECT_EQ(data->textColour, 0xFF336699u);
    EXPECT_EQ(data->fontHeight, 18.5f);
    EXPECT_STREQ(data->text.c_str(), "Hello");
    EXPECT_STREQ(data->variable.c_str(), "score");
    // From here on the expectations cover values that f does not set, so they describe the state
    // of a newly placed field.
    EXPECT_EQ(data->change, 6u);
    EXPECT_EQ(data->scroll, 1);
    EXPECT_EQ(data->maxScroll, 1);
    EXPECT_EQ(data->autoSize, 3);
    EXPECT_EQ(data->backgroundColour, 0xFFFFFFFFu);
    EXPECT_EQ(data->borderColour, 0xFF000000u);

    // Without initial text or variable both are empty.
    JotCIH* bare = JotPlace(parent.List(), nullptr, At(kDepth0 + 1, records.AddEditText({}), parent.sprite));
    EXPECT_TRUE(static_cast<const JotTextFieldInst*>(bare->Data())->text.IsEmpty());
    EXPECT_TRUE(static_cast<const JotTextFieldInst*>(bare->Data())->variable.IsEmpty());
}

TEST_F(Placement, APlacementLinksBetweenTheDepthsAroundIt)
{
    CharacterRecords records;
    Parent parent;
    const u8* shape = records.Add(1);
    // 3 enters an empty list, 7 goes to the end and 5 must be linked between them, so the three
    // insertions take different paths.
    for (s32 depth : {3, 7, 5})
        ASSERT_NE(JotPlace(parent.List(), nullptr, At(depth, shape, parent.sprite)), nullptr);
    EXPECT_EQ(Depths(parent.List()), (std::vector<s32>{3, 5, 7}));
    JotCIH* five = parent.List().State()->First()->Next();
    // The walk in Depths proves the forward links alone. These two checks cover the backward links
    // on both sides of the inserted instance.
    EXPECT_EQ(five->Prev()->Depth(), 3);
    EXPECT_EQ(five->Next()->Prev(), five);
}

TEST_F(Placement, ReplaceRemovesTheOldInstanceAndItsNameFirst)
{
    CharacterRecords records;
    Parent parent;
    const JotNativeString name("hero");
    JotCIH* old = JotPlace(parent.List(), nullptr, At(kDepth0, records.Add(5), parent.sprite, &name));
    ASSERT_EQ(parent.sprite->GetNativeHash()->Lookup(name), old);
    // The extra reference keeps the old instance readable after the list lets go of it. The
    // Release at the end of the test balances it.
    old->AddRef(JOT_HERE);

    // The new placement carries no name. A null lookup afterwards therefore shows that the old
    // binding was removed, not overwritten by a new one.
    JotPlaceArgs args = At(kDepth0, records.Add(1), parent.sprite);
    // Without this flag the live sprite at the depth would be kept and returned.
    args.replace = true;
    JotCIH* placed = JotPlace(parent.List(), nullptr, args);
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed, old);
    EXPECT_EQ(placed->GetType(), kJotTypeShape);
    EXPECT_FALSE(old->IsDefined());
    EXPECT_EQ(old->Data(), nullptr);
    EXPECT_EQ(parent.sprite->GetNativeHash()->Lookup(name), nullptr);
    EXPECT_EQ(parent.List().State()->First(), placed);
    EXPECT_EQ(placed->Next(), nullptr);
    old->Release(JOT_HERE);
}

TEST_F(Placement, ALiveInstanceAtTheDepthIsKeptAndGivenThePlaceArguments)
{
    CharacterRecords records;
    Parent parent;
    // A second parent shows that the kept instance takes its parent from the arguments, even
    // though it stays in the first parent's list.
    Parent other;
    JotAnimationPoolData* player = JotGetPlayerObject();
    const u8* first = records.Add(4);
    JotCIH* button = JotPlace(parent.List(), nullptr, At(kDepth0, first, parent.sprite));
    ASSERT_TRUE(player->ButtonSet().Contains(button));
    // The button joined both sets when it was first placed. Taking it out makes any second
    // registration by the next placement visible, while the display list still holds it.
    player->ButtonSet().Remove(button);
    player->NewInstances().Remove(button);
    const JotCharacterInst* data = button->Data();

    const u8* second = records.Add(4);
    const float matrix[6] = {2, 0, 0, 3, 10, 20};
    const float colour[8] = {0.5f, 1, 1, 1, 0, 0.25f, 0, 0};
    JotPlaceArgs args = At(kDepth0, second, other.sprite);
    args.clipDepth = kDepth0 + 4;
    args.matrix = matrix;
    args.colour = colour;
    // The replace flag is not set and the depth holds a live instance, so the same pointer must
    // come back with its character, clip depth, parent, matrix and colour updated in place.
    EXPECT_EQ(JotPlace(parent.List(), nullptr, args), button);
    EXPECT_EQ(button->Data(), data);                  // no new instance data
    EXPECT_EQ(button->Data()->character, second);
    EXPECT_EQ(button->Data()->clipDepth, kDepth0 + 4);
    EXPECT_EQ(button->Parent(), other.sprite);
    // Same value as a newly placed button has.
    EXPECT_EQ(static_cast<const JotButtonInst*>(data)->stateMask, 1u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(button->Matrix()[i], matrix[i]) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(button->ColourTransform()[i], colour[i]) << i;
    EXPECT_FALSE(player->ButtonSet().Contains(button));   // it joins no set
    EXPECT_EQ(player->NewInstances().Count(), 0u);
    EXPECT_EQ(Depths(parent.List()).size(), 1u);
}

TEST_F(Placement, ARemovedInstanceKeptInTheListIsRevivedByName)
{
    CharacterRecords records;
    Parent parent;
    const JotNativeString name("ghost");
    const u8* sprite = records.Add(5);
    // Placed at the higher depth, so reviving it at kDepth0 + 4 has to change its depth and not
    // just its state.
    JotCIH* keep = JotPlace(parent.List(), nullptr, At(kDepth0 + 9, sprite, parent.sprite, &name));
    JotPlace(parent.List(), nullptr, At(kDepth0 + 2, records.Add(1), parent.sprite));
    // A removed instance that its list still links: dead, without data, not a collector root.
    keep->ClearCIH(false);
    keep->SetDefined(false);
    ASSERT_EQ(keep->Data(), nullptr);

    // The name matches the dead instance, though the depth does not. The placement reuses that
    // object, gives it new data and moves it from kDepth0 + 9 to kDepth0 + 4.
    JotCIH* revived = JotPlace(parent.List(), nullptr, At(kDepth0 + 4, sprite, parent.sprite, &name));
    EXPECT_EQ(revived, keep);
    EXPECT_TRUE(revived->IsDefined());
    // The lock count is back at 1, as for a newly made instance.
    EXPECT_EQ(revived->GetLockCount(), 1u);
    ASSERT_NE(revived->Data(), nullptr);
    EXPECT_EQ(revived->Data()->character, sprite);
    EXPECT_EQ(revived->Depth(), kDepth0 + 4);
    // The old depth is gone from the list, so the instance was relinked and not entered a second
    // time.
    EXPECT_EQ(Depths(parent.List()), (std::vector<s32>{kDepth0 + 2, kDepth0 + 4}));
    EXPECT_EQ(parent.sprite->GetNativeHash()->Lookup(name), revived);

    // Another name at the depth of a dead instance makes a new instance beside it.
    revived->ClearCIH(false);
    revived->SetDefined(false);
    const JotNativeString otherName("other");
    // The depth matches the dead instance this time but the name does not, so depth alone is not
    // enough to revive it.
    JotCIH* fresh = JotPlace(parent.List(), nullptr, At(kDepth0 + 4, sprite, parent.sprite, &otherName));
    EXPECT_NE(fresh, revived);
    EXPECT_TRUE(fresh->IsDefined());
}

TEST_F(Placement, ANameBoundToAnotherInstanceStaysBound)
{
    CharacterRecords records;
    Parent parent;
    const JotNativeString name("twin");
    JotCIH* first = JotPlace(parent.List(), nullptr, At(kDepth0, records.Add(1), parent.sprite, &name));
    JotCIH* second = JotPlace(parent.List(), nullptr, At(kDepth0 + 1, records.Add(1), parent.sprite, &name));
    EXPECT_EQ(parent.sprite->GetNativeHash()->Lookup(name), first);
    // The second instance still carries the name itself. Only the parent's member table keeps
    // pointing at the first.
    EXPECT_STREQ(second->Name().c_str(), "twin");

    // A member that is no instance gives way.
    const JotNativeString plain("plain");
    parent.sprite->GetNativeHash()->Set(plain, JotUndefined());
    JotCIH* third = JotPlace(parent.List(), nullptr, At(kDepth0 + 2, records.Add(1), parent.sprite, &plain));
    EXPECT_EQ(parent.sprite->GetNativeHash()->Lookup(plain), third);
}

TEST_F(Placement, NewSpritesAndButtonsRegisterWithThePlayer)
{
    CharacterRecords records;
    Parent parent;
    JotAnimationPoolData* player = JotGetPlayerObject();
    JotCIH* sprite = JotPlace(parent.List(), nullptr, At(1, records.Add(5), parent.sprite));
    JotCIH* button = JotPlace(parent.List(), nullptr, At(2, records.Add(4), parent.sprite));
    JotCIH* shape = JotPlace(parent.List(), nullptr, At(3, records.Add(1), parent.sprite));
    // Two, because neither the shape nor the directly created parent counts. The entries follow
    // placement order.
    ASSERT_EQ(player->NewInstances().Count(), 2u);
    EXPECT_EQ(player->NewInstances().At(0), sprite);
    EXPECT_EQ(player->NewInstances().At(1), button);
    EXPECT_TRUE(player->ButtonSet().Contains(button));
    EXPECT_FALSE(player->ButtonSet().Contains(sprite));
    EXPECT_FALSE(player->ButtonSet().Contains(shape));
    EXPECT_EQ(static_cast<const JotButtonInst*>(button->Data())->stateMask, 1u);
    // A sprite without clip actions takes no input. The next test shows which event masks change
    // that.
    EXPECT_FALSE(player->InputSet().Contains(sprite));
}

TEST_F(Placement, ClipActionsSetTheSpritesEventMaskAndItsInput)
{
    struct Case {
        std::vector<u32> masks;
        // The union of the row's masks, limited to the bits in 0x201C7. For example 0x40 and 0x4
        // give 0x44, while 0x20008 loses its 0x8 and gives 0x20000.
        u32              flagEvents;   // the mask kept in the timeline flags
        bool             input;
    };
    const Case cases[] = {
        {{0x1}, 0x1, false},                       // load
        {{0x40, 0x4}, 0x44, true},                 // key down, unload
        {{0x20000 | 0x8}, 0x20000, true},          // a mask whose kept bits alone count
        {{0x8, 0x10}, 0, false},                   // nothing in 0x201C7
        {{0x80}, 0x80, true},
    };
    CharacterRecords records;
    Parent parent;
    JotAnimationPoolData* player = JotGetPlayerObject();
    s32 depth = 0;
    for (const Case& c : cases) {
        // Read before the increment below, so a failure is labelled with the row's index counted
        // from 0.
        SCOPED_TRACE(depth);
        JotPlaceArgs args = At(++depth, records.Add(5), parent.sprite);
        args.clipActions = records.AddClipActions(c.masks);
        JotCIH* sprite = JotPlace(parent.List(), nullptr, args);
        ASSERT_NE(sprite, nullptr);
        const JotTimelineInst* data = static_cast<const JotTimelineInst*>(sprite->Data());
        EXPECT_EQ(data->clipActions, args.clipActions);
        // The kept events sit above the state bits, shifted by 8: 0x44 appears in the flags as
        // 0x4400.
        EXPECT_EQ(data->flags, kJotTimelinePlaying | kJotTimelineLoadPending | (c.flagEvents << 8));
        EXPECT_EQ(player->InputSet().Contains(sprite), c.input);
    }
}

TEST_F(Placement, ColourBytesBecomeFractionsAndAMorphTakesItsRatio)
{
    CharacterRecords records;
    Parent parent;
    const u8 colour[8] = {255, 51, 0, 255, 0, 255, 102, 0};
    JotPlaceArgs args = At(1, records.Add(8), parent.sprite);
    args.ratio = 0.75f;
    // The colour goes in as a separate argument and args.colour stays unset. Byte 51 becomes 51 /
    // 255 = 0.2 and byte 255 becomes 1.
    JotCIH* morph = JotPlaceWithColourBytes(parent.List(), nullptr, args, colour);
    ASSERT_NE(morph, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(morph->ColourTransform()[i], colour[i] / 255.0f) << i;
    EXPECT_EQ(static_cast<const JotMorphInst*>(morph->Data())->ratio, 0.75f);
}

TEST_F(Placement, AnInitObjectsMembersReachANewSprite)
{
    CharacterRecords records;
    Parent parent;
    JotObject* init = JotObject::Create();
    init->AddRef(JOT_HERE);
    const JotNativeString speed("speed"), proto("__proto__");
    // Undefined works as a test value because a missing member looks up as null, so the two cannot
    // be confused.
    init->Hash().Set(speed, JotUndefined());
    // Deliberately not the movie clip prototype: if this member were copied like the others, the
    // last check would find the wrong link.
    init->Hash().Set(proto, JotGetObjectPrototype());
    JotPlaceArgs args = At(1, records.Add(5), parent.sprite);
    args.initObject = init;
    JotCIH* sprite = JotPlace(parent.List(), nullptr, args);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetNativeHash()->Lookup(speed), JotUndefined());
    // The instance keeps its own prototype link.
    EXPECT_EQ(sprite->GetNativeHash()->Get__Proto__(), JotGetMovieClipPrototype());
    init->Release(JOT_HERE);
}

}   // namespace jotplace_test
