// Character resources: every field of the skeleton, the flag byte, bone lookup, the headerless layout,
// reloading and the payloads that do not fit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "data/e_rcharacter.h"
#include "data_bytes.h"
#include "heap_test_support.h"
#include "io/e_resourceheader.h"
#include "resource/e_resourcesets.h"
#include "stream_test_support.h"

using datatest::BoneSpec;
using streamtest::Bytes;
using streamtest::ByteStream;

namespace character_test {

// `storedCount` replaces the bone count in the body while the bones stay as given, which is how a
// count larger than the payload is made.
Bytes Body(const std::vector<BoneSpec>& bones, std::optional<u32> storedCount = std::nullopt)
{
    return datatest::CharacterBody(bones, storedCount);
}

Bytes WithHeader(const Bytes& body) { return datatest::CharacterFile(body); }

class CharacterTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        ERCharacter::InstallReader();
        gCharacterSet.Init("characters");
    }

    // Goes through the set's reader, as a load from an archive would, and leaves the result to the
    // caller to Destroy. EXPECT does not stop a test, so callers check for null again. A skeleton
    // that does not fit still comes back as a resource, but without bones.
    static ERCharacter* Read(const Bytes& file)
    {
        // The stream ends with this call, so what the tests look at afterwards must have been
        // copied out of it.
        ByteStream stream(file);
        EResource* made = gCharacterSet.Create(&stream, u32(file.size()), 0xC4A2);
        ERCharacter* character = EStorableCast<ERCharacter>(made);
        EXPECT_NE(character, nullptr);
        return character;
    }

    // Copies the names, which lets two skeletons be compared in one step with their order
    // included.
    static std::vector<std::string> Names(const ERCharacter& c)
    {
        std::vector<std::string> names;
        for (u32 i = 0; i < c.bones.Count(); ++i)
            names.push_back(c.bones[i].name.CStr());
        return names;
    }
};

TEST_F(CharacterTest, EveryFieldOfEveryBoneIsReadInStoredOrder)
{
    // The last number of a BoneSpec is where its floats start counting. From 1 the position is 1,
    // 2, 3, the quaternion 4 to 7, the first matrix 101 to 116 and the second 117 to 132, so
    // swapped or shifted fields give a wrong value.
    BoneSpec pelvis{"pelvis", 0, 0x11111111u, {4, 5, 6}, 1.0f};
    BoneSpec spine{"spine", 0x80, 0x22222222u, {}, 50.0f};
    const Bytes body = Body({pelvis, spine});
    ERCharacter* c = Read(WithHeader(body));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetId(), 0xC4A2u);
    ASSERT_EQ(c->bones.Count(), 2u);

    const ERCharacter::Bone& b0 = c->bones[0];
    EXPECT_EQ(b0.word0, 0x11111111u);
    ASSERT_EQ(b0.indices.Count(), 3u);
    EXPECT_EQ(b0.indices[2], 6u);
    EXPECT_EQ(b0.restPosition.x, 1.0f);
    EXPECT_EQ(b0.restPosition.z, 3.0f);
    EXPECT_EQ(b0.quaternion.x, 4.0f);
    EXPECT_EQ(b0.quaternion.w, 7.0f);
    EXPECT_EQ(b0.translationOnly, 0u);
    EXPECT_EQ(b0.restOrientation.m[0], 101.0f);
    EXPECT_EQ(b0.restOrientation.m[15], 116.0f);
    EXPECT_EQ(b0.matrix2.m[0], 117.0f);
    EXPECT_EQ(b0.matrix2.m[15], 132.0f);
    EXPECT_EQ(Names(*c), (std::vector<std::string>{"pelvis", "spine"}));

    // The second bone has no indices and counts from 50, so its position y is 51. It is read
    // correctly only if the first bone took exactly its own bytes, including its three indices and
    // its name.
    const ERCharacter::Bone& b1 = c->bones[1];
    EXPECT_EQ(b1.translationOnly, 1u) << "flag byte 0x80 reads as 1";
    EXPECT_EQ(b1.indices.Count(), 0u);
    EXPECT_EQ(b1.restPosition.y, 51.0f);

    // These fields follow the last bone, so they are right only if both bones were read to their
    // exact ends.
    EXPECT_EQ(c->vectorC.x, 7.5f);
    EXPECT_EQ(c->vectorC.y, -1.0f);
    EXPECT_EQ(c->vectorC.z, 2.25f);
    EXPECT_EQ(c->wordD, 0xD0D0D0D0u);
    EXPECT_EQ(c->wordE, 0xE0E0E0E0u);
    c->Destroy();
}

TEST_F(CharacterTest, TheRestMatrixIsTheOrientationMovedByThePositionOrThePositionAlone)
{
    // The two bones differ in their flag, 0 against 0x80. The loop below gives both the same
    // position and orientation, so any difference between the two matrices comes from the flag.
    BoneSpec rotated{"a", 0, 0, {}, 0.0f};
    BoneSpec slid{"b", 0x80, 0, {}, 0.0f};
    ERCharacter* c = Read(WithHeader(Body({rotated, slid})));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->bones.Count(), 2u);
    for (u32 i = 0; i < 2; ++i) {
        ERCharacter::Bone& bone = c->bones[i];
        bone.restPosition = {10.0f, 20.0f, 30.0f};
        // A quarter turn, with the angle in radians. The float angle is not exactly half of pi,
        // hence the tolerance in the check that uses the rotation.
        EMatrix4::SetRotationZ(bone.restOrientation, 1.5707963f);
    }
    EMatrix4 m;
    c->bones[0].GetRestMatrix(m);
    // Row 0 holds the image of the x axis and row 3 the translation, so vectors are rows
    // multiplied from the left. Code that combines this matrix with others has to keep that order.
    EXPECT_NEAR(m.At(0, 1), 1.0f, 1e-6f) << "x turns to y";
    EXPECT_EQ(m.At(3, 0), 10.0f);
    EXPECT_EQ(m.At(3, 2), 30.0f);
    c->bones[1].GetRestMatrix(m);
    EXPECT_EQ(m.At(0, 0), 1.0f) << "the orientation is not used";
    EXPECT_EQ(m.At(0, 1), 0.0f);
    EXPECT_EQ(m.At(3, 1), 20.0f);
    c->Destroy();
}

TEST_F(CharacterTest, FindBoneAnswersTheFirstOfEqualNamesAndMinusOneForAnAbsentName)
{
    ERCharacter* c = Read(WithHeader(Body({{"root"}, {"arm"}, {"hand"}, {"arm"}})));
    ASSERT_NE(c, nullptr);
    struct Case {
        const char* name;
        // The position in stored order, or -1. "ARM" matches without regard to case, while the
        // prefix "ar" and the empty name must not match.
        s32         index;
    } cases[] = {{"root", 0}, {"arm", 1}, {"ARM", 1}, {"hand", 2}, {"leg", -1}, {"ar", -1}, {"", -1}};
    for (const Case& k : cases)
        EXPECT_EQ(c->FindBone(k.name), k.index) << k.name;
    c->Destroy();
}

TEST_F(CharacterTest, AStreamThatStartsWithItsNameReadsTheSameSkeleton)
{
    const Bytes body = Body({{"hip", 1, 3, {9}, 2.0f}, {"knee", 0, 4, {1, 2}, 8.0f}});
    ERCharacter* headed = Read(WithHeader(body));
    // The same body again, but introduced by a name in place of the resource header, so the reader
    // has to tell the two layouts apart from the stream itself.
    ERCharacter* named = Read(datatest::NamedCharacter(body, "chr_adult_male"));
    ASSERT_NE(headed, nullptr);
    ASSERT_NE(named, nullptr);
    ASSERT_EQ(named->bones.Count(), 2u);
    EXPECT_EQ(Names(*named), Names(*headed));
    for (u32 i = 0; i < 2; ++i) {
        EXPECT_EQ(named->bones[i].word0, headed->bones[i].word0);
        EXPECT_EQ(named->bones[i].indices.Count(), headed->bones[i].indices.Count());
        EXPECT_EQ(named->bones[i].translationOnly, headed->bones[i].translationOnly);
        // Compares the matrices byte for byte, which is stricter than comparing floats and needs
        // no tolerance.
        EXPECT_EQ(std::memcmp(&named->bones[i].matrix2, &headed->bones[i].matrix2, sizeof(EMatrix4)), 0);
    }
    EXPECT_EQ(named->wordE, headed->wordE);
    EXPECT_EQ(named->GetSize(), headed->GetSize()) << "neither layout changes the size field";
    headed->Destroy();
    named->Destroy();
}

TEST_F(CharacterTest, AReloadReadsAgainOverTheBonesAndANullStreamChangesNothing)
{
    // The first bone has three indices and its replacement has one. The counts after the reload
    // show that both the bones and the indices inside a reused bone are replaced, not added to.
    ERCharacter* c = Read(WithHeader(Body({{"a", 0, 0, {1, 2, 3}}, {"b"}, {"c"}})));
    ASSERT_NE(c, nullptr);
    c->Reload(nullptr);
    EXPECT_EQ(c->bones.Count(), 3u);
    ByteStream again(WithHeader(Body({{"z", 0, 0, {7}}})));
    c->Reload(&again);
    ASSERT_EQ(c->bones.Count(), 1u);
    EXPECT_STREQ(c->bones[0].name.CStr(), "z");
    ASSERT_EQ(c->bones[0].indices.Count(), 1u);
    EXPECT_EQ(c->bones[0].indices[0], 7u);
    c->Destroy();
}

TEST_F(CharacterTest, ASkeletonThatDoesNotFitItsPayloadLeavesNoBones)
{
    const Bytes whole = Body({{"a", 0, 0, {1}}, {"b"}});
    Bytes noNul = WithHeader(Body({{"a"}}));
    // The trailing fields are a vector of 12 bytes and two words, 20 bytes in all, and the 21st
    // byte from the end is the NUL of the last name.
    noNul.resize(noNul.size() - 21);                         // cuts the trailing fields and the NUL of "a"
    Bytes hugeIndices = Body({{"a"}});
    // Byte 8 of the body lies behind the bone count and the bone's first word. At four bytes an
    // index, 0x40000000 indices come to 2^32 bytes, which is 0 in 32-bit arithmetic, so a bound
    // that multiplies in 32 bits would accept it.
    EBE::Write32(hugeIndices.data() + 8, 0x40000000u);       // the first bone's index count
    struct Case {
        const char* what;
        Bytes       file;
    } cases[] = {
        {"a bone count beyond the payload", WithHeader(Body({{"a"}}, 0xFFFFFFFEu))},
        {"an index count beyond the payload", WithHeader(hugeIndices)},
        {"cut inside the second bone", WithHeader(Bytes(whole.begin(), whole.begin() + 200))},
        {"a name without its NUL", noNul},
        {"the trailing words missing", WithHeader(Bytes(whole.begin(), whole.end() - 4))},
    };
    // The rule is all or nothing: bones read before the point of failure are dropped too. In the
    // last row both bones are complete and just the final word is missing, and still none remain.
    for (const Case& k : cases) {
        ERCharacter* c = Read(k.file);
        ASSERT_NE(c, nullptr) << k.what;
        EXPECT_EQ(c->bones.Count(), 0u) << k.what;
        c->Destroy();
    }
}

TEST_F(CharacterTest, ThePayloadSizeOfTheHeaderBoundsTheSkeleton)
{
    // The stated payload ends before the second bone; the bytes behind it belong to the next resource.
    const Bytes body = Body({{"a"}, {"b"}});
    Bytes file = WithHeader(body);
    // Overwrites the payload size at byte 16 of the header. The second bone is still whole in the
    // stream, so a reader that looked at the stream's end alone would load two bones here.
    EBE::Write32(file.data() + 16, 4 + datatest::BoneBytes({"a"}) + 10);   // the count, the first bone, 10 bytes
    ERCharacter* c = Read(file);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->bones.Count(), 0u);
    c->Destroy();
}

} // namespace character_test
