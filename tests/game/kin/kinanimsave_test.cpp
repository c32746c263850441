// The animation controller's saved state: the sizes of its stored form, what a load at each version reads,
// resuming an animate primitive, the models the models set no longer knows, the older record that is read
// and dropped, and loads of short or corrupt saves that stay inside the stream.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../../engine/model/model_test_support.h"
#include "description/kindescription.h"
#include "heap_test_support.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinanimsave.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/recon.h"

namespace {

// Sends KinAnimSaveState through a Recon stream and checks sizes, restored fields and error codes.
// One Stream method measures, saves and loads: Save runs it twice, to size a buffer and then to
// fill it, and Load runs it over given bytes at a chosen version. LE builds by hand the streams
// that a normal save would not give, such as corrupt counts. The fixture registers the first two
// ids in the global gModelSet and leaves kUnknown out, so lookups can both succeed and fail. The
// last test works on the same model list through a KinAnimController.
constexpr u32 kModelA = 0xA001, kModelB = 0xB002, kUnknown = 0xDEAD;

// Little-endian bytes as the unpacked recon stream stores them.
struct LE {
    std::vector<u8> bytes;
    LE& u8v(u8 v) { bytes.push_back(v); return *this; }
    LE& u16v(u16 v) { return u8v(u8(v)).u8v(u8(v >> 8)); }
    LE& u32v(u32 v) { return u16v(u16(v)).u16v(u16(v >> 16)); }
    // Writes the characters, a zero end and, if that makes an odd length, one more zero. "walk"
    // takes 4 + 1 + 1 = 6 bytes, "a" takes 2 and an empty text takes 2.
    LE& text(const char* t)
    {
        u32 n = 0;
        for (; t[n]; ++n)
            u8v(u8(t[n]));
        u8v(0);
        if ((n + 1) % 2)
            u8v(0);
        return *this;
    }
};

class KinAnimSaveTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can rely on both ids being
    // in the set.
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EHeap::GetModelHeap(), 1u << 20);
        heaptest::GiveHeap(EHeap::GetResourceHeap(), 1u << 20);
        gModelSet.Init("models");
        for (u32 id : {kModelA, kModelB}) {
            ERModel* model = modeltest::ReadModel(modeltest::ModelSpec{});
            ASSERT_NE(model, nullptr);
            gModelSet.AddResource(model, id);
        }
    }
    void TearDown() override
    {
        gModelSet.PurgeAll();
        gModelSet.Shutdown();
    }

    static std::vector<u8> Save(KinAnimSaveState& state, s32 version)
    {
        Recon measure;
        measure.InitMeasure();
        state.Stream(measure, version);
        // The 0xCC filling keeps a byte that the save skips from passing for a stored zero.
        std::vector<u8> bytes(measure.GetPosition(), 0xCC);
        Recon save;
        save.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
        state.Stream(save, version);
        EXPECT_EQ(save.GetError(), 0);
        EXPECT_EQ(save.GetPosition(), bytes.size()) << "a save ends where its measure did";
        return bytes;
    }
    // Loads the bytes at the version; answers the position the load reached.
    static u32 Load(KinAnimSaveState& state, std::vector<u8> bytes, s32 version, s32* error = nullptr)
    {
        // The bytes come in by value because Init needs a writable pointer; the caller's copy can
        // then be loaded again at another version.
        Recon load;
        load.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
        state.Stream(load, version);
        if (error)
            *error = load.GetError();
        return load.GetPosition();
    }
    static void TwoModels(KinAnimSaveState& state)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(state.AddModel(kModelA, 1));
        ASSERT_TRUE(state.AddModel(kModelB, 0));
    }
};

TEST_F(KinAnimSaveTest, ASaveOfTwoModelsIs30BytesAnd248WithASavedDescription)
{
    KinAnimSaveState state;
    TwoModels(state);
    // 30 is the count (2), two models of a flag byte and a 32-bit id (2 x 5 = 10), one byte and
    // four 32-bit values (17) and the description flag (1). A saved description follows its flag
    // and adds 218 bytes, which makes 248.
    EXPECT_EQ(Save(state, 97).size(), 30u);
    state.savedDescription = std::make_unique<KinDescription>(KinDescription::Create());
    state.savedDescription->skinColor = 3;
    const std::vector<u8> bytes = Save(state, 97);
    EXPECT_EQ(bytes.size(), 248u);

    KinAnimSaveState loaded;
    EXPECT_EQ(Load(loaded, bytes, 97), 248u);
    ASSERT_EQ(loaded.models.size(), 2u);
    EXPECT_EQ(loaded.models[0].id, kModelA);
    EXPECT_EQ(loaded.models[0].flag, 1u);
    EXPECT_EQ(loaded.models[1].id, kModelB);
    EXPECT_EQ(loaded.models[1].flag, 0u);
    EXPECT_NE(loaded.models[0].model, nullptr) << "the model is fetched again";
    ASSERT_NE(loaded.savedDescription, nullptr);
    EXPECT_EQ(loaded.savedDescription->skinColor, 3);
    EXPECT_EQ(loaded.loadedFromSave, 1u);
}

TEST_F(KinAnimSaveTest, LoadsBeforeVersion97ReadNoDescriptionFlag)
{
    KinAnimSaveState state;
    TwoModels(state);
    state.savedDescription = std::make_unique<KinDescription>(KinDescription::Create());
    std::vector<u8> bytes = Save(state, 97);
    KinAnimSaveState loaded;
    // The bytes hold a flag and a description, but a load at 96 stops just before them, at 30 - 1
    // = 29. Version 64 is the lowest that uses this layout; 63 already takes the older record.
    EXPECT_EQ(Load(loaded, bytes, 96), 29u);
    EXPECT_EQ(loaded.savedDescription, nullptr) << "older saves keep the everyday description";
    EXPECT_EQ(loaded.models.size(), 2u);
    EXPECT_EQ(Load(loaded, bytes, 64), 29u);
}

// A save made mid-animate resumes the same animation at the saved cursor; one made outside an animate
// primitive restores no resume state.
TEST_F(KinAnimSaveTest, OnlyASaveMadeMidAnimateRestoresTheCursorForTheResume)
{
    struct Case {
        u32 midRun;
        u32 resumeId, resumePending;
        s32 cursor, returned;
        f32 remainder;
    };
    const Case cases[] = {{1, 0xC00A15D1, 1, 1234, 3, 0.5f}, {0, 0, 0, 0, 0, 0.0f}};
    for (const Case& c : cases) {
        KinAnimSaveState state;
        state.animateInProgress = c.midRun;
        state.eventRemainder = 0.5f;
        state.mainEventCursor = 1234;
        state.runningMainAnimId = 0xC00A15D1;
        state.eventsReturned = 3;
        KinAnimSaveState loaded;
        // A stale id set beforehand shows that a save made outside an animate primitive clears the
        // resume id and does not merely leave it alone.
        loaded.resumeAnimId = 0x77;
        Load(loaded, Save(state, 97), 97);
        EXPECT_EQ(loaded.resumeAnimId, c.resumeId) << c.midRun;
        EXPECT_EQ(loaded.resumePending, c.resumePending) << c.midRun;
        EXPECT_EQ(loaded.mainEventCursor, c.cursor) << c.midRun;
        EXPECT_EQ(loaded.eventsReturned, c.returned) << c.midRun;
        EXPECT_EQ(loaded.eventRemainder, c.remainder) << c.midRun;
        EXPECT_EQ(loaded.loadedFromSave, 1u);
    }
}

TEST_F(KinAnimSaveTest, AModelTheModelsSetNoLongerKnowsIsDropped)
{
    // Each model is its flag byte and then its id. After the two models come the byte and the four
    // 32-bit values, all zero here, and a description flag of 0.
    const std::vector<u8> bytes = LE()
                                      .u16v(2).u8v(1).u32v(kUnknown).u8v(1).u32v(kModelB)
                                      .u8v(0).u32v(0).u32v(0).u32v(0).u32v(0).u8v(0)
                                      .bytes;
    KinAnimSaveState loaded;
    s32 error = 1;
    // The unknown model's five bytes are still consumed; otherwise the model after it would be
    // read from the wrong place.
    EXPECT_EQ(Load(loaded, bytes, 97, &error), bytes.size());
    EXPECT_EQ(error, 0);
    ASSERT_EQ(loaded.models.size(), 1u);
    EXPECT_EQ(loaded.models[0].id, kModelB);
    EXPECT_FALSE(loaded.AddModel(kUnknown, 0));
}

// Counts from a memory card: a negative one reads no model; a count past the data stops at its end.
TEST_F(KinAnimSaveTest, ACorruptModelCountNeitherReadsPastTheSaveNorAddsModels)
{
    struct Case {
        const char* name;
        u16         count;
        u32         models;
    };
    // The count is read as a signed 16-bit number: 0x8000 is -32768 and 0xFFFF is -1, so no model
    // is read. 0x7FFF is 32767, but the data holds one whole model, which is kept before the
    // stream runs out.
    const Case cases[] = {{"negative", 0x8000, 0}, {"minus one", 0xFFFF, 0}, {"past the data", 0x7FFF, 1}};
    for (const Case& c : cases) {
        const std::vector<u8> bytes = LE().u16v(c.count).u8v(0).u32v(kModelA).bytes;
        KinAnimSaveState loaded;
        s32 error = 0;
        Load(loaded, bytes, 97, &error);
        EXPECT_EQ(loaded.models.size(), c.models) << c.name;
        // The negative counts end short as well: only five bytes are left after the count, fewer
        // than the fixed fields that follow the models.
        EXPECT_EQ(error, kReconErrorShort) << c.name;
    }
}

TEST_F(KinAnimSaveTest, TheOlderRecordBeforeVersion64IsReadAndDropped)
{
    LE older;
    older.u32v(7).u32v(8);
    for (int i = 0; i < 10; ++i)
        older.text("walk");
    // The number 2 counts pairs, so four texts follow. Their lengths alternate between even and
    // odd with the end byte, so both the padded and the unpadded form are read.
    older.u32v(2).text("a").text("bb").text("ccc").text("dddd");
    older.text("x").text("yy").text("zzz").u32v(9);
    for (int i = 0; i < 9; ++i)
        older.u32v(0x3F800000);
    KinAnimSaveState loaded;
    s32 error = 1;
    EXPECT_EQ(Load(loaded, older.bytes, 63, &error), older.bytes.size());
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(loaded.models.empty());
    EXPECT_EQ(loaded.loadedFromSave, 0u) << "nothing of it is kept";

    // A pair count far past the data stops at its end.
    LE corrupt;
    corrupt.u32v(0).u32v(0);
    for (int i = 0; i < 10; ++i)
        corrupt.text("");
    corrupt.u32v(0xFFFFFFFFu).text("a");
    Load(loaded, corrupt.bytes, 63, &error);
    EXPECT_EQ(error, kReconErrorShort);

    KinAnimSaveState saved;
    // Stream can also write the older form. Reading it back to the last byte shows that both
    // directions agree on the layout, although a load keeps none of it.
    const std::vector<u8> bytes = Save(saved, 63);
    EXPECT_EQ(Load(loaded, bytes, 63, &error), bytes.size()) << "a save in the older form reads back whole";
    EXPECT_EQ(error, 0);
}

TEST_F(KinAnimSaveTest, TheEverydayDescriptionKeptUnderAnOutfitIsCopiedBack)
{
    KinAnimSaveState state;
    KinDescription everyday = KinDescription::Create();
    everyday.skinColor = 1;
    state.GiveBackDescription(&everyday);
    EXPECT_EQ(everyday.skinColor, 1) << "no outfit worn: the description stays";
    state.savedDescription = std::make_unique<KinDescription>(KinDescription::Create());
    state.savedDescription->skinColor = 7;
    // This time the kept description is copied over the everyday one and then released, so a
    // further call would change nothing.
    state.GiveBackDescription(&everyday);
    EXPECT_EQ(everyday.skinColor, 7);
    EXPECT_EQ(state.savedDescription, nullptr);
}

// The suit primitive's models on the controller: one record an id, the latest last; taking off removes the
// first record; a resident model tests true.
TEST_F(KinAnimSaveTest, AttachingReplacesTheIdsRecordAndDetachingRemovesTheFirst)
{
    auto controller = std::make_unique<KinAnimController>();
    controller->AttachModel(s32(kModelA));
    controller->AttachModel(s32(kModelB));
    // AddModel appends without looking for an earlier record, so the list is now A, B, A. The
    // attach that follows removes both records of A and puts a new one at the end.
    controller->AddModel(kModelA, 1);   // a second record of A, as a saved game may hold
    controller->AttachModel(s32(kModelA));
    const auto ids = [&] {
        std::vector<u32> out;
        for (const KinAttachedModel& m : controller->saved.models)
            out.push_back(m.id);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<u32>{kModelB, kModelA})) << "every record of A went before the new one";
    EXPECT_NE(controller->saved.models[1].model, nullptr) << "the resident model is held";
    // The list becomes B, A, B, and the detach takes the B at the front.
    controller->AddModel(kModelB, 0);
    controller->DetachModel(s32(kModelB));
    EXPECT_EQ(ids(), (std::vector<u32>{kModelA, kModelB})) << "only the first record of B";
    controller->DetachModel(s32(kUnknown));
    EXPECT_EQ(controller->saved.models.size(), 2u);
    EXPECT_EQ(controller->HasModel(s32(kModelA)), 1);
    // Attaching keeps a record even for an id the set does not know, with a null model, whereas
    // AddModel on the saved state refuses such an id.
    controller->AttachModel(s32(kUnknown));
    EXPECT_EQ(controller->FindModel(kUnknown), 2);
    EXPECT_EQ(controller->saved.models[2].model, nullptr) << "not in the set: looked up again when drawn";
    controller->RemoveModelAt(7);   // past the end: nothing
    EXPECT_EQ(controller->saved.models.size(), 3u);
}

} // namespace
