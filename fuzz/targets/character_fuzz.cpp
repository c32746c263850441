// Character skeletons: the "CHRC" header or a name in its place, then bones with their index lists, rest
// transforms and names, read within the payload.
#include "data/e_rcharacter.h"
#include "data_bytes.h"
#include "fuzz_target.h"
#include "resource/e_resourcesets.h"

namespace {

void SetUp()
{
    ERCharacter::InstallReader();
    gCharacterSet.Init("characters");
}

void Input(const u8* data, size_t size)
{
    streamtest::ByteStream stream(fuzz::Bytes(data, data + size));
    ERCharacter* character = EStorableCast<ERCharacter>(gCharacterSet.Create(&stream, u32(size), 1));
    if (!character)
        fuzz::Fail("the characters set made no character");
    // Every bone takes at least 166 bytes and every index 4: nothing was sized beyond the input.
    u64 least = 0;
    for (u32 i = 0; i < character->bones.Count(); ++i) {
        const ERCharacter::Bone& bone = character->bones[i];
        least += 166 + 4 * u64(bone.indices.Count());
        if (character->FindBone(bone.name.CStr()) > s32(i))
            fuzz::Fail("a bone's own name finds a later bone");
        EMatrix4 rest;
        bone.GetRestMatrix(rest);
    }
    if (least > size)
        fuzz::Fail("the skeleton holds more than its bytes could");
    character->Destroy();
}

void Seeds(const fuzz::Seeds& out)
{
    const streamtest::Bytes body =
        datatest::CharacterBody({{"root", 0, 1, {}, 1.0f}, {"spine", 0x80, 2, {0, 1}, 2.0f}, {"arm", 1, 3, {4}}});
    out.Add("headed", datatest::CharacterFile(body));
    out.Add("named", datatest::NamedCharacter(body, "adult"));
    out.Add("empty", datatest::CharacterFile(datatest::CharacterBody({})));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
