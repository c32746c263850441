// Character resources ("characters" set): a character skeleton, the named bones with their rest transforms
// that the animation player binds to. Animation tracks follow the bone order.
//
// The object and all of its arrays live in the characters set's heap (8-byte aligned); bone names are
// engine strings. A character is read once by its set and then only read by its users.
//
// Stored form (numbers big-endian, floats IEEE single): resource header "CHRC" version 9, or in its place
// a NUL-terminated name; bone count u32; per bone: word 0 u32, index count u32 and that many u32, rest
// position 3 x f32, quaternion 4 x f32 (x, y, z, w), translation-only flag 1 byte (any non-zero byte is
// 1), rest orientation 16 x f32, matrix 2 16 x f32, NUL-terminated name; then vector C 3 x f32, word D u32,
// word E u32. The resource's size field is left as it was.
#pragma once

#include <cstddef>

#include "math/e_matrix.h"
#include "math/e_quaternion.h"
#include "math/e_vector.h"
#include "resource/e_resource.h"
#include "resource/e_setheaparray.h"
#include "text/e_string.h"

EResourceSet* ECharacterSetOf();   // the "characters" set, whose heap holds every character's memory

class ERCharacter : public EResource {
    E_STORABLE_DECLARE(ERCharacter)

public:
    static constexpr u32 kVersion = 9;

    struct Bone {
        Bone();
        Bone& operator=(const Bone& other);          // copies the indices (the bone array moves bones so)

        // The bone's rest matrix: the rest orientation moved by the rest position, or the translation by
        // the rest position alone for a translation-only bone.
        void GetRestMatrix(EMatrix4& out) const;

        u32                                   word0;
        ESetHeapArray<u32, &ECharacterSetOf>  indices;
        EVector3                              restPosition;
        EQuaternion                           quaternion;
        EMatrix4                              restOrientation;
        EMatrix4                              matrix2;
        u32                                   translationOnly;   // 0 or 1
        EString                               name;
    };

    // Characters live in the characters set's heap; null when it has no room.
    static void* operator new(size_t size) noexcept;
    static void  operator delete(void* block) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }   // construct in place

    ERCharacter();
    ~ERCharacter() override;

    static void InstallReader();                     // the characters set makes characters

    // Header (or name) and payload. A payload cut short, or a count that cannot fit in it, leaves no bones.
    void ReadFromFile(EStream& stream) override;
    void Reload(EStream* stream) override;           // null stream: nothing

    s32  FindBone(const char* name) const;           // first bone of that name (A-Z equal a-z), or -1

    ESetHeapArray<Bone, &ECharacterSetOf> bones;
    EVector3                              vectorC;
    u32                                   wordD;
    u32                                   wordE;

private:
    bool ReadBody(EStream& stream, u32 size);
};
