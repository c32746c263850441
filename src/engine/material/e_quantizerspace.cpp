// The quantizers' shared working space and default allocators.
#include "material/e_quantizerspace.h"

#include "memory/e_heap.h"

namespace EQuantizerSpace {

void BuildYuv(EMatrix4& toWorking, EMatrix4& toRgb)
{
    // The weights in the columns, U and V moved to be positive, then a third of them.
    EMatrix4::SetIdentity(toWorking);
    const f32 weights[3][3] = {
        {0.299f, -0.1474f, 0.615f},
        {0.587f, -0.2895f, -0.515f},
        {0.114f, 0.4369f, -0.1f},
    };
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            toWorking.At(row, column) = weights[row][column];
    EMatrix4::Translate(toWorking, EVector3{0.0f, 127.5f, 127.5f});
    EMatrix4::PostScale(toWorking, EVector3{1.0f, 0.33333334f, 0.33333334f});
    EMatrix4::InvertAffine(toRgb, toWorking);
}

void Transform(const EMatrix4& matrix, f32 r, f32 g, f32 b, f32* out)
{
    EVector4 v;
    EMatrix4::TransformVector4(v, EVector4{r, g, b, 1.0f}, matrix);
    out[0] = Clamp255(v.x);
    out[1] = Clamp255(v.y);
    out[2] = Clamp255(v.z);
}

f32 Clamp255(f32 v)
{
    if (v < 0.0f)
        return 0.0f;
    return v > 255.0f ? 255.0f : v;
}

void* AllocFromVMHeap(u32 size) { return EHeap::GetVMHeap()->Alloc(size); }
void  FreeToVMHeap(void* memory) { EHeap::GetVMHeap()->Free(memory); }

} // namespace EQuantizerSpace
