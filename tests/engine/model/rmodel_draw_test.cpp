// Model resources: geometry queries, the order in which sub-models are drawn, the group draws without
// lighting, flagged shaders and attachment matrices.
#include <cmath>

#include "model_test_support.h"

using namespace modeltest;

namespace rmodel_draw_test {

using DeviceOp = RecordedCall::Op;

// Keeps only the kind of each recorded call, in order, so that a whole sequence can be compared at
// once and the arguments looked at separately.
std::vector<DeviceOp> Ops(const RecordingRenderDevice& device)
{
    std::vector<DeviceOp> ops;
    for (const RecordedCall& c : device.GetCalls())
        ops.push_back(c.op);
    return ops;
}

EMatrix4 Translation(f32 x, f32 y, f32 z)
{
    EMatrix4 m;
    EMatrix4::SetTranslation(m, EVector3{ x, y, z });
    return m;
}

// Compares the first three columns only; the fourth is left to the caller. Row 3 holds the
// translation, as the tests that write `At(3, 0)` show.
void ExpectRow(const EMatrix4& m, int r, f32 x, f32 y, f32 z)
{
    EXPECT_NEAR(m.At(r, 0), x, 1e-5f) << "row " << r;
    EXPECT_NEAR(m.At(r, 1), y, 1e-5f) << "row " << r;
    EXPECT_NEAR(m.At(r, 2), z, 1e-5f) << "row " << r;
}

using ModelDrawTest = ModelTest;

// ---- Geometry -------------------------------------------------------------------------------------------

TEST_F(ModelDrawTest, TheScaleMatrixIsTheIdentityForScaleZeroAndIsMadeOnce)
{
    ModelSpec spec;
    spec.scale = 0.0f;
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    const EMatrix4& first = model->GetScaleMatrix();
    EXPECT_EQ(std::memcmp(first.m, identity.m, sizeof identity.m), 0);

    spec.scale = 2.0f;
    ByteStream stream(ModelFile(Payload(spec)));
    // The same model object is read again after its matrix was already made for scale 0. The new
    // scale must show in the next query, so a read has to drop the matrix kept from before.
    ASSERT_TRUE(model->ReadModel(stream));
    const EMatrix4& scaled = model->GetScaleMatrix();
    ExpectRow(scaled, 0, 2, 0, 0);
    ExpectRow(scaled, 1, 0, 2, 0);
    ExpectRow(scaled, 2, 0, 0, 2);
    ExpectRow(scaled, 3, 0, 0, 0);
    EXPECT_EQ(scaled.At(3, 3), 1.0f);
    // The same address both times: the caller gets a reference to a matrix the model keeps, not a
    // new one for each call.
    EXPECT_EQ(&model->GetScaleMatrix(), &scaled);
    model->Destroy();
}

TEST_F(ModelDrawTest, SphereAndBoxFollowTheMatrix)
{
    ERModel* model = ReadModel(ModelSpec{});     // sphere (1, 2, 3; 4), box (-1, -2, -3)..(1, 2, 3)
    ASSERT_NE(model, nullptr);
    EMatrix4 m;
    EMatrix4::SetScale(m, EVector3{ 2.0f, 2.0f, 2.0f });
    // Row 3 is the translation, so only x is moved. The centre becomes (1 * 2 + 10, 2 * 2, 3 * 2)
    // = (12, 4, 6) and the radius, which the translation does not touch, 4 * 2 = 8.
    m.At(3, 0) = 10.0f;
    EBoundSphere s;
    model->GetBoundingSphere(m, s);
    EXPECT_EQ(s.centre.x, 12.0f);
    EXPECT_EQ(s.centre.y, 4.0f);
    EXPECT_EQ(s.centre.z, 6.0f);
    EXPECT_EQ(s.radius, 8.0f);

    EBoundBox box;
    model->GetBounds(m, box);
    // Elements 0 to 2 are the minimum and 3 to 5 the maximum, so i % 3 == 0 picks the two x
    // values, which become -1 * 2 + 10 = 8 and 1 * 2 + 10 = 12.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box.v[i], model->GetBox().v[i] * 2.0f + (i % 3 == 0 ? 10.0f : 0.0f)) << i;
    model->Destroy();
}

TEST_F(ModelDrawTest, TheFootprintTakesVerticesBelowTheHeightLimitInBothPositionForms)
{
    ModelSpec spec;
    spec.bones = { -1, -1 };
    // The compressed vertex is in units of 1/4096 and stands for (4, -1, 0). Of the two float
    // vertices the one at z 0.5 counts, while (9, 9, 5) is too high and must not widen the box.
    spec.entries = { { Entry(0, { -2.0f, 3.0f, 0.5f, 9.0f, 9.0f, 5.0f }) }, { Shorts({ 4 * 4096, -4096, 0 }) } };
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetGroupCount(), 2u);

    EBoundBox box{ { 0.0f, 0.0f, 77.0f, 0.0f, 0.0f, 1.0f } };
    model->GetFootprint(box);
    // The x range comes from -2 and 4, the y range from -1 and 3, so each form supplies one end of
    // both. The z values, 77 and 1, come back as they were given.
    const f32 want[6] = { -2.0f, -1.0f, 77.0f, 4.0f, 3.0f, 1.0f };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box.v[i], want[i]) << i;
    model->Destroy();
}

// ---- Drawing order --------------------------------------------------------------------------------------

TEST_F(ModelDrawTest, SortedDrawingPutsUnattachedSubModelsFirstThenTheNearestBone)
{
    // Each number is the bone of the sub-model at that place: sub-model 2 hangs on no bone,
    // sub-model 4 on the hidden bone 3, and sub-model 5 on bone 9, which the palette of four does
    // not have.
    ModelSpec spec = WithEntries({ 0, 1, -1, 2, 3, 9 });
    spec.sort = 1;
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);

    // Looking down -z from z = 10: bones at distances 5, -1 and 3 in front of the plane through the eye's
    // origin; bone 3 is hidden and bone 9 lies past the palette.
    const EMatrix4 bones[4] = { Translation(0, 0, -5), Translation(0, 0, 1), Translation(0, 0, -3),
                                Translation(0, 0, -4) };
    EModelBoneState states[4] = {};
    states[3].flags = EModelBoneState::kHidden;
    EViewCamera camera;
    // The camera looks along -z, so a bone's depth grows as its z falls. Measured from the eye at
    // z 10, bones 0, 1 and 2 lie 15, 9 and 13 away, the same order as the distances above.
    camera.SetLookAt(EVector3{ 0.0f, 0.0f, 10.0f }, EVector3{ 0.0f, 0.0f, 8.0f }, EVector3{ 0.0f, 1.0f, 0.0f });
    ECamera::SetCurrent(&camera);
    const int context = 0;

    model->DrawSorted(&device, bones, states, 4, &context);
    // Sub-model 2 comes first for want of a bone, followed by 1, 3 and 0 at rising depth.
    // Sub-models 4 and 5 are missing, so hiding and the palette limit apply in sorted drawing too.
    EXPECT_EQ(Drawn(), (std::vector<int>{ 2, 1, 3, 0 }));
    ASSERT_FALSE(device.GetCalls().empty());
    EXPECT_EQ(device.GetCalls()[0].op, DeviceOp::kSetMatrices);
    EXPECT_EQ(device.GetCalls()[0].value, 4u);

    // Without a camera, or with a plain 2D camera that has no eye: in order, the hidden bone and the one past
    // the palette left out.
    ECamera flat;
    // The cast gives both elements of the list one type; a bare `nullptr` beside `&flat` would not
    // compile here.
    for (ECamera* current : { static_cast<ECamera*>(nullptr), &flat }) {
        device.ClearCalls();
        ECamera::SetCurrent(current);
        model->DrawSorted(&device, bones, states, 4, &context);
        EXPECT_EQ(Drawn(), (std::vector<int>{ 0, 1, 2, 3 }));
    }

    // Nothing at all without bones or without a context.
    device.ClearCalls();
    // Neither call may even load matrices, since the device must have recorded nothing after both.
    model->DrawSorted(&device, nullptr, states, 4, &context);
    model->DrawSorted(&device, bones, states, 4, nullptr);
    EXPECT_TRUE(device.GetCalls().empty());
    model->Destroy();
}

TEST_F(ModelDrawTest, EqualDepthsDrawInRecordOrderAndSkinnedModelsLoadTheirPalette)
{
    ModelSpec spec = WithEntries({ 1, 0, 1 });
    spec.sort = 1;
    spec.skinned = 1;
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    // Both bones have the same z and differ only in x, so depth cannot decide the order; ties must
    // keep the record order, whichever bone a sub-model hangs on.
    const EMatrix4 bones[2] = { Translation(0, 0, -2), Translation(7, 0, -2) };
    EViewCamera camera;
    ECamera::SetCurrent(&camera);
    const int context = 0;
    // Null bone states are accepted, and then no bone counts as hidden.
    model->DrawSorted(&device, bones, nullptr, 2, &context);
    EXPECT_EQ(Drawn(), (std::vector<int>{ 0, 1, 2 }));
    EXPECT_EQ(device.GetCalls()[0].op, DeviceOp::kSetMatrixPalette);
    // The device is handed the caller's own array, so the bones have to stay alive for the length
    // of the draw.
    EXPECT_EQ(device.GetCalls()[0].object, bones);
    EXPECT_EQ(device.GetCalls()[0].value, 2u) << "the skinned palette holds every bone";
    model->Destroy();
}

// ---- Group draws ----------------------------------------------------------------------------------------

TEST_F(ModelDrawTest, UnlitAndOutlineDrawsBracketTheGroupsWhosePassHasBitZeroClear)
{
    ModelSpec spec;
    spec.bones = { -1 };
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    ERShader* drawn = AddShader(4, 0);
    ERShader* skipped = AddShader(5, 1);
    // Three entries, of which one qualifies: shader 4 has bit zero clear, shader 5 has it set, and
    // the last has no shader at all.
    AddEntry(model->GetSubModel(0), Entry(4, { 0, 0, 0 }, {}, false, 0.5f));
    AddEntry(model->GetSubModel(0), Entry(5, { 0, 0, 0 }));
    AddEntry(model->GetSubModel(0), Entry(0, { 0, 0, 0 }));    // no shader
    // Entries carry only a shader id until this call turns it into a pointer, so it has to come
    // after the shaders and the entries are added and before the draw.
    model->AcquireDependencies();
    (void)drawn;
    (void)skipped;

    // The single `kSetFloatOption` shows that just one group was drawn. The last three calls undo
    // the first three: what was enabled is disabled, what was disabled is enabled, and the blend
    // mode goes back to 0.
    const std::vector<DeviceOp> bracketed = {
        DeviceOp::kEnableStates, DeviceOp::kDisableStates, DeviceOp::kSetBlendMode, DeviceOp::kSetFixedState,
        DeviceOp::kSetFloatOption, DeviceOp::kDisableStates, DeviceOp::kEnableStates,
        DeviceOp::kSetBlendMode,
    };
    // The two draws share the whole sequence and differ only in the blend mode they set.
    struct Case {
        bool unlit;
        u32  mode;
    } cases[] = { { true, 0x000101 }, { false, 0x000200 } };
    for (const Case& c : cases) {
        device.ClearCalls();
        if (c.unlit)
            model->DrawUnlitGroups(&device, 0.5f);
        else
            model->DrawOutlineGroups(&device);
        // Must be an ASSERT, because the lines below index up to `calls[7]` and need all eight
        // calls to exist.
        ASSERT_EQ(Ops(device), bracketed);
        const ERing<RecordedCall>& calls = device.GetCalls();
        EXPECT_EQ(calls[0].value, 16384u);
        EXPECT_EQ(calls[1].value, 8u);
        EXPECT_EQ(calls[2].value, c.mode);
        // The outline draw gets no number from the caller, so there the 0.5 can only be the one
        // given to the entry.
        EXPECT_EQ(calls[4].number, 0.5f);            // the drawn entry's parameter; without a renderer no list
        EXPECT_EQ(calls[5].value, 16384u);
        EXPECT_EQ(calls[6].value, 8u);
        EXPECT_EQ(calls[7].value, 0u);
    }
    model->Destroy();
}

TEST_F(ModelDrawTest, SubModelPassesWalkEveryRecordAndPreparationRunsOnce)
{
    ModelSpec spec = WithEntries({ -1, -1 });
    spec.optionBits = 0x02;          // option word 3
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    ERShader* shader = AddShader(7);
    AddEntry(model->GetSubModel(1), Entry(7, { 0, 0, 0 }, {}, false, 2.0f));
    model->AcquireDependencies();
    (void)shader;
    // Member pointers let the three passes share one set of checks: all must walk the same
    // entries, and they differ in whether a shader pass is applied.
    struct Case {
        void (ERModel::*draw)(ERenderDevice*);
        u32 passStates;              // only the pass's Apply sets the pass state
    } cases[] = { { &ERModel::SubmitSubModels, 0 }, { &ERModel::SubmitSubModelsAlternate, 0 },
                  { &ERModel::BindSubModelShaders, 1 } };
    for (const Case& c : cases) {
        device.ClearCalls();
        (model->*c.draw)(&device);
        // Sub-model 1 appears twice because it holds a second entry, the one added above with
        // shader 7.
        EXPECT_EQ(Drawn(), (std::vector<int>{ 0, 1, 1 }));
        u32 passStates = 0;
        // The comparison counts as 1 or 0, so the sum is the number of matching calls. One is
        // expected for the binding pass, since just one entry has a shader.
        for (const RecordedCall& call : device.GetCalls())
            passStates += call.op == RecordedCall::kSetPassState;
        EXPECT_EQ(passStates, c.passStates);
    }
    device.ClearCalls();
    // The visits and the preparation work on the model alone; no call may reach the device.
    model->VisitSubModels(3);
    model->VisitSubModelGroups(4);
    ETexcoordRemap remap;
    model->PrepareSubModels(remap);
    model->PrepareSubModels(remap);
    EXPECT_TRUE(model->IsPrepared());
    EXPECT_TRUE(device.GetCalls().empty());
    model->Destroy();
}

// ---- Texture-coordinate remap --------------------------------------------------------------------------

// An entry of one block of two vertices whose texture coordinates are `uvs` (u, v a vertex; compressed
// entries store the raw 16-bit values, 4096 = 1.0), with two sets when `uvs` holds eight values.
Bytes UvEntry(u32 shaderId, const std::vector<f32>& uvs, bool compressed)
{
    // Two vertices with one set make four values, with two sets eight, so the length of `uvs`
    // alone decides the flag.
    const bool twoSets = uvs.size() == 8;
    const u32  flags = kUvs | (compressed ? kCompressed : 0) | (twoSets ? kTwoSets : 0);
    BlockSpec  b;
    b.vertices = 2;
    // Positions take four numbers a vertex, coordinates two a set.
    b.positions = { 0, 0, 0, 0, 1, 1, 1, 0 };
    b.uvs = uvs;
    return EntryPayload(flags, shaderId, 1, { BlockRecord(b, flags) });
}

// Reads the coordinates straight out of the first block and returns them as floats in either form,
// so that compressed and plain entries can be held against the same expected numbers.
std::vector<f32> Uvs(const ESubModelShader& entry)
{
    const ESubModelBlock& b = entry.GetBlock(0);
    // `uvCount` counts vertices, so each stands for two values, or four when the block has two
    // sets.
    const u32             values = b.uvCount * ((entry.GetFlags() & kTwoSets) ? 4 : 2);
    std::vector<f32>      out;
    for (u32 i = 0; i < values; ++i) {
        if (entry.IsCompressed()) {
            s16 raw;
            // Copied rather than read through a cast pointer, as the block keeps its coordinates
            // untyped. Dividing by 4096 undoes the stored scale: 2048 becomes 0.5.
            std::memcpy(&raw, static_cast<const u8*>(b.uvs) + 2 * i, 2);
            out.push_back(f32(raw) / 4096.0f);
        } else {
            f32 f;
            std::memcpy(&f, static_cast<const u8*>(b.uvs) + 4 * i, 4);
            out.push_back(f);
        }
    }
    return out;
}

TEST_F(ModelDrawTest, TheRemapMovesEveryEntrysCoordinatesOnceWithTheAlternatePairForItsShader)
{
    // Two records: a plain entry, an entry of the alternate shader, a compressed one and one of two sets.
    ModelSpec spec;
    spec.bones = { -1, 3 };
    spec.entries = { { UvEntry(0x11, { 0.0f, 0.0f, 1.0f, 0.5f }, false),
                       UvEntry(0x75AD240F, { 0.0f, 0.0f, 1.0f, 1.0f }, false) },
                     { UvEntry(0x22, { 0, 0, 4096, 2048 }, true),
                       UvEntry(0x11, { 0.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.25f, 0.75f }, false) } };
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetSubModelCount(), 2u);

    ETexcoordRemap remap;             // the rectangle (64, 32)-(128, 64) of 128; the alternate (0, 0)-(64, 64)
    // The order is scale u, scale v, offset u, offset v: 64 / 128 = 0.5 and 32 / 128 = 0.25 for
    // the size, and the same numbers again for the corner at (64, 32).
    const f32      main[4] = { 0.5f, 0.25f, 0.5f, 0.25f };
    const f32      alternate[4] = { 0.5f, 0.5f, 0.0f, 0.0f };
    std::memcpy(remap.main, main, sizeof main);
    remap.alternateShader = 0x75AD240F;
    std::memcpy(remap.alternate, alternate, sizeof alternate);
    model->PrepareSubModels(remap);
    // A second pass would show at once, as it would move the first u from 0.5 to 0.5 * 0.5 + 0.5 =
    // 0.75.
    model->PrepareSubModels(remap);  // once in a model's life

    // The second vertex (1, 0.5) goes to 1 * 0.5 + 0.5 = 1 and 0.5 * 0.25 + 0.25 = 0.375. The
    // compressed entry holds the same coordinates and must give the same result.
    EXPECT_EQ(Uvs(model->GetSubModel(0).GetGroup(0)), (std::vector<f32>{ 0.5f, 0.25f, 1.0f, 0.375f }));
    // The alternate pair has no offset, so (1, 1) becomes (0.5, 0.5); the main pair would have
    // given (1, 0.5).
    EXPECT_EQ(Uvs(model->GetSubModel(0).GetGroup(1)), (std::vector<f32>{ 0.0f, 0.0f, 0.5f, 0.5f }));
    EXPECT_EQ(Uvs(model->GetSubModel(1).GetGroup(0)), (std::vector<f32>{ 0.5f, 0.25f, 1.0f, 0.375f }));
    // Every pair of the two-set entry is moved, not only the first set: the last one, (0.25,
    // 0.75), becomes (0.625, 0.4375).
    EXPECT_EQ(Uvs(model->GetSubModel(1).GetGroup(1)),
              (std::vector<f32>{ 0.5f, 0.25f, 1.0f, 0.5f, 0.75f, 0.375f, 0.625f, 0.4375f }));
    EXPECT_TRUE(model->IsPrepared());
    model->Destroy();
}

TEST_F(ModelDrawTest, WithoutAnAlternateShaderEveryEntryTakesTheMainPairEvenOneOfShaderZero)
{
    ModelSpec spec;
    spec.bones = { -1 };
    spec.entries = { { UvEntry(0, { 0.0f, 0.0f, 1.0f, 1.0f }, false) } };
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    // `alternateShader` is left unset on purpose: the entry's shader id 0 must not be taken for a
    // match with it. With the main pair, (0, 0) goes to (0.75, 0.5) and (1, 1) to (1, 1).
    ETexcoordRemap remap;
    const f32      main[4] = { 0.25f, 0.5f, 0.75f, 0.5f };
    std::memcpy(remap.main, main, sizeof main);
    model->PrepareSubModels(remap);
    EXPECT_EQ(Uvs(model->GetSubModel(0).GetGroup(0)), (std::vector<f32>{ 0.75f, 0.5f, 1.0f, 1.0f }));
    model->Destroy();
}

TEST_F(ModelDrawTest, TheFirstGroupWhosePassOffersItsWordsAnswersForTheModel)
{
    ModelSpec spec;
    spec.bones = { -1, -1 };
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    AddShader(1);
    AddShader(2, 0, 24 | EShaderStage::kSelectable);
    AddEntry(model->GetSubModel(0), Entry(1, { 0, 0, 0 }));
    model->AcquireDependencies();
    // Shader 1 is loaded by now but offers no words, so having a shader is not enough for the
    // model to answer.
    EXPECT_FALSE(model->HasFlaggedShader());
    EXPECT_EQ(model->GetColorEntry(2), 0u);

    AddEntry(model->GetSubModel(1), Entry(2, { 0, 0, 0 }));
    // Needed a second time, since the entry just added has not yet taken its shader.
    model->AcquireDependencies();
    EXPECT_TRUE(model->HasFlaggedShader());
    EXPECT_EQ(model->GetColorEntry(2), 3u);    // the record's selectable words are 1..9
    // Indices start at 0, so index 2 gives the third word and index 9 is one past the last; that
    // answers 0 instead of reading on.
    EXPECT_EQ(model->GetColorEntry(9), 0u);
    model->Destroy();
}

// ---- Attachment -----------------------------------------------------------------------------------------

TEST_F(ModelDrawTest, TheAttachmentMatrixStandsOnTheLiftedPointAlongItsNormal)
{
    ModelSpec spec;
    spec.scale = 2.0f;
    spec.bones = { -1 };
    PointSpec looked;
    looked.id = 4;
    looked.subModel = 0;
    looked.group = 0;
    looked.vertex = 1;
    looked.weights[0] = 0.0f;            // no positive weight: bone slot 0 counts fully
    looked.bones[0] = 1;
    // A position unlike the vertex, so the result shows which of the two was used.
    looked.position = EVector3{ 9, 9, 9 };
    spec.points = { looked };
    ERModel* parent = ReadModel(spec);
    ASSERT_NE(parent, nullptr);
    // Vertex 1 of this entry, (1, 2, 3), is the one the point names; it has to exist before the
    // matrix is asked for.
    AddEntry(parent->GetSubModel(0), Entry(0, { 0, 0, 0, 1.0f, 2.0f, 3.0f }));

    ModelSpec childSpec;
    childSpec.scale = 0.5f;
    ERModel* child = ReadModel(childSpec);
    ASSERT_NE(child, nullptr);
    child->SetAttachId(4);

    // Bone 1 moves by (10, 0, 0) and doubles, as the parent's scale does: its rotation loses the parent's
    // scale again.
    EMatrix4 bones[2];
    EMatrix4::SetIdentity(bones[0]);
    EMatrix4::SetScale(bones[1], EVector3{ 2.0f, 2.0f, 2.0f });
    bones[1].At(3, 0) = 10.0f;
    EMatrix4 m;
    ASSERT_TRUE(parent->GetAttachmentMatrix(m, *child, bones, 2, nullptr));
    // The id 4 was looked up among the parent's points, and the index found is kept in the child
    // for later calls.
    EXPECT_EQ(child->GetAttachIndex(), 0);
    EXPECT_EQ(parent->GetAttachmentPoint(0).position.z, 3.0f);   // the vertex, stored back
    // Normal (0, 1, 0), up (0, 0, 1): x = (1, 0, 0), z = (0, 0, 1); each times the child's scale.
    ExpectRow(m, 0, 0.5f, 0, 0);
    ExpectRow(m, 1, 0, 0.5f, 0);
    ExpectRow(m, 2, 0, 0, 0.5f);
    // With the parent's scale taken out of the bone, the vertex (1, 2, 3) moves by 10 to (11, 2,
    // 3) and not to (12, 4, 6). The remaining 0.007 in y is the lift along the normal.
    ExpectRow(m, 3, 11.0f, 2.007f, 3.0f);

    // DrawAttached loads that matrix alone and draws the child.
    device.ClearCalls();
    parent->DrawAttached(&device, *child, bones, 2, nullptr);
    ASSERT_FALSE(device.GetCalls().empty());
    EXPECT_EQ(device.GetCalls()[0].op, DeviceOp::kSetMatrices);
    EXPECT_EQ(device.GetCalls()[0].value, 1u);
    // Compared bit for bit: the draw must arrive at exactly the matrix the query returned for the
    // same arguments.
    EXPECT_EQ(std::memcmp(device.GetLoadedMatrices().data(), m.m, sizeof m.m), 0);
    EXPECT_TRUE(Drawn().empty());        // the child has no sub-models

    // A bone past the palette places nothing.
    EXPECT_FALSE(parent->GetAttachmentMatrix(m, *child, bones, 1, nullptr));
    child->Destroy();
    parent->Destroy();
}

TEST_F(ModelDrawTest, ACachedAttachIndexPastThePointsLooksTheIdUpAgain)
{
    ModelSpec spec;
    PointSpec first, second;
    first.id = 5;
    first.position = EVector3{ 1, 0, 0 };
    second.id = 9;
    second.position = EVector3{ 2, 0, 0 };
    spec.points = { first, second };
    ERModel* parent = ReadModel(spec);
    ERModel* child = ReadModel(ModelSpec{});
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    EMatrix4 bones[1];
    EMatrix4::SetIdentity(bones[0]);
    EMatrix4 m;

    child->SetAttachId(9);
    // The parent has two points, so index 3 cannot be used; id 9 is searched for and the child's
    // index corrected to 1.
    child->SetAttachIndex(3);
    ASSERT_TRUE(parent->GetAttachmentMatrix(m, *child, bones, 1, nullptr));
    EXPECT_EQ(child->GetAttachIndex(), 1);
    EXPECT_NEAR(m.At(3, 0), 2.0f, 1e-6f);

    // A cached index within the points is used as it is.
    child->SetAttachIndex(0);
    // Index 0 belongs to id 5, yet it wins over the child's id 9: an index within range is not
    // checked against the id, and x is 1, not 2.
    ASSERT_TRUE(parent->GetAttachmentMatrix(m, *child, bones, 1, nullptr));
    EXPECT_NEAR(m.At(3, 0), 1.0f, 1e-6f);

    // An id the parent does not have finds nothing.
    child->SetAttachId(6);
    // -1 lies outside the points, so id 6 really is looked up; an index within them would be used
    // without a look at the id.
    child->SetAttachIndex(-1);
    EXPECT_FALSE(parent->GetAttachmentMatrix(m, *child, bones, 1, nullptr));
    device.ClearCalls();
    // Without a matrix the child is not drawn, and no matrix is loaded either.
    parent->DrawAttached(&device, *child, bones, 1, nullptr);
    EXPECT_TRUE(device.GetCalls().empty());
    child->Destroy();
    parent->Destroy();
}

} // namespace rmodel_draw_test
