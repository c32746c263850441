// The character body: its pages, loading and releasing parts with private model copies, the morphs of a
// changed slot and of the whole body, freezing, the draw order and the model status.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../engine/model/model_test_support.h"
#include "body/kinbody.h"
#include "data/e_quickdata.h"
#include "description/kindescription.h"
#include "description/kinparts.h"
#include "kinparts_builders.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"
#include "resource_set_drain.h"
#include "scene/e_istaticmodel.h"
#include "stream_test_support.h"

using namespace modeltest;

namespace kinbody_test {

namespace kp = kinpartstest;

// The second byte of an id is reused by AddModel as the draw parameter, 0x11 for the head or 0x16
// for the shoes, and that is how the draw test recognises each part. A new model that takes part
// there needs a second byte of its own.
constexpr u32 kHeadModel = 0x1100, kOtherHead = 0x1101, kShoeModel = 0x1600, kBootModel = 0x1700,
              kLowerModel = 0x1500, kHatModel = 0x1900;
constexpr u32 kHairModels[5] = { 0x2200, 0x2300, 0x2400, 0x2500, 0x2600 };
constexpr u32 kOuterModel = 0x2C00, kOuterCollarModel = 0x2D00, kOuterSleeveModel = 0x2E00, kVestModel = 0x3900;
constexpr u32 kShader = 0x5100;

// A female catalogue: two heads and a third without a model, shoes with a boot top, a lower body of styles 0
// and 1 (the boot top shows over style 1 only) and a hat of style 0.
kp::Gender Female()
{
    kp::Gender g;
    // Index 2 has no model on purpose: choosing it empties the head slot instead of filling it.
    g.arrays[kp::kHead] = { kp::Part().Word(0, kHeadModel), kp::Part().Word(0, kOtherHead), kp::Part() };
    g.arrays[kp::kShoes] = { kp::Part().Word(0, kShoeModel).Word(4, kBootModel).List(12, { 0x77 }) };
    g.arrays[kp::kLower] = { kp::Part().Word(0, kLowerModel).Word(4, kLowerModel).List(20, { 0x78 }).List(28, { 0x78 }) };
    // Hat 0 has a model and hat 1 has none, so a description with hat = 1 is a body without a hat.
    g.arrays[kp::kHat] = { kp::Part().Word(0, kHatModel).List(20, { 0x79 }), kp::Part() };
    g.arrays[kp::kHair] = { kp::Part()
                                .Word(0, kHairModels[0])
                                .Word(4, kHairModels[1])
                                .Word(8, kHairModels[2])
                                .Word(12, kHairModels[3])
                                .Word(16, kHairModels[4])
                                .List(24, { 0x7A }) };
    // Index 0 is the empty choice here and in the vest's array, so the garments appear only when a
    // description asks for index 1.
    g.arrays[kp::kOuter] = { kp::Part(), kp::Part()
                                 .Word(0, kOuterModel)
                                 .Word(4, kOuterModel)
                                 .Word(8, kOuterCollarModel)
                                 .Word(12, kOuterCollarModel)
                                 .Word(16, kOuterSleeveModel)
                                 .Word(20, kOuterSleeveModel)
                                 .List(32, { 0x7B })
                                 .List(40, { 0x7B }) };
    g.arrays[kp::kVest] = { kp::Part(), kp::Part().Word(0, kVestModel).List(16, { 0x7C }) };
    return g;
}

Bytes Group(u32 targets)
{
    // The lattice needs one frame more than it has targets, since frame 0 is the resting shape.
    // Frame f shifts each point by f along x, so the targets differ from the rest and from each
    // other.
    return LatticeRecord(10, 4, 4, 4, targets + 1, [](u32 f, u32 x, u32 y, u32 z) {
        return EVector3{ f32(x) + f32(f), f32(y), f32(z) };
    });
}

// Must equal the alternate shader that the body's texture mapping gives for a female's hair slots.
// An entry with another shader would be moved into the hair's rectangle instead of the scalp's.
constexpr u32 kFemaleScalp = 0x568CA34B;

// Small enough for the weld to treat the two vertices as one seam, yet far above the tolerance of
// 1e-6 used to compare the results.
constexpr f32 kShoeLift = 0.0006f;   // the shoes' vertex sits this far above the others'

// The smallest entry that a part can have: one block of one vertex. The lift raises only y, so a
// weld shows up as a change in that coordinate alone.
Bytes UvEntry(u32 shader, f32 u, f32 v, f32 parameter, f32 lift = 0.0f)
{
    BlockSpec b;
    b.vertices = 1;
    b.positions = { 1.5f, 1.5f + lift, 1.5f, 777.0f };
    b.uvs = { u, v };
    return EntryPayload(kUvs, shader, 1, { BlockRecord(b, kUvs) }, parameter);
}

// The texture coordinates of the first vertex of a part's entry.
std::pair<f32, f32> FirstUv(const KinBody& body, u32 slot, u32 entry)
{
    const ESubModelShader& group = body.GetPart(slot)->GetModel()->GetSubModel(0).GetGroup(entry);
    f32 uv[2];
    // The pair is copied out as raw bytes, so the block's storage need not be read through a float
    // pointer.
    std::memcpy(uv, group.GetBlock(0).uvs, sizeof uv);
    return { uv[0], uv[1] };
}

// Gives each test a catalogue, a set that holds one fresh copy of each of its models, and a
// description that picks a dressed female. Bodies are built from a pointer to that description, so
// a test may change a field and call the body again without rebuilding it, and the description has
// to outlive the body.
class KinBodyTest : public ModelTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the heaps, sets and shaders below build on it;
        // TearDown runs the other way round and calls it last.
        ModelTest::SetUp();
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        ERModel::InstallReader();
        gModelSet.Init("models");
        gQuickDataSet.Init("quickdatas");
        // Both shaders are entered before any model, as each model made by AddModel names them by
        // id.
        AddShader(kShader);
        AddShader(kFemaleScalp);
        // Only the female half of the catalogue is filled. Tests that switch to a male use him for
        // page names and texture mappings, never for loading a part.
        const kp::Gender female = Female();
        ERQuickData* data = new ERQuickData();
        streamtest::ByteStream stream(quicktest::Resource(kp::CatalogueImage(&female, nullptr)));
        data->Read(&stream, 0);
        gQuickDataSet.AddResource(data, KinParts::kQuickDataId);
        description = KinDescription::Create();
        description.isMale = 0;
        description.head = 0;
        description.shoes = 0;
        description.lowerBody = 0;
        // The boot top is shown over lower-body style 1 and not over style 0, so these two fields
        // together make slot 17 loadable.
        description.lowerBodyStyle = 1;
        description.bootTopDisplayed = 1;
        description.hat = 0;
        AddMissingModels();
    }

    // Every model of the catalogue that is not in the set, as the disc would give it.
    static void AddMissingModels()
    {
        // Loading a part removes its model from the set's table. Only the ids that are gone are
        // added again, so this can be called before each new body without entering one twice.
        for (u32 id : { kHeadModel, kOtherHead, kShoeModel, kBootModel, kLowerModel, kHatModel, kOuterModel,
                        kOuterCollarModel, kOuterSleeveModel, kVestModel, kHairModels[0], kHairModels[1],
                        kHairModels[2], kHairModels[3], kHairModels[4] })
            if (gModelSet.GetTable().Find(id) == nullptr)
                AddModel(id);
    }

    void TearDown() override
    {
        // Purging comes first and the tables are emptied of what is left afterwards; only then may
        // the sets shut down.
        gModelSet.PurgeAll();
        gQuickDataSet.PurgeAll();
        gTextureSet.PurgeAll();
        gShaderSet.PurgeAll();
        DestroyTableResources(gModelSet);
        DestroyTableResources(gQuickDataSet);
        DestroyTableResources(gTextureSet);
        // Only the two sets that SetUp initialised are shut down here.
        gModelSet.Shutdown();
        gQuickDataSet.Shutdown();
        ModelTest::TearDown();
    }

    // A model entered in the set under `id`, one group a lattice of three targets, drawn with parameter
    // `id & 0xFF`; the set's reference is the only one.
    // Its one vertex has the texture coordinates (0.25, 0.5); a hair model has a second entry, of the female
    // scalp shader, whose vertex has (1, 1).
    static void AddModel(u32 id, u32 groups = 2)
    {
        // The signature's default of two lattice groups suits the body parts, whose torso and legs
        // are separate groups. The face targets pass 0 because they have no morphs of their own.
        ModelSpec spec;
        spec.bones = { -1 };
        spec.optionBits = 0x02;   // a part whose seams weld
        // The draw parameter is the id's second byte, id >> 8 & 0xFF. The shoes alone get the
        // lift, so their seam does not already agree with the lower body's.
        spec.entries.push_back({ UvEntry(kShader, 0.25f, 0.5f, f32(id >> 8 & 0xFF), id == kShoeModel ? kShoeLift : 0.0f) });
        if (std::find(std::begin(kHairModels), std::end(kHairModels), id) != std::end(kHairModels))
            spec.entries[0].push_back(UvEntry(kFemaleScalp, 1.0f, 1.0f, f32(id >> 8 & 0xFF)));
        for (u32 g = 0; g < groups; ++g)
            spec.lattices.push_back(Group(3));
        ERModel* model = ReadModel(spec);
        // A fatal assertion in a helper leaves only the helper. The test goes on and fails later
        // at the missing model.
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, id);
        // The set took its own reference in AddResource. Dropping this one leaves the model cached
        // and held by nobody else, the state in which a body can take it over.
        model->Release();
    }

    static f32 Weight(const KinBody& body, u32 slot, u32 group, u32 target)
    {
        // An empty slot is reported and answered with -1, a weight that no test expects, so the
        // failure is plain and nothing is read through a null pointer.
        if (body.GetPart(slot) == nullptr || body.GetPart(slot)->GetModel() == nullptr) {
            ADD_FAILURE() << "slot " << slot << " is empty";
            return -1.0f;
        }
        return body.GetPart(slot)->GetModel()->GetMorphGroups()[group].GetChannel(s32(target));
    }

    KinDescription description;
};

TEST_F(KinBodyTest, PagesAreRegisteredUnderTheFirstFreeNamesAtTheDetailsEdge)
{
    // The size is one byte a pixel plus a palette of 256 entries at 4 bytes: 256 x 256 + 1024 =
    // 66560 and 128 x 128 + 1024 = 17408.
    struct Case {
        u32 highDetail, edge, size;
    } const cases[] = { { 1, 256, 66560 }, { 0, 128, 17408 } };
    for (const Case& c : cases) {
        // Without this the names of the first case could still be taken in the second, and its
        // first body would be given the numbered ones.
        gTextureSet.PurgeAll();   // the unused pages of the case before
        description.isMale = 1;
        // Both bodies must be alive together: the second gets the suffix 2 only because the first
        // still holds the plain names.
        KinBody first, second;
        first.BuildFromDescription(&description, c.highDetail);
        first.CreatePages("kit_cat");
        second.BuildFromDescription(&description, c.highDetail);
        second.CreatePages("kit_cat");
        const char* names[4] = { "am_cul_kit_cat", "am_cur_kit_cat", "am_cll_kit_cat", "am_clr_kit_cat" };
        for (u32 p = 0; p < 4; ++p) {
            EXPECT_STREQ(first.GetPageName(p), names[p]);
            ERTexture* page = first.GetPage(p);
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(gTextureSet.GetTable().Find(EResourceNameToId(names[p])), page);
            const ETextureDesc& desc = page->GetPlatformTexture()->GetDesc();
            EXPECT_EQ(desc.width, c.edge);
            EXPECT_EQ(desc.height, c.edge);
            EXPECT_EQ(desc.format, 138);
            EXPECT_EQ(desc.paletteEntries, 256);
            EXPECT_EQ(page->GetSize(), c.size);
            EXPECT_EQ(std::string(second.GetPageName(p)), std::string(names[p]) + "2");
        }
    }
}

TEST_F(KinBodyTest, WithEveryNumberTakenOnePurgeRunsAndThePageStaysAbsent)
{
    // The test keeps its own reference to each texture, so a purge cannot free any of these names
    // while the body looks for one.
    description.isMale = 1;
    // Held names: the plain one and 2..99 of page 1 ("am_cur_...").
    std::vector<ERTexture*> held;
    // Number 1 stands for the name without a suffix, so the loop takes 99 names: the plain one and
    // 98 numbered.
    for (u32 n = 1; n <= 99; ++n) {
        const std::string name = n == 1 ? "am_cur_kit_cat" : "am_cur_kit_cat" + std::to_string(n);
        ERTexture* t = new ERTexture();
        gTextureSet.AddResource(t, EResourceNameToId(name.c_str()));
        held.push_back(t);
    }
    KinBody body;
    body.BuildFromDescription(&description, 0);
    body.CreatePages("kit_cat");
    EXPECT_NE(body.GetPage(0), nullptr);
    // The names of pages 2 and 3 are free. They stay absent because creation stops at the first
    // page that finds no name, so code that uses a page has to accept a null one.
    for (u32 p = 1; p < 4; ++p)
        EXPECT_EQ(body.GetPage(p), nullptr) << "page " << p << " and the later ones stay absent";
    body.Reset();
    for (ERTexture* t : held)
        t->Release();
}

// LoadPart answers 1 when the slot changed and 0 when it already shows what the description asks
// for. The model it loads is taken out of the shared table, so morphing or remapping one body's
// part cannot alter another's.
TEST_F(KinBodyTest, LoadingAPartTakesAPrivateCopyOfItsModel)
{
    KinBody first, second;
    first.BuildFromDescription(&description, 1);
    second.BuildFromDescription(&description, 1);
    EXPECT_EQ(first.LoadPart(1, 0, 0), 1u);
    EXPECT_EQ(first.LoadPart(1, 0, 0), 0u) << "the same id again";
    EXPECT_EQ(first.GetPartFlags(1), KinBody::kLoaded | KinBody::kBound);
    EXPECT_EQ(gModelSet.GetTable().Find(kHeadModel), nullptr) << "the copy left the set's table";
    // The first body took the only copy, so the second needs a new one under the same id.
    AddModel(kHeadModel);   // what the disc would give the next request
    EXPECT_EQ(second.LoadPart(1, 0, 0), 1u);
    ASSERT_NE(first.GetPart(1)->GetModel(), nullptr);
    ASSERT_NE(second.GetPart(1)->GetModel(), nullptr);
    EXPECT_NE(first.GetPart(1)->GetModel(), second.GetPart(1)->GetModel());
    EXPECT_EQ(first.GetPart(1)->GetModelId(), kHeadModel);
    EXPECT_STREQ(first.GetPartModelStatus(1), "N/A");

    // Choosing a head without a model counts as a change once, because the old part is released
    // and its flags are cleared. The second call finds the slot empty already and answers 0.
    description.head = 2;   // a head without a model
    EXPECT_EQ(first.LoadPart(1, 0, 0), 1u);
    EXPECT_EQ(first.GetPart(1), nullptr);
    EXPECT_EQ(first.GetPartFlags(1), 0u);
    EXPECT_STREQ(first.GetPartModelStatus(1), "no model");
    EXPECT_EQ(first.LoadPart(1, 0, 0), 0u) << "nothing to empty";
}

// A morph value is neutral at 1.0, and a lower one drives a target by its distance from there:
// 0.25 gives 1 - 0.25 = 0.75. Torso and legs sit in different groups depending on the part: group
// 1 of the lower body is its legs, but group 0 of the boot top is.
TEST_F(KinBodyTest, AChangedSlotsMorphsReachOnlyItsListedParts)
{
    KinBody body;
    body.BuildFromDescription(&description, 1);
    for (u32 slot : { 15u, 16u, 17u, 1u })
        body.LoadPart(slot, 0, 0);
    // Changed after the parts are loaded, so the weights checked below come from the apply calls.
    description.morphLegs = 0.25f;
    description.morphTorso = 0.25f;
    // The shoes go first while the weights are still 0. After slot 17 has been applied, a wrong
    // write by slot 16 could not be seen.
    body.ApplyPartMorphs(16);
    EXPECT_FLOAT_EQ(Weight(body, 17, 0, 1), 0.0f) << "shoes change nothing";
    body.ApplyPartMorphs(17);
    EXPECT_FLOAT_EQ(Weight(body, 15, 1, 1), 0.75f) << "legs of the lower body";
    EXPECT_FLOAT_EQ(Weight(body, 17, 0, 1), 0.75f) << "legs of the boot top";
    EXPECT_FLOAT_EQ(Weight(body, 15, 0, 1), 0.0f) << "no torso";
    EXPECT_FLOAT_EQ(Weight(body, 1, 1, 1), 0.0f) << "the head is not listed";

    // The full pass reaches the head, which the change of slot 17 did not, but still passes over
    // the shoes.
    body.ApplyAllMorphs();
    EXPECT_FLOAT_EQ(Weight(body, 15, 0, 1), 0.75f) << "torso of the lower body";
    EXPECT_FLOAT_EQ(Weight(body, 1, 1, 1), 0.75f) << "torso of the head";
    EXPECT_FLOAT_EQ(Weight(body, 16, 0, 1), 0.0f) << "shoes are left out";
}

// Finishing with 1 commits the weights, lets go of the morph targets and marks the part as frozen.
// The mark belongs to the loaded part and not to the slot, so a different head starts unfrozen and
// can be morphed again.
TEST_F(KinBodyTest, FinishingWithBakeFreezesThePartsAndAReloadGivesANewPart)
{
    KinBody body;
    body.BuildFromDescription(&description, 1);
    body.LoadPart(1, 0, 0);
    body.LoadPart(16, 0, 0);
    body.FinishMorphs(1);
    for (u32 slot : { 1u, 16u }) {
        EXPECT_EQ(body.GetPartFlags(slot), KinBody::kLoaded | KinBody::kBound | KinBody::kFrozen) << slot;
        for (u32 i = 0; i < ERModel::kMorphSlots; ++i)
            EXPECT_EQ(body.GetPart(slot)->GetModel()->GetMorphTarget(i), nullptr) << "targets cleared";
        EXPECT_FALSE(body.GetPart(slot)->GetModel()->AreWeightsDirty()) << "the morphs were committed";
    }
    description.head = 1;
    EXPECT_EQ(body.LoadPart(1, 0, 0), 1u);
    ASSERT_NE(body.GetPart(1), nullptr);
    EXPECT_EQ(body.GetPart(1)->GetModelId(), kOtherHead);
    EXPECT_EQ(body.GetPartFlags(1), KinBody::kLoaded | KinBody::kBound) << "a new part, not frozen";
}

TEST_F(KinBodyTest, PartsAreDrawnInTheDrawOrderSkippingEmptySlots)
{
    KinBody body;
    body.BuildFromDescription(&description, 1);
    // Loaded in an order that differs from the expected one, so the result cannot simply be the
    // order of loading.
    for (u32 slot : { 19u, 17u, 15u, 16u, 1u })
        body.LoadPart(slot, 0, 0);
    EMatrix4 bones[2];
    body.DrawParts(&device, bones, 2, 1);
    // Draw parameters are the models' id bytes: head 0x11, shoes 0x16, boot top 0x17, lower body 0x15, hat 0x19.
    EXPECT_EQ(Drawn(), (std::vector<int>{ 0x11 - 1, 0x16 - 1, 0x17 - 1, 0x15 - 1, 0x19 - 1 }));
    const auto& calls = device.GetCalls();
    // A float option is set while a part is drawn, so the first one marks where drawing begins.
    // The palette has to be recorded before it.
    const auto palette = std::find_if(calls.begin(), calls.end(),
                                      [](const RecordedCall& c) { return c.op == RecordedCall::kSetMatrixPalette; });
    const auto firstDraw = std::find_if(calls.begin(), calls.end(),
                                        [](const RecordedCall& c) { return c.op == RecordedCall::kSetFloatOption; });
    // Guards the last check, which reads through this iterator.
    ASSERT_NE(palette, calls.end());
    EXPECT_LT(palette - calls.begin(), firstDraw - calls.begin()) << "the skinning matrices come first";
    // The device is handed the caller's own matrix array, so the matrices must stay alive while
    // the parts are drawn.
    EXPECT_EQ(palette->object, static_cast<const void*>(bones));
}

// At most twelve targets are used. A list of 14 is a special case: entries 9 and 10 are left out,
// so places 9 to 11 take entries 11 to 13. A list of 20 simply gives its first twelve.
TEST(KinBodyFace, TwelveTargetsAreTakenFromTheHeadsList)
{
    std::vector<u32> list(20);
    for (u32 i = 0; i < 20; ++i)
        list[i] = 100 + i;
    struct Case {
        u32              count;
        u32              used;
        std::vector<u32> targets;
    } const cases[] = {
        { 14, 12, { 100, 101, 102, 103, 104, 105, 106, 107, 108, 111, 112, 113 } },
        { 5, 5, { 100, 101, 102, 103, 104, 0, 0, 0, 0, 0, 0, 0 } },
        { 20, 12, { 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111 } },
        { 0, 0, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        // The array is left uninitialised on purpose, so the zeros in the short and empty cases
        // prove that the unused places are written too.
        u32 out[12];
        EXPECT_EQ(KinBody::SelectFaceTargets(list.data(), c.count, out), c.used) << c.count;
        EXPECT_EQ(std::vector<u32>(out, out + 12), c.targets) << c.count;
    }
}

TEST_F(KinBodyTest, FaceValuesAttachTheirTargetsAtTheirIndexes)
{
    std::vector<u32> list;
    for (u32 i = 0; i < 14; ++i) {
        // Fourteen ids from 0x4000 to 0x4D00, the list length at which entries 9 and 10 are
        // skipped. That is why place 10 of the head holds list entry 12.
        list.push_back(0x4000 + (i << 8));
        AddModel(list.back(), 0);
    }
    // Set before the head is loaded, and read by the body when the face morphs are applied.
    description.morphEyes = 0.5f;
    description.morphChin = 2.0f;
    description.morphNose = 1.0f;
    description.morphLips = 1.0f;
    KinBody body;
    body.BuildFromDescription(&description, 1);
    body.LoadPart(1, 0, 0);
    body.ApplyFaceMorphs(list.data(), u32(list.size()));
    const ERModel* head = body.GetPart(1)->GetModel();
    // Checked first because the remaining expectations mean little if no target was attached at
    // all.
    ASSERT_NE(head->GetMorphTarget(0), nullptr);
    EXPECT_FLOAT_EQ(head->GetMorphWeight(0), 0.5f) << "eyes 0.5: target 0 at half";
    EXPECT_EQ(head->GetMorphTarget(10), gModelSet.GetTable().Find(list[12])) << "chin 2.0: its second target, list entry 12";
    EXPECT_FLOAT_EQ(head->GetMorphWeight(10), 1.0f);
    EXPECT_EQ(head->GetMorphTarget(11), nullptr) << "a weight of exactly 0 is not attached";
    for (u32 i : { 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u })
        EXPECT_EQ(head->GetMorphTarget(i), nullptr) << "index " << i << ": value 1.0 or not chosen";
}

TEST_F(KinBodyTest, TextureCoordinatesMapIntoTheSlotsRectangleAndPage)
{
    KinBody body;
    body.BuildFromDescription(&description, 1);
    // A slot's rectangle acts as an offset and a scale on the page. The shoes use the right half
    // of the width and the upper half of the height: u = 0.5 + 0.25 x 0.5 = 0.625 and v = 0.5 x
    // 0.5 = 0.25. The lower body fills its page, so its coordinates come back unchanged.
    struct Case {
        u32 slot;
        f32 u, v, mappedU, mappedV;
        u32 page;
    } const cases[] = {
        { 16, 0.25f, 0.5f, 0.625f, 0.25f, 0 }, { 19, 1.0f, 1.0f, 0.5f, 1.0f, 2 }, { 15, 0.3f, 0.7f, 0.3f, 0.7f, 3 },
        { 12, 0.0f, 0.0f, 0.0f, 0.0f, 1 },     { 21, 1.0f, 1.0f, 0.25f, 0.25f, 2 },
    };
    for (const Case& c : cases) {
        const KinTextureMapping mapping = body.GetTextureMapping(c.slot);
        // Starting values outside the range 0 to 1, so an output that was not written would show.
        f32 u = -1, v = -1;
        mapping.Map(c.u, c.v, u, v);
        EXPECT_FLOAT_EQ(u, c.mappedU) << c.slot;
        EXPECT_FLOAT_EQ(v, c.mappedV) << c.slot;
        EXPECT_EQ(mapping.page, c.page) << c.slot;
    }
    // Some parts have entries that belong in a different rectangle, chosen by shader id, and that
    // id depends on the sex as well as the slot. A slot without such entries answers shader 0 with
    // offset 0 and scale 1.
    struct Alternate {
        u32 isMale, slot, shader, page;
        f32 offsetU, scaleU;
    } const alternates[] = {
        { 1, 2, 0x75AD240F, 0, 0.0f, 0.5f }, { 0, 5, 0x568CA34B, 0, 0.0f, 0.5f }, { 0, 19, 0x4CC81175, 2, 0.5f, 0.5f },
        { 1, 18, 0xB428EA82, 2, 0.5f, 0.5f }, { 1, 7, 0, 0, 0.0f, 1.0f },
    };
    for (const Alternate& a : alternates) {
        // Changed without rebuilding the body, which reads the sex through its pointer to the
        // description on each call.
        description.isMale = a.isMale;
        const KinTextureMapping mapping = body.GetTextureMapping(a.slot);
        EXPECT_EQ(mapping.alternateShader, a.shader) << a.slot;
        EXPECT_EQ(mapping.alternatePage, a.page) << a.slot;
        EXPECT_FLOAT_EQ(mapping.alternateOffset[0], a.offsetU) << a.slot;
        EXPECT_FLOAT_EQ(mapping.alternateScale[0], a.scaleU) << a.slot;
    }
}

// Each part's shader is cloned before the page is put into it. Setting the page on the shared
// shader would show one body's page on every part that uses that shader.
TEST_F(KinBodyTest, ALoadedPartShowsItsPageThroughShaderClones)
{
    KinBody body;
    body.BuildFromDescription(&description, 1);   // the catalogue's ids as the set holds them
    // The pages have to exist before the parts are loaded, because loading is what binds them.
    body.CreatePages("bind");
    body.LoadPart(16, 0, 0);   // shoes: page 0
    body.LoadPart(15, 0, 0);   // lower body: page 3
    ASSERT_NE(body.GetPage(0), nullptr);
    // Two parts on different pages, so binding everything to the first page would not pass.
    for (const auto& [slot, page] : { std::pair<u32, u32>{ 16, 0 }, { 15, 3 } }) {
        const EIStaticModel* part = body.GetPart(slot);
        ASSERT_GT(part->GetGroupCount(), 0);
        ASSERT_NE(part->GetGroup(0).shader, nullptr);
        EXPECT_EQ(part->GetGroup(0).shader->GetStageTexture(0), body.GetPage(page)) << slot;
        EXPECT_NE(part->GetGroup(0).shader->GetId(), kShader) << "a clone, not the shared shader";
        EXPECT_EQ(body.GetPartFlags(slot) & KinBody::kBound, KinBody::kBound);
    }
}

// The rectangles are given for a page of 128 units, so they hold at both page sizes. The second
// body has no pages and its shoes are still remapped, which shows that the coordinates move on
// loading and do not wait for a texture.
TEST_F(KinBodyTest, ALoadedPartsCoordinatesMoveIntoItsRectanglesOnceInItsOwnCopy)
{
    KinBody first, second;
    first.BuildFromDescription(&description, 1);
    second.BuildFromDescription(&description, 1);
    first.CreatePages("remap");
    first.LoadPart(16, 0, 0);   // shoes: (64, 0)-(128, 64) of page 0
    first.LoadPart(3, 0, 0);    // hair under the hat: (64, 0)-(128, 64) of page 2, its scalp (0, 0)-(64, 64) of page 0
    // Without new copies the second body would find no shoes in the set, as the first has taken
    // them.
    AddMissingModels();         // the disc's fresh copies for the second body
    second.LoadPart(16, 0, 0);
    ASSERT_NE(first.GetPart(16), nullptr);
    ASSERT_NE(second.GetPart(16), nullptr);
    ASSERT_NE(first.GetPart(3), nullptr);
    EXPECT_NE(first.GetPart(16)->GetModel(), second.GetPart(16)->GetModel());
    // Exact comparison is sound because these values are binary fractions that a float holds
    // without rounding.
    for (const KinBody* body : { &first, &second })
        EXPECT_EQ(FirstUv(*body, 16, 0), (std::pair<f32, f32>{ 0.625f, 0.25f })) << "each copy remapped once";
    EXPECT_EQ(FirstUv(first, 3, 0), (std::pair<f32, f32>{ 0.625f, 0.25f }));
    // The scalp's corner (1, 1) lands on the far corner of the head's rectangle, 64 / 128 = 0.5
    // both ways, and not in the hair's rectangle on page 2.
    EXPECT_EQ(FirstUv(first, 3, 1), (std::pair<f32, f32>{ 0.5f, 0.5f })) << "the scalp takes the head's rectangle";

    // Mapping is not repeatable: a second pass would turn u = 0.625 into 0.5 + 0.625 x 0.5 =
    // 0.8125. Binding again therefore has to leave the coordinates alone.
    first.BindPartTextures(16);   // bound already: nothing moves again
    EXPECT_EQ(FirstUv(first, 16, 0), (std::pair<f32, f32>{ 0.625f, 0.25f }));
}

f32 FirstY(const KinBody& body, u32 slot)
{
    // Zeroed so that a failed read gives a height of 0, which no case expects.
    EVector3 p{};
    EXPECT_TRUE(body.GetPart(slot)->GetModel()->GetSubModel(0).GetGroup(0).GetPosition(0, 0, p));
    return p.y;
}

// Two matching seam vertices meet halfway: (1.5 + 1.5006) / 2 = 1.5003. The weld runs when the
// second part arrives and moves both, so the order of loading makes no difference. If the
// neighbour is frozen, neither side moves and the gap stays.
TEST_F(KinBodyTest, ALoadedPartWeldsItsSeamsWithItsLoadedUnfrozenNeighbours)
{
    struct Case {
        const char* what;
        u32         first, second;
        bool        freezeFirst;
        f32         lowerY, shoesY;
    } const cases[] = {
        { "shoes after the lower body", 15, 16, false, 1.5003f, 1.5003f },
        { "the lower body after the shoes", 16, 15, false, 1.5003f, 1.5003f },
        { "a frozen neighbour keeps its shape", 15, 16, true, 1.5f, 1.5f + kShoeLift },
    };
    for (const Case& c : cases) {
        AddMissingModels();
        KinBody body;
        body.BuildFromDescription(&description, 1);
        body.LoadPart(c.first, 0, 0);
        if (c.freezeFirst)
            body.FreezeMorphs();
        body.LoadPart(c.second, 0, 0);
        ASSERT_NE(body.GetPart(15), nullptr) << c.what;
        ASSERT_NE(body.GetPart(16), nullptr) << c.what;
        EXPECT_NEAR(FirstY(body, 15), c.lowerY, 1e-6f) << c.what;
        EXPECT_NEAR(FirstY(body, 16), c.shoesY, 1e-6f) << c.what;
    }
}

// A skin's data set that notes when a get takes it off the cache and when its last reference goes.
class SkinDataset : public EResource {
public:
    // The event list is borrowed and is still written to by the destructor, so it must outlive the
    // data set.
    explicit SkinDataset(std::vector<std::string>* events) : mEvents(events) {}
    ~SkinDataset() override { mEvents->push_back("gone"); }
    bool TryAcquireDependencies() override
    {
        mEvents->push_back("taken");
        return true;
    }
    // Notes the same word as the other way of taking it, so the test does not depend on which one
    // the resource set uses.
    void AcquireDependencies() override { mEvents->push_back("taken"); }
    void ReleaseDependencies() override { mEvents->push_back("let go"); }

private:
    std::vector<std::string>* mEvents;
};

TEST_F(KinBodyTest, PaintingThePagesHoldsTheSkinsDataSetOfTheBodysDetail)
{
    // This set is used by this test alone, so it is set up and shut down here and not in the
    // fixture.
    gDatasetSet.Init("datasets");
    // Used only to work out the ids. SetGameAssets switches which of the two data sets
    // GetSkinTextureId names, so both can be entered under the ids the body will ask for.
    KinParts names(nullptr);
    names.Load(0);
    // Low detail asks for the game data set and high detail for the plain one. With baked pages
    // neither is touched, as there is nothing to paint.
    struct Case {
        u32  highDetail, bakedPages;
        bool game;                  // the "_GAME" data set is taken, else the plain one
        bool taken;
    } const cases[] = { { 0, 0, true, true }, { 1, 0, false, true }, { 0, 1, true, false } };
    for (const Case& c : cases) {
        std::vector<std::string> plainEvents, gameEvents;
        names.SetGameAssets(0);
        auto* plain = new SkinDataset(&plainEvents);
        gDatasetSet.AddResource(plain, names.GetSkinTextureId(description.skinColor, description.bodyType));
        names.SetGameAssets(1);
        auto* game = new SkinDataset(&gameEvents);
        gDatasetSet.AddResource(game, names.GetSkinTextureId(description.skinColor, description.bodyType));
        plain->Release();   // cached, held by nobody
        game->Release();
        // Entering and releasing the data sets leaves events of its own. Clearing after the
        // releases keeps only what the body causes.
        plainEvents.clear();
        gameEvents.clear();

        description.bakedPages = c.bakedPages;
        KinBody body;
        body.BuildFromDescription(&description, c.highDetail);
        body.CreatePages("skin");
        body.SetSkinTexture();
        // Both events are there as soon as SetSkinTexture returns, so the reference is not kept
        // until Reset. The missing "gone" shows that the data set itself is still cached.
        const std::vector<std::string> held = { "taken", "let go" };
        EXPECT_EQ(c.game ? gameEvents : plainEvents, c.taken ? held : std::vector<std::string>{})
            << "detail " << c.highDetail << ", baked " << c.bakedPages;
        EXPECT_EQ(c.game ? plainEvents : gameEvents, std::vector<std::string>{}) << "the other detail's is not asked";
        body.Reset();
        // Frees the ids for the next case, and does so while the event lists are still alive,
        // because the destructors write to them.
        gDatasetSet.PurgeAll();
    }
    description.bakedPages = 0;
    DestroyTableResources(gDatasetSet);
    gDatasetSet.Shutdown();
}

// The slots that show a model after a full build.
std::vector<u32> Shown(const KinBody& body)
{
    std::vector<u32> shown;
    for (u32 slot = 0; slot < kKinSlots; ++slot)
        if (body.GetPart(slot) && body.GetPart(slot)->GetModel())
            shown.push_back(slot);
    return shown;
}

// Rows differ in one rule each. Outer torso and vest compete, and only slot 25 remains. A hat
// moves the hair from slot 2 to slot 3, and hair style 2 moves it to slot 5. Lower-body style 0
// loses slot 17, the boot top.
TEST_F(KinBodyTest, AFullBuildFollowsTheGroupRules)
{
    struct Case {
        const char*      what;
        s8               hat, outer, vest;
        s32              hairStyle, lowerStyle;
        std::vector<u32> shown;
    } const cases[] = {
        { "outer torso and vest: the vest wins", 1, 1, 1, 0, 1, { 1, 2, 15, 16, 17, 25 } },
        { "a hat: only the hair bottom", 0, 0, 0, 0, 1, { 1, 3, 15, 16, 17, 19 } },
        { "hair style 2 without a hat", 1, 0, 0, 2, 1, { 1, 5, 15, 16, 17 } },
        { "lower-body style 0 drops the boot top", 1, 0, 0, 0, 0, { 1, 2, 15, 16 } },
    };
    for (const Case& c : cases) {
        AddMissingModels();   // the bodies of the case before took their copies out of the set
        // A fresh copy for each case, so no choice carries over. It is declared before the body,
        // which keeps a pointer to it and must be destroyed first.
        KinDescription d = description;
        d.hat = c.hat;
        d.outerLayerTorso = c.outer;
        d.outerLayerTorsoStyle = 1;
        d.outerLayerCollarStyle = 0;
        d.outerLayerSleeveStyle = 3;
        d.vestScarf = c.vest;
        d.hairStyle = c.hairStyle;
        // Off in every case, so slot 3 in the hat case comes from the build's own rule and not
        // from the description.
        d.m_bHairBottomDisplayed = 0;
        d.lowerBodyStyle = c.lowerStyle;
        d.bootTopDisplayed = c.lowerStyle != 0;
        KinBody body;
        body.BuildFromDescription(&d, 1);
        body.ApplyAllPartSettings();
        EXPECT_EQ(Shown(body), c.shown) << c.what;
    }
}

}   // namespace kinbody_test
