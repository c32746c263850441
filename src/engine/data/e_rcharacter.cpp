/*
 * Reads a skeleton from a stream into an array of bones and answers lookups by bone name and
 * requests for a bone's rest matrix. ReadFromFile settles where the payload starts and how long it
 * is, then ReadBody takes the fields in stored order through a bounded reader. Any short read or
 * count that cannot fit ends ReadBody with false, and ReadFromFile then drops all bones, so a
 * skeleton is either whole or has none.
 */
#include "data/e_rcharacter.h"

#include "io/e_payloadreader.h"
#include "io/e_resourceheader.h"
#include "io/e_stream.h"
#include "resource/e_resourcesets.h"
#include "text/e_log.h"

E_STORABLE_DEFINE(ERCharacter, EResource, 0)

namespace {

// The least a bone takes: word 0, index count, position, quaternion, flag, two matrices, the name's NUL.
constexpr u32 kMinimumBoneBytes = 4 + 4 + 12 + 16 + 1 + 64 + 64 + 1;

bool ReadFloats(EPayloadReader& in, f32* out, u32 count)
{
    for (u32 i = 0; i < count; ++i)
        if (!in.BEF32(out[i]))
            return false;
    return true;
}

// A NUL-terminated name that must end inside the payload.
bool ReadName(EPayloadReader& in, EString& name)
{
    name.Clear();
    char piece[64];
    u32  used = 0;
    for (;;) {
        u8 c = 0;
        if (!in.U8(c))
            return false;
        // Long names are gathered in pieces of at most 63 characters plus a NUL: a name of 100
        // characters is appended as 63 and then 37. The character that finds the piece full is
        // stored at the start of the next one.
        if (c == 0 || used == sizeof(piece) - 1) {
            piece[used] = '\0';
            name.Append(piece);
            used = 0;
        }
        if (c == 0)
            return true;
        piece[used++] = char(c);
    }
}

} // namespace

EResourceSet* ECharacterSetOf() { return &gCharacterSet; }

// ---- Bones ----------------------------------------------------------------------------------------------

ERCharacter::Bone::Bone()
    : word0(0), restPosition{}, quaternion{}, restOrientation{}, matrix2{}, translationOnly(0)
{
}

ERCharacter::Bone& ERCharacter::Bone::operator=(const Bone& other)
{
    // Without this check a self-assignment would resize the very array it copies from.
    if (this == &other)
        return *this;
    word0 = other.word0;
    if (indices.Resize(other.indices.Count()))
        for (u32 i = 0; i < other.indices.Count(); ++i)
            indices[i] = other.indices[i];
    restPosition = other.restPosition;
    quaternion = other.quaternion;
    restOrientation = other.restOrientation;
    matrix2 = other.matrix2;
    translationOnly = other.translationOnly;
    name = other.name;
    return *this;
}

void ERCharacter::Bone::GetRestMatrix(EMatrix4& out) const
{
    // A translation-only bone ignores restOrientation, although ReadBody fills that field for it
    // too.
    if (translationOnly) {
        EMatrix4::SetTranslation(out, restPosition);
        return;
    }
    out = restOrientation;
    EMatrix4::Translate(out, restPosition);
}

// ---- ERCharacter ----------------------------------------------------------------------------------------

void* ERCharacter::operator new(size_t size) noexcept { return gCharacterSet.Alloc(u32(size), 8); }

void ERCharacter::operator delete(void* block) noexcept { gCharacterSet.Free(block); }

ERCharacter::ERCharacter() : vectorC{}, wordD(0), wordE(0) {}

ERCharacter::~ERCharacter() { bones.DestroyAll(); }

void ERCharacter::InstallReader() { gCharacterSet.SetReader(&EReadStorableKind<ERCharacter>); }

// A reload that fails leaves the character without bones; the earlier ones do not come back.
void ERCharacter::Reload(EStream* stream)
{
    if (stream)
        ReadFromFile(*stream);
}

void ERCharacter::ReadFromFile(EStream& stream)
{
    EResourceHeader header;
    u32             size = 0;
    if (header.Read(stream, ESignature("CHRC"), kVersion, kVersion)) {
        size = header.mPayloadSize;
    } else {
        // The headerless layout has the character's name in place of the header; the payload then runs to
        // the end of the stream.
        EString name;
        stream.ReadString(name);
        size = stream.Remaining();
    }
    if (!ReadBody(stream, size)) {
        ELog("ERCharacter: the skeleton does not fit its payload of %u bytes\n", size);
        bones.DestroyAll();
    }
}

bool ERCharacter::ReadBody(EStream& stream, u32 size)
{
    EPayloadReader in(stream, size);
    u32            count = 0;
    // A bone takes at least 166 bytes, so a count of 10 needs 1660 bytes left in the payload.
    // Testing this before Resize keeps a damaged count from asking the heap for a huge array.
    if (!in.BE32(count) || !in.Fits(count, kMinimumBoneBytes) || !bones.Resize(count))
        return false;
    for (u32 i = 0; i < count; ++i) {
        Bone& bone = bones[i];
        u32   indexCount = 0;
        // The index count gets the same test, at 4 bytes an index, before its array is sized.
        if (!in.BE32(bone.word0) || !in.BE32(indexCount) || !in.Fits(indexCount, 4) ||
            !bone.indices.Resize(indexCount))
            return false;
        for (u32 k = 0; k < indexCount; ++k)
            if (!in.BE32(bone.indices[k]))
                return false;
        u8 flag = 0;
        // The chain stops at the first failed read, and its order is the stored order, so a field
        // cannot be moved without shifting all that follow.
        if (!in.BEF32(bone.restPosition.x) || !in.BEF32(bone.restPosition.y) || !in.BEF32(bone.restPosition.z) ||
            !in.BEF32(bone.quaternion.x) || !in.BEF32(bone.quaternion.y) || !in.BEF32(bone.quaternion.z) ||
            !in.BEF32(bone.quaternion.w) || !in.U8(flag) || !ReadFloats(in, bone.restOrientation.m, 16) ||
            !ReadFloats(in, bone.matrix2.m, 16) || !ReadName(in, bone.name))
            return false;
        bone.translationOnly = flag != 0 ? 1 : 0;
    }
    // The closing words count as part of the skeleton: if they are cut off, the bones already read
    // are dropped as well.
    return in.BEF32(vectorC.x) && in.BEF32(vectorC.y) && in.BEF32(vectorC.z) && in.BE32(wordD) && in.BE32(wordE);
}

s32 ERCharacter::FindBone(const char* name) const
{
    // The scan runs in stored order, so among bones of equal name the lowest index wins.
    for (u32 i = 0; i < bones.Count(); ++i)
        if (bones[i].name.Compare(name) == 0)
            return s32(i);
    return -1;
}
