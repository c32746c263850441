#include <gtest/gtest.h>

#include "characters/kininstance.h"
#include "io/e_classregistry.h"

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
    EXPECT_NE(static_cast<void*>(flags), static_cast<void*>(&told)) << "a second base, apart from the instance";
    EXPECT_EQ(flags->GetInstance(), &told) << "the interface answers the full instance";
    EXPECT_EQ(static_cast<EInstance*>(flags->GetInstance()), static_cast<EInstance*>(&told));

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

} // namespace kininstance_test
