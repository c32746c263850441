// Scene instances: class records, construction values, the view alphas, the locate answers and the stored
// body (its size by version, short and damaged bodies, a graph round trip).
#include <gtest/gtest.h>

#include <cstring>

#include "byte_builders.h"
#include "heap_test_support.h"
#include "io/e_classregistry.h"
#include "io/e_storable.h"
#include "resource/e_resource.h"
#include "scene/e_instance.h"
#include "scene/e_level.h"
#include "scene_probes.h"
#include "text/e_crc.h"

namespace instance_test {

using streamtest::BE;
using streamtest::Bytes;

class InstanceTest : public heaptest::WithMainHeap {
protected:
    // The active view is static and outlives each test. The view alpha test leaves it at 1, so it
    // is put back to 0 here for whichever test runs next.
    void TearDown() override { EInstance::SetActiveView(0); }
};

// Classes are looked up by the CRC-32 of their name. The results are compared by address, so the
// lookup has to return the class's own static record and not merely an equal one.
TEST_F(InstanceTest, TheTwoClassesRegisterUnderTheirParentsAtTheirVersions)
{
    const EClassRecord* instance = EClassRecord::FindById(ECrc32::OfString("EInstance"));
    ASSERT_EQ(instance, &EInstance::sClassRecord);
    EXPECT_EQ(instance->version, 1);
    EXPECT_EQ(instance->parent, &EStorable::sClassRecord);
    const EClassRecord* game = EClassRecord::FindById(ECrc32::OfString("EIGameInstance"));
    ASSERT_EQ(game, &EIGameInstance::sClassRecord);
    EXPECT_EQ(game->version, 0);
    EXPECT_EQ(game->parent, &EInstance::sClassRecord);

    // The record's factory hands back a base pointer, so the class name and the kind check show
    // what was really made. The object belongs to the caller and is released through Destroy.
    EStorable* made = game->create();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "EIGameInstance");
    EXPECT_TRUE(EStorable::IsKindOf(made, &EInstance::sClassRecord));
    made->Destroy();
}

TEST_F(InstanceTest, ANewInstanceHasItsConstructionValuesAndTheUnsetCallbacksAnswerDefaults)
{
    EIGameInstance instance;
    EXPECT_EQ(instance.room, -1);
    EXPECT_EQ(instance.flags, 0xFu);
    EXPECT_EQ(instance.viewAlpha[0], 1.0f);
    EXPECT_EQ(instance.viewAlpha[1], 1.0f);
    EXPECT_EQ(instance.fadeMode, 1u);
    EXPECT_EQ(instance.cutaway, 1u);
    EXPECT_EQ(instance.cullTest, 1u);
    EXPECT_EQ(instance.GetLevel(), nullptr);
    EXPECT_EQ(instance.GetUpdatePriority(), 50);
    EXPECT_EQ(instance.IsCulled(nullptr), EInstance::kCulled) << "the base answer hides the instance";
    // The outputs start at 7 here and at 9 below, values that no default uses, so an answer that
    // fails to write them is noticed.
    s32 kind = 7;
    EXPECT_STREQ(instance.GetTypeName(&kind), "Unnamed inst type");
    EXPECT_EQ(kind, 0);

    s16 floor = 9;
    s16 room = 9;
    instance.Locate(0, &floor, &room);
    EXPECT_EQ(floor, 0);
    EXPECT_EQ(room, 0);
    // The two locate calls have different defaults when no callback is set: Locate answers 0 for
    // floor and room, Locate2 answers -1 for both.
    instance.Locate2(0, &floor, &room);
    EXPECT_EQ(floor, -1);
    EXPECT_EQ(room, -1);
    EXPECT_EQ(instance.Query(), 0u);

    // Once a callback is installed its answer replaces the default, and the room comes back as the
    // 4 given as context.
    instance.locate = scenetest::RoomLocate;
    instance.locateContext = 4;
    instance.Locate(0, &floor, &room);
    EXPECT_EQ(room, 4);
}

// The box is stored as its smallest corner followed by its largest. The centre is (1, 2, 2) and
// the half sizes are 1, 2 and 2, so the radius is the square root of 1 + 4 + 4, which is 3.
TEST_F(InstanceTest, TheBoundingSphereEnclosesTheBox)
{
    EIGameInstance instance;
    const f32 box[6] = {0.0f, 0.0f, 0.0f, 2.0f, 4.0f, 4.0f};
    instance.SetBounds(box);
    f32 sphere[4];
    instance.GetBoundingSphere(sphere);
    EXPECT_FLOAT_EQ(sphere[0], 1.0f);
    EXPECT_FLOAT_EQ(sphere[1], 2.0f);
    EXPECT_FLOAT_EQ(sphere[2], 2.0f);
    EXPECT_FLOAT_EQ(sphere[3], 3.0f);
}

TEST_F(InstanceTest, ViewAlphaIsClampedAndStoredForTheActiveViewOnly)
{
    struct Case {
        s32 view;
        f32 given;
        f32 stored;
    } cases[] = {{0, 1.7f, 1.0f}, {0, -0.2f, 0.0f}, {1, 1.7f, 1.0f}, {1, -0.2f, 0.0f}, {1, 0.25f, 0.25f}};
    for (const Case& c : cases) {
        EIGameInstance instance;
        // Both alphas start at 0.5, a value that no case stores, so a write to the wrong view
        // shows up.
        instance.viewAlpha[0] = instance.viewAlpha[1] = 0.5f;
        // The view has to be chosen before the alpha is set, because SetViewAlpha and GetViewAlpha
        // take no view and work on the active one.
        EInstance::SetActiveView(c.view);
        instance.SetViewAlpha(c.given);
        EXPECT_EQ(instance.viewAlpha[c.view], c.stored) << c.view << " " << c.given;
        EXPECT_EQ(instance.viewAlpha[1 - c.view], 0.5f) << "the other view is unchanged";
        EXPECT_EQ(instance.GetViewAlpha(), c.stored);
    }
}

TEST_F(InstanceTest, SetBoundsInsideALevelStoresOnlyADifferentBox)
{
    // Declared before the instance, so the level is destroyed after it.
    ERLevel level;
    scenetest::Probe instance;
    const f32 box[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    // The box is set before the instance joins the level, so the second call with the same values
    // is the one that must do nothing: the drawn count, the room and the removing mark all stay as
    // they were.
    instance.SetBounds(box);
    ASSERT_TRUE(level.AddInstance(&instance));
    const u32 drawn = level.GetInstanceCount();
    const s32 room = instance.room;
    instance.SetBounds(box);
    EXPECT_EQ(std::memcmp(instance.bounds, box, sizeof box), 0);
    EXPECT_EQ(level.GetInstanceCount(), drawn);
    EXPECT_EQ(instance.room, room);
    EXPECT_EQ(instance.removing, 0u) << "the same box moves nothing";

    // Only the last of the six values differs, 7 instead of 6, so a comparison that stopped short
    // of the whole box would miss the change.
    const f32 moved[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 7.0f};
    instance.SetBounds(moved);
    EXPECT_EQ(instance.bounds[5], 7.0f);
}

// ---- Stored body --------------------------------------------------------------------------------------

Bytes Body(u32 nameId, u32 flags, bool old)
{
    // Builds the expected bytes without using the instance's own writer. The name id, two null
    // references and the flags take 16 bytes and the six floats 24, which makes 40; the old form
    // adds two more words and reaches 48. The first of the two references is the level.
    BE be;
    be.u32v(nameId).u32v(0).u32v(0).u32v(flags);
    const f32 box[6] = {-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.5f};
    for (f32 v : box) {
        u32 bits;
        // The float's bits are taken unchanged and then written high byte first, so -1.0 becomes
        // BF 80 00 00 on any host.
        std::memcpy(&bits, &v, 4);
        be.u32v(bits);
    }
    if (old)
        be.u32v(0xAAAAAAAAu).u32v(0xBBBBBBBBu);
    return be.bytes;
}

TEST_F(InstanceTest, AWrittenBodyIsFortyBigEndianBytes)
{
    EIGameInstance instance;
    instance.nameId = 0x11223344u;
    instance.flags = 0x40000u;
    const f32 box[6] = {-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.5f};
    instance.SetBounds(box);
    EMemoryStream stream;
    instance.Write(stream);
    ASSERT_EQ(stream.GetSize(), EInstance::kBodyBytes);
    Bytes written(stream.GetSize());
    for (u32 i = 0; i < stream.GetSize(); ++i)
        written[i] = stream.ByteAt(i);
    Bytes expected = Body(0x11223344u, 0x40000u, false);
    EXPECT_EQ(written, expected);
}

// Version 1 takes 40 bytes. Version 0 must also consume the two trailing words, or whatever
// follows in the stream would be read from the wrong place. Versions outside these two are refused
// before a single byte is read, and the instance keeps its construction values.
TEST_F(InstanceTest, TheBodyVersionDecidesWhatIsRead)
{
    struct Case {
        s32 version;
        bool old;
        bool read;
        u32 consumed;
    } cases[] = {{1, false, true, 40}, {0, true, true, 48}, {2, false, false, 0}, {-1, false, false, 0}};
    for (const Case& c : cases) {
        const Bytes bytes = Body(0x55u, 0x100u, c.old);
        EMemoryReadStream stream(bytes.data(), u32(bytes.size()));
        EIGameInstance instance;
        EXPECT_EQ(instance.ReadBody(stream, c.version), c.read) << c.version;
        EXPECT_EQ(stream.Tell(), c.consumed) << c.version;
        EXPECT_EQ(instance.nameId, c.read ? 0x55u : 0u);
        EXPECT_EQ(instance.flags, c.read ? 0x100u : 0xFu);
        EXPECT_EQ(instance.bounds[5], c.read ? 3.5f : 0.0f);
    }
}

// Tries each length from 0 up to one byte less than a whole body, in both forms. ReadBody may not
// store fields as it goes: with 20 bytes the name id and flags are already readable, yet the
// instance must still show 0 and 0xF. Values therefore have to wait until the complete body has
// been read.
TEST_F(InstanceTest, ABodyCutShortAnywhereLeavesTheInstanceAsItWas)
{
    for (bool old : {false, true}) {
        const Bytes whole = Body(0x55u, 0x100u, old);
        for (size_t length = 0; length < whole.size(); ++length) {
            // The stream gets a separate buffer of just this length. Over the full body, a read
            // past the end would find valid bytes and go unnoticed.
            const Bytes copy(whole.begin(), whole.begin() + std::ptrdiff_t(length));   // exactly `length` bytes
            EMemoryReadStream stream(copy.data(), u32(length));
            EIGameInstance instance;
            EXPECT_FALSE(instance.ReadBody(stream, old ? 0 : 1)) << length;
            EXPECT_EQ(instance.nameId, 0u) << length;
            EXPECT_EQ(instance.flags, 0xFu) << length;
            EXPECT_EQ(instance.bounds[0], 0.0f) << length;
            EXPECT_LE(stream.Tell(), length);
        }
    }
}

TEST_F(InstanceTest, ABodyWhoseLevelReferenceNamesAnotherClassIsRefused)
{
    // Outside a graph a reference is a whole graph: here one holding a plain resource, not a level.
    EResource resource;
    EMemoryStream stream;
    // The fields follow the stored order: name id, level reference, a null second reference, flags
    // and box. All but the level are well formed, so the refusal can only come from the class of
    // the referenced object.
    stream.WriteBE32(0x77u);
    stream.WriteObjectRef(&resource);
    stream.WriteBE32(0);
    stream.WriteBE32(0x100u);
    for (u32 i = 0; i < 6; ++i)
        stream.WriteBEF32(1.0f);
    void* bytes = stream.ToContiguous();
    ASSERT_NE(bytes, nullptr);
    EMemoryReadStream reader(bytes, stream.GetSize());
    EIGameInstance instance;
    EXPECT_FALSE(instance.ReadBody(reader, 1));
    // The name id was read before the bad reference was met, so finding 0 here shows that nothing
    // is kept from a refused body.
    EXPECT_EQ(instance.nameId, 0u);
    EXPECT_EQ(instance.flags, 0xFu);
    EMemoryStream::FreeContiguous(bytes);
}

TEST_F(InstanceTest, AnInstanceAndItsGroupComeBackThroughAnObjectGraph)
{
    EIGameInstance group;
    group.nameId = 0x99u;
    const f32 groupBox[6] = {0.0f, 0.0f, 0.0f, 8.0f, 8.0f, 3.0f};
    group.SetBounds(groupBox);
    EIGameInstance instance;
    instance.nameId = 0x42u;
    instance.flags = 0x10080u;
    instance.group = &group;
    const f32 box[6] = {1.0f, 1.0f, 0.0f, 2.0f, 2.0f, 1.5f};
    instance.SetBounds(box);

    EMemoryStream stream;
    stream.WriteObjectRef(&instance);
    void* bytes = stream.ToContiguous();
    ASSERT_NE(bytes, nullptr);
    EMemoryReadStream reader(bytes, stream.GetSize());
    EStorable* read = nullptr;
    reader.ReadObjectRef(read);
    // The buffer is released before the copy is examined, so the objects read back must not point
    // into it.
    EMemoryStream::FreeContiguous(bytes);
    EIGameInstance* copy = EStorableCast<EIGameInstance>(read);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->nameId, 0x42u);
    EXPECT_EQ(copy->flags, 0x10080u);
    EXPECT_EQ(std::memcmp(copy->bounds, box, sizeof box), 0);
    EXPECT_EQ(copy->GetLevel(), nullptr) << "membership comes from the level that registers it";
    ASSERT_NE(copy->group, nullptr);
    // A different address with the same name id and box shows that the group was stored and
    // rebuilt along with the instance, not carried over as a pointer.
    EXPECT_NE(copy->group, &group);
    EXPECT_EQ(copy->group->nameId, 0x99u);
    EXPECT_EQ(copy->group->bounds[3], 8.0f);
    // The group's address is fetched first because the copy cannot be read once it is destroyed.
    // The group is then destroyed by its own call, as the instance does not own it.
    EInstance* copiedGroup = copy->group;
    copy->Destroy();
    copiedGroup->Destroy();
}

} // namespace instance_test
