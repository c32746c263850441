// Model resources: reading MODL payloads, refusing those whose counts or elements do not fit, the option
// words, and what the models set makes.
#include "base/e_endian.h"
#include "model_test_support.h"

using namespace modeltest;

namespace rmodel_read_test {

using ModelReadTest = ModelTest;

TEST_F(ModelReadTest, EveryFieldOfAPayloadLandsWhereItBelongs)
{
    ModelSpec spec;
    spec.attachId = 7;
    spec.scale = 2.5f;
    spec.bones = { -1, 4 };
    spec.records = { PointRecord(11), PointRecord(22) };
    spec.tables = { BE().u32v(1).bytes };   // a table marker that stands alone
    spec.skinned = 3;
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);

    EXPECT_EQ(model->GetId(), 0x600Du);
    EXPECT_EQ(model->GetSize(), Payload(spec).size());
    EXPECT_EQ(model->GetHeaderWord(), 0x4D4F4431u);
    EXPECT_EQ(model->GetHeaderBlock()[0], 1);
    EXPECT_EQ(model->GetHeaderBlock()[47], 48);
    EXPECT_EQ(model->GetAttachId(), 7);
    EXPECT_EQ(model->GetAttachmentCount(), 0u);
    EXPECT_EQ(model->GetTransformTables().Count(), 1u);
    ASSERT_EQ(model->GetPointRecords().Count(), 2u);
    EXPECT_EQ(model->GetPointRecords()[1].value, 22u);
    EXPECT_EQ(model->GetPointRecords()[1].point.z, 2.5f);
    EXPECT_EQ(model->GetScale(), 2.5f);
    ASSERT_EQ(model->GetSubModelCount(), 2u);
    EXPECT_EQ(model->GetSubModel(0).GetBoneIndex(), -1);
    EXPECT_EQ(model->GetSubModel(1).GetBoneIndex(), 4);
    EXPECT_EQ(model->GetSubModel(1).GetOwner(), model);
    EXPECT_EQ(model->GetSphere().radius, 4.0f);
    EXPECT_EQ(model->GetBox().v[5], 3.0f);
    EXPECT_EQ(model->GetSecondBox().v[3], 5.0f);
    EXPECT_TRUE(model->IsSkinned());
    model->Destroy();
}

TEST_F(ModelReadTest, TwoAttachmentPointsRead128BytesAfterTheCount)
{
    ModelSpec spec;
    PointSpec a;
    a.bones[0] = 3;
    a.id = 9;
    a.subModel = 1;
    a.group = 2;
    a.stream = 3;
    a.vertex = -4;
    a.weights[1] = 0.5f;
    a.position = EVector3{ 1.0f, 2.0f, 3.0f };
    a.normal = EVector3{ 0.0f, 0.0f, -1.0f };
    PointSpec b;
    b.id = 10;
    spec.points = { a, b };
    spec.scale = 0.75f;                        // read right after, so the points took exactly 128 bytes
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetAttachmentCount(), 2u);
    const EAttachmentPoint& p = model->GetAttachmentPoint(0);
    EXPECT_EQ(p.bones[0], 3);
    EXPECT_EQ(p.id, 9);
    EXPECT_EQ(p.subModel, 1);
    EXPECT_EQ(p.group, 2);
    EXPECT_EQ(p.stream, 3);
    EXPECT_EQ(p.vertex, -4);
    EXPECT_EQ(p.weights[1], 0.5f);
    EXPECT_EQ(p.position.y, 2.0f);
    EXPECT_EQ(p.normal.z, -1.0f);
    EXPECT_EQ(model->GetAttachmentPoint(1).id, 10);
    EXPECT_EQ(model->GetScale(), 0.75f);

    // Reading a payload without points replaces them with none.
    spec.points.clear();
    ByteStream again(ModelFile(Payload(spec)));
    EXPECT_TRUE(model->ReadModel(again));
    EXPECT_EQ(model->GetAttachmentCount(), 0u);
    model->Destroy();
}

TEST_F(ModelReadTest, TransformSetNamesLoseTheirSpacesAndTwoRecordsConsume76Plus192Bytes)
{
    ModelSpec spec;
    spec.sets = { StoredSet("left hand", 2), BE().u32v(1).bytes };
    spec.records = { PointRecord(33) };          // read right after the sets
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->GetTransformSets().Count(), 2u);
    const EModelTransformSet& set = model->GetTransformSets()[0];
    EXPECT_STREQ(set.GetName(), "lefthand");
    EXPECT_EQ(set.GetCount(), 2);
    EModelTransformRecord r{};
    ASSERT_TRUE(set.GetRecord(r, 1));
    EXPECT_EQ(r.id, 101u);
    EXPECT_EQ(r.words[3], 4u);
    EXPECT_EQ(model->GetTransformSets()[1].GetCount(), 0);
    ASSERT_EQ(model->GetPointRecords().Count(), 1u);
    EXPECT_EQ(model->GetPointRecords()[0].value, 33u);
    model->Destroy();
}

// Cuts `payload` at `length` bytes, keeping its header's size honest.
Bytes Cut(const Bytes& payload, size_t length) { return Bytes(payload.begin(), payload.begin() + length); }

// The offset of the u32 count that follows the fixed front (word, block, id) and `points` points.
constexpr size_t kMorphCountAt = 4 + 48 + 1 + 4;

TEST_F(ModelReadTest, PayloadsWhoseCountsOrElementsDoNotFitAreRefused)
{
    ModelSpec spec;
    spec.bones = { 0 };
    const Bytes good = Payload(spec);
    auto withWord = [&](size_t at, u32 value) {
        Bytes b = good;
        EBE::Write32(&b[at], value);
        return b;
    };
    const size_t subModelsAt = good.size() - 4 - 16 - 24 - 24 - 8;   // the one record: bone, group count
    ModelSpec noBlock = spec;
    noBlock.entries = { { EntryPayload(0, 0, 0, {}) } };
    struct Case {
        const char* what;
        Bytes       file;
    } cases[] = {
        { "attachment points beyond the payload", ModelFile(withWord(kMorphCountAt - 4, 2)) },
        { "a morph lattice shorter than its record", ModelFile(withWord(kMorphCountAt, 1)) },
        { "morph group count beyond the payload", ModelFile(withWord(kMorphCountAt, 0xFFFFFFFFu)) },
        { "transform tables beyond the payload", ModelFile(withWord(kMorphCountAt + 4, 0x40000000u)) },
        { "transform sets beyond the payload", ModelFile(withWord(kMorphCountAt + 8, 0x40000000u)) },
        { "point records beyond the payload", ModelFile(withWord(kMorphCountAt + 12, 0x10000000u)) },
        { "sub-models beyond the payload", ModelFile(withWord(subModelsAt - 4, 0x20000000u)) },
        { "a sub-model entry running into the bounds", ModelFile(withWord(subModelsAt + 4, 1)) },
        { "a sub-model entry announcing no block", ModelFile(Payload(noBlock)) },
        { "the last byte missing", ModelFile(Cut(good, good.size() - 1)) },
        { "a header announcing more than the stream holds",
          mattest::Concat({ mattest::Header(58, ESignature("MODL"), 0xFFFFFFFFu, u32(good.size() + 1)), good }) },
        { "version 56", ModelFile(good, 56) },
        { "version 59", ModelFile(good, 59) },
        { "another signature", ModelFile(good, 58, ESignature("SHDR")) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadModel(c.file), nullptr) << c.what;

    // The untouched payload is read, in both versions.
    for (u32 version : { 57u, 58u }) {
        ERModel* model = ReadModel(ModelFile(good, version));
        ASSERT_NE(model, nullptr) << version;
        model->Destroy();
    }
}

TEST_F(ModelReadTest, AReloadThatIsRefusedLeavesTheModelEmpty)
{
    ModelSpec spec;
    spec.points = { PointSpec{} };
    spec.bones = { 0, 1 };
    spec.records = { PointRecord(1) };
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);

    Bytes bad = Payload(spec);
    bad.pop_back();
    ByteStream stream(ModelFile(bad));
    model->Reload(&stream);
    EXPECT_EQ(model->GetSubModelCount(), 0u);
    EXPECT_EQ(model->GetAttachmentCount(), 0u);
    EXPECT_EQ(model->GetPointRecords().Count(), 0u);
    model->Destroy();
}

TEST_F(ModelReadTest, AListThatCannotGrowStopsTheReadAndReportsFailure)
{
    // Each stored set is a lone presence word (4 bytes), but the array needs a whole set object for each:
    // far more than the heaps behind the models set hold.
    const u32 count = 250000;
    ModelSpec spec;
    spec.sets.assign(count, BE().u32v(1).bytes);
    EXPECT_EQ(ReadModel(spec), nullptr);

    // The same payload with few sets is read.
    spec.sets.resize(3);
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetTransformSets().Count(), 3u);
    model->Destroy();
}

TEST_F(ModelReadTest, OptionBitsBecomeOptionWordsAndSteerTheLoadTimeSteps)
{
    ModelSpec spec;
    spec.bones = { 0, 1 };
    // A lattice of id byte 10 and, in record 0, a vertex whose colour names it (5 x 2).
    spec.lattices = { LatticeRecord(10, 4, 4, 4, 2, [](u32, u32 x, u32 y, u32 z) {
        return EVector3{ f32(x), f32(y), f32(z) };
    }) };
    BlockSpec tagged;
    tagged.vertices = 1;
    tagged.positions = { 1.5f, 1.5f, 1.5f, 1.0f };
    tagged.colours = { 5, 0, 0, 0 };
    BlockSpec plain = tagged;
    plain.colours = { 0, 0, 0, 0 };
    spec.entries = { { EntryPayload(kColours, 0, 1, { BlockRecord(tagged, kColours) }) },
                     { EntryPayload(kColours, 0, 1, { BlockRecord(plain, kColours) }) } };
    spec.optionBits = 0xF7;          // every bit but 3
    spec.shortPositions = 2;
    spec.sort = 1;
    ERModel* model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    const u32* w = model->GetOptionWords();
    EXPECT_EQ(std::vector<u32>(w, w + 10), (std::vector<u32>{ 1, 2, 1, 1, 1, 1, 1, 0, 1, 1 }));
    // Bit 5 binds the lattices; bit 4 skips the per-sub-model set-up, which records each entry's list.
    EXPECT_EQ(model->GetSubModel(0).GetGroup(0).GetBindings().size(), 1u);
    EXPECT_EQ(model->GetSubModel(1).GetGroup(0).GetBindings().size(), 0u) << "no vertex carries the id";
    model->Destroy();

    spec.optionBits = 0x08;          // the unused bit alone
    model = ReadModel(spec);
    ASSERT_NE(model, nullptr);
    w = model->GetOptionWords();
    EXPECT_EQ(std::vector<u32>(w, w + 10), (std::vector<u32>{ 0, 2, 1, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE(model->GetSubModel(0).GetGroup(0).GetBindings().empty());
    EXPECT_EQ(model->GetLoadCount(), 0u);    // records without groups count nothing
    model->Destroy();
}

TEST_F(ModelReadTest, TheModelsSetMakesModelsThroughTheInstalledReader)
{
    // The set is process-wide: start without a reader and leave the one found in place at the end.
    struct ReaderKept {
        EKindSet::Reader reader = gModelSet.GetReader();
        ~ReaderKept() { gModelSet.SetReader(reader); }
    } kept;
    gModelSet.SetReader(nullptr);
    gModelSet.Init("models");
    gModelSet.SetReader(nullptr);   // as before any install, whatever an earlier case installed
    ModelSpec spec;
    spec.bones = { 2 };
    const Bytes file = ModelFile(Payload(spec));
    ByteStream before(file);
    EXPECT_EQ(gModelSet.Create(&before, u32(file.size()), 0x1234), nullptr);   // no reader yet

    ERModel::InstallReader();
    ByteStream stream(file);
    EResource* made = gModelSet.Create(&stream, u32(file.size()), 0x1234);
    ERModel* model = EStorableCast<ERModel>(made);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetId(), 0x1234u);
    EXPECT_EQ(model->GetSubModelCount(), 1u);
    EXPECT_STREQ(model->GetClassName(), "ERModel");
    EXPECT_EQ(model->GetClassVersion(), 4);
    model->Destroy();

    ByteStream refused(ModelFile(Cut(Payload(spec), 10)));
    EXPECT_EQ(gModelSet.Create(&refused, 0, 0x1235), nullptr);
}

} // namespace rmodel_read_test
