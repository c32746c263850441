/*
 * Checks an instance from its class record to its destruction: the flag word and the second base
 * that reaches it, the interaction query with an answer cached per view, the default operations
 * that do nothing, and the ownership of two attachments. The query tests run on gWorld, which
 * static hooks read and the fixture resets and installs before each test. Each of them sets the
 * frame, the draw and the owner's answer first, then queries, then looks at how often the owner
 * was asked.
 */
#include <gtest/gtest.h>

#include "characters/kininstance.h"
#include "io/e_classregistry.h"
#include "scene/e_level.h"
#include "threads/e_frameclock.h"

namespace kininstance_test {

// An instance that tells apart being told it moved from every other operation of the interface.
class Told : public IKinInstance {
public:
    void NotifyMoved() override { ++moves; }
    u32  moves = 0;
};

TEST(KinInstance, RegistersUnderItsNameBelowTheStaticModelAndIsMadeEmpty)
{
    EXPECT_STREQ(IKinInstance::sClassRecord.name, "IKinInstance");
    EXPECT_EQ(IKinInstance::sClassRecord.parent, &EIStaticModel::sClassRecord);
    EXPECT_EQ(IKinInstance::sClassRecord.version, 0u);
    EXPECT_EQ(EClassRecord::FindById(IKinInstance::sClassRecord.id), &IKinInstance::sClassRecord);

    EStorable* made = IKinInstance::sClassRecord.create();
    // The members are read through this pointer, so the check on the cast is an ASSERT that ends
    // the test on null. The test owns what create made and deletes it.
    IKinInstance* instance = EStorableCast<IKinInstance>(made);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetOwnerObject(), nullptr);
    EXPECT_EQ(instance->GetCursorFlags(), 0u);
    EXPECT_EQ(instance->relatedId, 0);
    delete instance;
}

TEST(KinInstance, TheFlagsInterfaceReachesTheWholeInstanceAndItsWord)
{
    Told told;
    IKinInstanceFlags* flags = told.GetFlagsInterface();
    ASSERT_NE(flags, nullptr);
    // Both sides go through void* to compare raw addresses. Typed pointers would compare equal,
    // because &told would first be converted to its flags base.
    EXPECT_NE(static_cast<void*>(flags), static_cast<void*>(&told)) << "a second base, apart from the instance";
    EXPECT_EQ(flags->GetInstance(), &told) << "the interface answers the full instance";
    EXPECT_EQ(static_cast<EInstance*>(flags->GetInstance()), static_cast<EInstance*>(&told));

    // 0x109 has a bit above the low byte; a word cut to eight bits would come back as 0x09.
    flags->SetCursorFlags(0x109);
    EXPECT_EQ(told.GetCursorFlags(), 0x109u);
    EXPECT_EQ(flags->GetCursorFlags(), 0x109u);
    EXPECT_EQ(told.moves, 0u) << "storing the word does not tell the instance it moved";
    flags->NotifyMoved();
    EXPECT_EQ(told.moves, 1u) << "the instance's own answer runs through the interface";

    IKinInstance plain;
    plain.GetFlagsInterface()->NotifyMoved();   // nothing by default
    EXPECT_EQ(plain.GetCursorFlags(), 0u);
}

TEST(KinInstance, FlagBitsAreSetAndClearedByMaskAndBitFourAlone)
{
    struct Case {
        const char* what;
        u32 before;
        u32 mask;
        bool on;
        u32 after;
    };
    // Setting ors the mask in, 0x01 with 0x48 giving 0x49; clearing takes out the mask's bits
    // alone, so 0x49 drops to 0x41 and the other bits stay.
    const Case cases[] = {
        {"set a cursor bit", 0x00, IKinInstance::kDisplayHighlight0, true, 0x01},
        {"set two bits at once", 0x01, 0x48, true, 0x49},
        {"clear one of several", 0x49, IKinInstance::kDisplayHighlight1, false, 0x41},
        {"clear a bit that is not set", 0x41, 0x80, false, 0x41},
        {"set a bit that is set", 0x41, 0x40, true, 0x41},
    };
    for (const Case& c : cases) {
        IKinInstance instance;
        instance.SetCursorFlags(c.before);
        instance.SetFlagBits(c.mask, c.on);
        EXPECT_EQ(instance.GetCursorFlags(), c.after) << c.what;
    }
    IKinInstance instance;
    instance.SetCursorFlags(0xFF);
    // The 4 is the mask value 0x04, not a bit index: 0xFF without it is 0xFB, while clearing index
    // 4 would leave 0xEF.
    instance.SetFlagBit4(false);
    EXPECT_EQ(instance.GetCursorFlags(), 0xFBu);
    instance.SetFlagBit4(true);
    EXPECT_EQ(instance.GetCursorFlags(), 0xFFu);
}

TEST(KinInstance, AnInstanceCarriesNothingAndShowsNoParts)
{
    IKinInstance instance;
    f32 position[3] = {7.0f, 7.0f, 7.0f};
    f32 forward[3] = {7.0f, 7.0f, 7.0f};
    EMatrix4 carry;
    EXPECT_FALSE(instance.GetCarry(position, forward, carry));
    EXPECT_EQ(instance.GetPart(0), nullptr);
    EXPECT_EQ(instance.GetTransformMatrix(), nullptr);
    EXPECT_EQ(instance.GetPrimitiveAnimation(), nullptr);
}

// The interaction query's world, set by each case: the frame, the draws of rand, the hold flag, the owner's
// answer, and how often the owner was asked.
struct QueryWorld {
    u32  frame = 0;
    u32  random = 0;
    bool held = false;
    bool offers = false;
    u32  asked = 0;
    s32  lastView = -1;
};
// Global because the hooks are lambdas without captures and have no other way to reach a test's
// state.
QueryWorld gWorld;

class InteractionQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        gWorld = {};
        IKinInstance::InteractionHooks hooks;
        hooks.holdFlag = [] { return gWorld.held; };
        // The count and the view let a test tell a fresh answer from a cached one, which the bool
        // alone cannot show.
        hooks.offersInteractions = [](WorldObjectImpl*, s32 view) {
            ++gWorld.asked;
            gWorld.lastView = view;
            return gWorld.offers;
        };
        hooks.frameCounter = [] { return gWorld.frame; };
        hooks.random = [] { return gWorld.random; };
        IKinInstance::SetInteractionHooks(hooks);
    }
    // The hooks belong to the class, not to an instance, so they would stay in force for later
    // tests if they were not emptied here.
    void TearDown() override { IKinInstance::SetInteractionHooks({}); }

    // Any non-null owner: the query only hands it to the hook.
    WorldObjectImpl* Owner() { return reinterpret_cast<WorldObjectImpl*>(&mOwnerStandIn); }

private:
    // Only its address is used. No WorldObjectImpl lives here, so a hook must not dereference the
    // owner it is handed.
    u64 mOwnerStandIn = 0;
};

TEST_F(InteractionQuery, TheOwnerIsAskedAgainTenToTwentyFiveFramesOn)
{
    struct Case {
        u32 random;
        u32 nextCheck;   // first asked at frame 100
    };
    // The wait is 10 frames plus the low four bits of the draw: 0x23 gives 10 + 3, hence 113, and
    // 0x7FFFFFF0 gives 110 because its low bits are zero.
    const Case cases[] = {
        {0x23, 113}, {0x00, 110}, {0x0F, 125}, {0x7FFFFFF0, 110}, {0x7FFFFFFF, 125},
    };
    for (const Case& c : cases) {
        IKinInstance instance(Owner());
        gWorld = {};
        gWorld.frame = 100;
        gWorld.random = c.random;
        gWorld.offers = true;
        EXPECT_TRUE(instance.HasInteractionsForView(0)) << c.random;
        EXPECT_EQ(gWorld.asked, 1u);
        EXPECT_EQ(instance.GetNextInteractionCheck(0), s32(c.nextCheck)) << c.random;

        // The owner's answer is turned round, so a true result can come only from the cache. The
        // check is due at the frame equal to nextCheck, not one later.
        gWorld.offers = false;
        gWorld.frame = c.nextCheck - 1;
        EXPECT_TRUE(instance.HasInteractionsForView(0)) << "the answer stands before its next check";
        EXPECT_EQ(gWorld.asked, 1u) << c.random;
        gWorld.frame = c.nextCheck;
        EXPECT_FALSE(instance.HasInteractionsForView(0)) << "asked again at the frame of the check";
        EXPECT_EQ(gWorld.asked, 2u) << c.random;
    }
}

TEST_F(InteractionQuery, WhileTheHoldFlagIsSetTheCachedAnswerStands)
{
    IKinInstance instance(Owner());
    gWorld.frame = 100;
    gWorld.random = 0x23;
    gWorld.offers = true;
    ASSERT_TRUE(instance.HasInteractionsForView(1));
    ASSERT_EQ(gWorld.lastView, 1);

    gWorld.held = true;
    gWorld.offers = false;
    // At 113 the check falls due (100 + 10 + 3) and the later frames are well past it, so the hold
    // flag alone keeps the owner from being asked.
    for (u32 frame : {113u, 200u, 5000u}) {
        gWorld.frame = frame;
        EXPECT_TRUE(instance.HasInteractionsForView(1)) << frame;
    }
    EXPECT_EQ(gWorld.asked, 1u) << "nothing is asked while held";
    EXPECT_EQ(instance.GetNextInteractionCheck(1), 113) << "and the check is not moved";

    gWorld.held = false;
    EXPECT_FALSE(instance.HasInteractionsForView(1)) << "released: the check that fell due runs";
    EXPECT_EQ(gWorld.asked, 2u);
    // The new wait counts from the frame at which the check ran, not from the one it was due at:
    // 5000 + 10 + 3.
    EXPECT_EQ(instance.GetNextInteractionCheck(1), 5013);
}

TEST_F(InteractionQuery, EachViewKeepsItsOwnAnswerAndCheck)
{
    IKinInstance instance(Owner());
    gWorld.frame = 100;
    gWorld.random = 2;
    gWorld.offers = true;
    ASSERT_TRUE(instance.HasInteractionsForView(0));
    gWorld.frame = 104;
    gWorld.random = 9;
    gWorld.offers = false;
    EXPECT_FALSE(instance.HasInteractionsForView(1)) << "view 1 has its own first check";
    EXPECT_EQ(gWorld.asked, 2u);
    // View 0 was asked at frame 100 with draw 2, so 100 + 10 + 2; view 1 at frame 104 with draw 9,
    // so 104 + 10 + 9.
    EXPECT_EQ(instance.GetNextInteractionCheck(0), 112);
    EXPECT_EQ(instance.GetNextInteractionCheck(1), 123);
    EXPECT_TRUE(instance.GetCachedInteractions(0));
    EXPECT_FALSE(instance.GetCachedInteractions(1));
    EXPECT_TRUE(instance.HasInteractionsForView(0)) << "view 0's answer is untouched";
    EXPECT_EQ(gWorld.asked, 2u);

    // The owner would answer false by now anyway, so the unchanged count below is what shows that
    // these views never reach it.
    for (s32 view : {-1, 2, 8}) {
        EXPECT_FALSE(instance.HasInteractionsForView(view)) << view;
        EXPECT_FALSE(instance.GetCachedInteractions(view)) << view;
    }
    EXPECT_EQ(gWorld.asked, 2u) << "no view outside 0 and 1 is asked for";
}

TEST_F(InteractionQuery, WithoutAnOwnerOrHooksNothingIsOffered)
{
    IKinInstance ownerless;
    // With the owner's answer set to true, the false result has to come from the missing owner.
    gWorld.offers = true;
    EXPECT_FALSE(ownerless.HasInteractionsForView(0));
    EXPECT_EQ(gWorld.asked, 0u);

    IKinInstance::SetInteractionHooks({});
    IKinInstance plain(Owner());
    EXPECT_FALSE(plain.HasInteractionsForView(0));
    // The engine's frame count stands in for the frame counter: the next check lies 10 to 25 frames on.
    const s32 now = s32(EFrameClock::sFrameCount);
    // The draw is not under the test's control here, so the check is held to its bounds: low bits
    // of 0 give 10 frames, 15 give 25.
    EXPECT_GE(plain.GetNextInteractionCheck(0), now + 10);
    EXPECT_LE(plain.GetNextInteractionCheck(0), now + 25);
}

TEST(KinInstance, TheCentreIsThePositionAndTheOtherOperationsAreEmpty)
{
    IKinInstance instance;
    EMatrix4 matrix;
    EMatrix4::SetTranslation(matrix, EVector3{2.5f, -4.0f, 0.75f});
    instance.SetMatrix(matrix);
    // No expected component is 9, so a GetCentre that left the array alone would fail.
    f32 centre[3] = {9.0f, 9.0f, 9.0f};
    instance.GetCentre(centre);
    const f32 expected[3] = {2.5f, -4.0f, 0.75f};
    for (u32 i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(centre[i], expected[i]) << i;

    ERLevel level;
    EXPECT_EQ(instance.GetCompanionInstance(), nullptr);
    instance.AttachToObject(nullptr, nullptr);
    instance.AddSubInstancesToLevel(&level);
    instance.RemoveSubInstancesFromLevel(&level);
    instance.DetachAttachments(&level);
    EXPECT_EQ(instance.GetOwnerObject(), nullptr);
    EXPECT_EQ(instance.GetLevel(), nullptr);
}

// An attachment that says when it goes.
class Attachment : public EInstance {
public:
    // The counter stays the caller's and must outlive the attachment, whose destructor writes to
    // it.
    explicit Attachment(u32* gone) : mGone(gone) {}
    ~Attachment() override { ++*mGone; }

private:
    u32* mGone;
};

TEST(KinInstance, TheTwoAttachmentsAreOwnedAndLeaveTheirLevelWithTheInstance)
{
    ERLevel level;
    u32 gone = 0;
    Attachment* inLevel = new Attachment(&gone);
    Attachment* apart = new Attachment(&gone);
    ASSERT_TRUE(level.AddInstance(inLevel));
    {
        // The inner scope ends the instance while level and gone are still alive, so both can be
        // looked at after its destructor has run.
        IKinInstance instance;
        instance.SetAttachment(0, inLevel);
        instance.SetAttachment(1, apart);
        // An index past the two slots is ignored; were inLevel held a second time, it would be
        // deleted twice.
        instance.SetAttachment(2, inLevel);   // no third slot
        EXPECT_EQ(instance.GetAttachment(0), inLevel);
        EXPECT_EQ(instance.GetAttachment(1), apart);
        EXPECT_EQ(instance.GetAttachment(2), nullptr);
        // The attachment is still in the level after this call, so its absence further down is the
        // work of the instance's destruction.
        instance.DetachAttachments(&level);
        EXPECT_TRUE(level.Contains(inLevel)) << "the base detaches nothing";
    }
    EXPECT_EQ(gone, 2u) << "both deleted with the instance";
    EXPECT_FALSE(level.Contains(inLevel)) << "and the one in a level left it first";
}

} // namespace kininstance_test
