// Matrices through a storable stream: sixteen big-endian floats in index order, one 4-byte access each.
#include "io/e_storable.h"

EStorableStream& EStorableStream::WriteMatrix4(const f32* m)
{
    for (int i = 0; i < 16; ++i) {
        WriteBEF32(m[i]);
    }
    return *this;
}

EStorableStream& EStorableStream::ReadMatrix4(f32* m)
{
    for (int i = 0; i < 16; ++i) {
        ReadBEF32(m[i]);
    }
    return *this;
}
