// The shader registry: its pool, names registered again, shaders that arrive late, switch-shader variants
// and group removal, with real shaders in the shaders set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "material_test_support.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uitarget.h"

using namespace mattest;

namespace {

// Checks UIShaderRegistry, which maps names to shader ids or shader resources, against real
// shaders held in gShaderSet. A test first enters shaders in the set, then registers names under a
// group with a variant, and reads the outcome from Find, Contains, Count and the shader's
// reference count. Reference counts are compared with a baseline read after the shader enters the
// set, so the set's own reference is never mistaken for the registry's. Most tests use the
// fixture's private registry; the last one uses the shared registry, because that is the one a
// UITarget works with.
constexpr u32 kShaderA = 0x1000;    // case 0
constexpr u32 kShaderB = 0x1024;    // case 24
constexpr u32 kSwitchId = 0x5000;

class ShaderRegistryTest : public MaterialTest {
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        registry = std::make_unique<UIShaderRegistry>();
    }
    void TearDown() override
    {
        // The registry goes first, while what the base fixture set up is still standing.
        registry.reset();
        MaterialTest::TearDown();
    }
    // A plain shader entered in the shaders set under `id` with the set's reference.
    static ERShader* AddPlain(u32 id)
    {
        ERShader* shader = ReadShader(ShaderFile(Record(RecordSpec())));
        gShaderSet.AddResource(shader, id);
        return shader;
    }
    // A switch shader of kind 2 (chosen by the game) with cases 0 and 24 standing for shaders A and B.
    static ERShader* AddSwitch()
    {
        ERShader* shader = ReadShader(
            ShaderFile(SwitchPayload(2, 0.0f, {{0, kShaderA}, {24, kShaderB}}), ERShader::kSwitchVariant));
        gShaderSet.AddResource(shader, kSwitchId);
        return shader;
    }

    std::unique_ptr<UIShaderRegistry> registry;
};

TEST_F(ShaderRegistryTest, ThePoolHoldsFourHundredNames)
{
    AddPlain(kShaderA);
    std::vector<std::string> names;
    // The bound is inclusive: 401 names, shape0 to shape400, so the last one is left over once the
    // pool is full.
    for (u32 i = 0; i <= UIShaderRegistry::kNodes; ++i)
        names.push_back("shape" + std::to_string(i));
    // One shader id serves every name, so what runs out is nodes, not shaders.
    for (u32 i = 0; i < UIShaderRegistry::kNodes; ++i)
        ASSERT_EQ(registry->RegisterById(names[i].c_str(), kShaderA, "Full", 0), 1u) << i;
    EXPECT_EQ(UIShaderRegistry::kNodes, 400u);
    EXPECT_EQ(registry->RegisterById(names.back().c_str(), kShaderA, "Full", 0), 0u) << "the pool is empty";
    EXPECT_EQ(registry->Contains(names.back().c_str()), 0u);
    // With no free node even a name already held is refused, and its old entry stays untouched. A
    // caller with a full pool has to unregister something before it can change a name.
    EXPECT_EQ(registry->RegisterById(names[7].c_str(), kShaderA, "Other", 0), 0u) << "not even a name again";
    EXPECT_STREQ(registry->GetGroup(names[7].c_str()), "Full") << "kept";
    EXPECT_EQ(registry->UnregisterGroup("Full"), 400u);
    EXPECT_EQ(registry->Count(), 0u);
    EXPECT_EQ(registry->RegisterById(names.back().c_str(), kShaderA, "Full", 0), 1u) << "the nodes came back";
}

TEST_F(ShaderRegistryTest, ANameRegisteredAgainKeepsOneNodeAndReleasesTheFirstShader)
{
    ERShader* a = AddPlain(kShaderA);
    ERShader* b = AddPlain(kShaderB);
    const u16 aRefs = a->GetRefCount();
    const u16 bRefs = b->GetRefCount();
    ASSERT_EQ(registry->RegisterById("USM_maskAdd", kShaderA, "UIScreenManager", 0), 1u);
    EXPECT_EQ(a->GetRefCount(), aRefs + 1) << "the registry holds a reference";
    EXPECT_EQ(registry->Find("USM_maskAdd"), a);
    ASSERT_EQ(registry->RegisterById("USM_maskAdd", kShaderB, "UIScreenManager", 0), 1u);
    EXPECT_EQ(registry->Count(), 1u);
    // Only the registry's reference is given back; the one the set holds remains, so the count
    // returns to the baseline and not to zero.
    EXPECT_EQ(a->GetRefCount(), aRefs) << "the first shader's reference went back";
    EXPECT_EQ(b->GetRefCount(), bRefs + 1);
    EXPECT_EQ(registry->GetShaderId("USM_maskAdd"), kShaderB);
    EXPECT_EQ(registry->Find("USM_maskAdd"), b);
    EXPECT_EQ(registry->Unregister("USM_maskAdd"), 1u);
    EXPECT_EQ(b->GetRefCount(), bRefs);
    EXPECT_EQ(registry->Unregister("USM_maskAdd"), 0u);
    EXPECT_EQ(registry->Find("USM_maskAdd"), nullptr);
}

TEST_F(ShaderRegistryTest, AShaderTheSetDoesNotHoldIsFoundOnceItArrives)
{
    ASSERT_EQ(registry->RegisterById("late", kShaderA, "Late", 0), 1u) << "kept, waiting";
    EXPECT_EQ(registry->Contains("late"), 1u);
    EXPECT_EQ(registry->Find("late"), nullptr);
    ERShader* a = AddPlain(kShaderA);
    // Read after the shader enters the set but before the next Find. The rise by one therefore
    // belongs to Find: arrival in the set alone does not give the registry its reference.
    const u16 refs = a->GetRefCount();
    EXPECT_EQ(registry->Find("late"), a);
    EXPECT_EQ(a->GetRefCount(), refs + 1) << "the registry takes its reference on arrival";
    EXPECT_EQ(registry->Find("late"), a);
    EXPECT_EQ(a->GetRefCount(), refs + 1) << "once";
    registry->UnregisterGroup("Late");
    EXPECT_EQ(a->GetRefCount(), refs);
}

TEST_F(ShaderRegistryTest, RegisteringAResourceAddsAReferenceAndANullOneIsRefused)
{
    ERShader* a = AddPlain(kShaderA);
    const u16 refs = a->GetRefCount();
    // The refusal leaves no node behind, which the group count of 1 further down confirms.
    EXPECT_EQ(registry->RegisterResource("held", nullptr, "G", 0), 0u);
    ASSERT_EQ(registry->RegisterResource("held", a, "G", 0), 1u);
    EXPECT_EQ(a->GetRefCount(), refs + 1);
    EXPECT_EQ(registry->Find("held"), a);
    EXPECT_EQ(registry->UnregisterGroup("G"), 1u);
    EXPECT_EQ(a->GetRefCount(), refs);
}

TEST_F(ShaderRegistryTest, AVariantShaderAnswersNullUntilItsVariantIsCurrent)
{
    ERShader* a = AddPlain(kShaderA);
    ERShader* shader = AddSwitch();
    ASSERT_TRUE(shader->IsSwitch());
    // The starting case matters: were 24 already current, the null answers below would prove
    // nothing.
    ASSERT_EQ(shader->GetCurrentCase(), 0);
    ASSERT_EQ(registry->RegisterById("CCR2D_face", kSwitchId, "CAK", 24), 1u);
    EXPECT_EQ(registry->Find("CCR2D_face"), nullptr) << "case 24's shader is not there";
    // Find does more than look up: a missing variant leaves the switch shader marked as pending,
    // and later calls answer null until the case's shader is in the set.
    EXPECT_TRUE(shader->GetFlags() & ERShader::kSwitchPending) << "it was asked for";
    EXPECT_EQ(registry->Find("CCR2D_face"), nullptr) << "still on its way";
    AddPlain(kShaderB);
    EXPECT_EQ(registry->Find("CCR2D_face"), shader) << "arrived: the variant is current";
    EXPECT_EQ(shader->GetCurrentCase(), 24);

    // Case 0 is resident: shown at once.
    ASSERT_EQ(registry->RegisterById("CCR2D_back", kSwitchId, "CAK", 0x100), 1u) << "the low byte is the case";
    // Both names share one switch shader, so this Find moves its current case from 24 back to 0.
    // The result of a Find holds only until another name selects a different case.
    EXPECT_EQ(registry->Find("CCR2D_back"), shader);
    EXPECT_EQ(shader->GetCurrentCase(), 0);
    // A case the shader does not have is never shown.
    ASSERT_EQ(registry->RegisterById("CCR2D_none", kSwitchId, "CAK", 5), 1u);
    EXPECT_EQ(registry->Find("CCR2D_none"), nullptr);
    // A plain shader has no variants: shown whatever the variant.
    ASSERT_EQ(registry->RegisterById("plain", kShaderA, "CAK", 24), 1u);
    EXPECT_EQ(registry->Find("plain"), a);
    // Face, back, none and plain: a name whose variant can never be shown still occupies a node
    // and is counted.
    EXPECT_EQ(registry->UnregisterGroup("CAK"), 4u);
}

TEST_F(ShaderRegistryTest, AGroupRemovalTakesExactlyThatGroup)
{
    AddPlain(kShaderA);
    const char* fam = "FAM";
    // A separate copy has a different address, so comparing pointers would find nothing here.
    const std::string famCopy = "FAM";   // groups match by text
    registry->RegisterById("one", kShaderA, fam, 0);
    registry->RegisterById("two", kShaderA, "GlobalShaders", 0);
    registry->RegisterById("three", kShaderA, fam, 0);
    // Begins with the same three letters, so a prefix match would wrongly remove three names
    // instead of two.
    registry->RegisterById("four", kShaderA, "FAMILY", 0);
    EXPECT_EQ(registry->UnregisterGroup(famCopy.c_str()), 2u);
    EXPECT_EQ(registry->Contains("one"), 0u);
    EXPECT_EQ(registry->Contains("three"), 0u);
    EXPECT_EQ(registry->Contains("two"), 1u);
    EXPECT_EQ(registry->Contains("four"), 1u);
    EXPECT_EQ(registry->UnregisterGroup(nullptr), 0u);
    EXPECT_EQ(registry->UnregisterGroup("GlobalShaders"), 1u);
    EXPECT_EQ(registry->UnregisterGroup("FAMILY"), 1u);
}

TEST_F(ShaderRegistryTest, ATargetTakesItsShadersWithIt)
{
    ERShader*         a = AddPlain(kShaderA);
    const u16         refs = a->GetRefCount();
    UIShaderRegistry* shared = UIShaderRegistry::Get();
    // Registered outside the target's group and before the target exists, so it must outlive it.
    shared->RegisterById("KEEP_face", kShaderA, "Other", 0);
    {
        UITarget target("HUD");
        EXPECT_EQ(target.shaderRegistry, shared);
        shared->RegisterById("HUD_face", kShaderA, "HUD", 0);
        shared->RegisterById("HUD_back", kShaderA, "HUD", 0);
        // One reference per name, even for the same shader: KEEP_face, HUD_face and HUD_back make
        // three.
        EXPECT_EQ(a->GetRefCount(), refs + 3);
    }
    EXPECT_EQ(shared->Contains("HUD_face"), 0u);
    EXPECT_EQ(shared->Contains("HUD_back"), 0u);
    EXPECT_EQ(shared->Contains("KEEP_face"), 1u);
    EXPECT_EQ(a->GetRefCount(), refs + 1) << "the target's references went with it";
    // The fixture does not own the shared registry, so the test removes its own remaining name and
    // the reference behind it.
    shared->UnregisterGroup("Other");
    EXPECT_EQ(a->GetRefCount(), refs);
}

} // namespace
