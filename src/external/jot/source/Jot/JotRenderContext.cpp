// The rendering context and the render-state stack (see JotRenderContext.h).
#include "JotRenderContext.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "Jot.h"

// Keeps the matrix and colour transform in force while the display list is drawn, in two forms: a
// context that saves each separately and passes changes to the host, and a stack of combined 4x4
// entries that makes no host call. Applying changes the current value in place, so the matching
// push has to come first. After a push that answered false nothing was saved, and a pop would take
// back the state of an outer level instead. The context passes its own address as the colour
// state, so mColour must remain its first member.
static_assert(std::is_standard_layout_v<JotRenderingContext>, "the host reads the colour at the context's start");

namespace jotrendercontext {

constexpr float kIdentityMatrix[6] = {1, 0, 0, 1, 0, 0};
constexpr float kIdentityColour[8] = {1, 1, 1, 1, 0, 0, 0, 0};

JotRenderStateStack gStack;
bool                gLimitReported = false;

void Identity4(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1;
}

}   // namespace jotrendercontext

u32 gJotRenderOptions = 0;

JotRenderStateStack& JotGetRenderStateStack() { return jotrendercontext::gStack; }

void JotRenderLimitReached(const char* what)
{
    if (jotrendercontext::gLimitReported)
        return;
    jotrendercontext::gLimitReported = true;
    // snprintf cuts a long name, so the line and its terminator always fit the 160 bytes.
    char line[160];
    std::snprintf(line, sizeof(line), "Jot: %s is full; what lies deeper is not drawn", what);
    JotTraceText(line);
}

void JotResetRenderLimitReport() { jotrendercontext::gLimitReported = false; }

// ---- Rendering context ----------------------------------------------------------------------------------------

void JotRenderingContext::Reset()
{
    std::memcpy(mColour, jotrendercontext::kIdentityColour, sizeof mColour);
    std::memcpy(mMatrix, jotrendercontext::kIdentityMatrix, sizeof mMatrix);
    mColourCount = 0;
    mMatrixCount = 0;
}

bool JotRenderingContext::PushColour()
{
    if (mColourCount >= kJotColourSaves)
        return false;
    // Only a copy is saved; the current colour stays in force, so the next ApplyColour builds on
    // the parent's.
    std::memcpy(mColourStack[mColourCount++], mColour, sizeof mColour);
    return true;
}

// The host keeps the last colour it was sent until the next ApplyColour or SetAlphaMultiplier. On
// an empty stack nothing changes.
void JotRenderingContext::PopColour()
{
    if (mColourCount > 0)
        std::memcpy(mColour, mColourStack[--mColourCount], sizeof mColour);
}

void JotRenderingContext::ApplyColour(const float* colour)
{
    // Read whole first: the instance's floats and the context's cannot overlap, which the compiler cannot know.
    float t[8];
    std::memcpy(t, colour, sizeof t);
    // Offsets are summed without being scaled by a multiplier: a multiplier of 0.5 under 0.5 gives
    // 0.25, while an offset of 0.2 under 0.1 gives 0.3.
    for (u32 i = 0; i < 4; ++i) {
        mColour[i] *= t[i];
        mColour[4 + i] += t[4 + i];
    }
    if (gJotCallbacks.SetRenderState)
        gJotCallbacks.SetRenderState(this);
}

void JotRenderingContext::SetAlphaMultiplier(float alpha)
{
    // Replaces the inherited alpha instead of multiplying it, so a caller that needs the old value
    // back must push the colour first.
    mColour[0] = alpha;
    if (gJotCallbacks.SetRenderState)
        gJotCallbacks.SetRenderState(this);
}

bool JotRenderingContext::PushMatrix()
{
    if (mMatrixCount >= kJotMatrixSaves)
        return false;
    std::memcpy(mMatrixStack[mMatrixCount++], mMatrix, sizeof mMatrix);
    return true;
}

void JotRenderingContext::PopMatrix()
{
    if (mMatrixCount == 0)
        return;
    std::memcpy(mMatrix, mMatrixStack[--mMatrixCount], sizeof mMatrix);
    if (gJotCallbacks.SetViewTransform)
        gJotCallbacks.SetViewTransform(mMatrix);
}

void JotRenderingContext::ApplyMatrix(const float* local)
{
    float m[6];
    std::memcpy(m, local, sizeof m);
    const float* p = mMatrix;
    // Built in a separate array because every element still reads the old matrix through p. A
    // local translation of 10 in x under a scale of 2 and a translation of 5 gives 10 * 2 + 5 =
    // 25.
    const float out[6] = {
        m[0] * p[0] + m[1] * p[2],
        m[0] * p[1] + m[1] * p[3],
        m[2] * p[0] + m[3] * p[2],
        m[2] * p[1] + m[3] * p[3],
        m[4] * p[0] + m[5] * p[2] + p[4],
        m[4] * p[1] + m[5] * p[3] + p[5],
    };
    std::memcpy(mMatrix, out, sizeof mMatrix);
    if (gJotCallbacks.SetViewTransform)
        gJotCallbacks.SetViewTransform(mMatrix);
}

void JotRenderingContext::GetMatrix(float* out) const
{
    // The save depth decides, not the matrix: one applied with nothing pushed is held in mMatrix
    // but not answered here.
    std::memcpy(out, mMatrixCount ? mMatrix : jotrendercontext::kIdentityMatrix, 6 * sizeof(float));
}

void JotRenderingContext::GrowRectangle(float* r, const float* bounds) const
{
    const float* m = mMatrix;
    // All four corners are needed because a rotation can make any of them the extreme one. Under
    // {0, 1, -1, 0, 0, 0} the bounds 0, 0, 10, 20 become -20, 0, 0, 10. The rectangle only ever
    // grows, so the caller must give it a starting value.
    const float corners[4][2] = {
        {bounds[0], bounds[1]}, {bounds[2], bounds[1]}, {bounds[0], bounds[3]}, {bounds[2], bounds[3]}};
    for (const auto& c : corners) {
        const float x = m[0] * c[0] + m[2] * c[1] + m[4];
        const float y = m[1] * c[0] + m[3] * c[1] + m[5];
        if (x < r[0]) r[0] = x;
        if (y < r[1]) r[1] = y;
        if (x > r[2]) r[2] = x;
        if (y > r[3]) r[3] = y;
    }
}

// ---- Render-state stack ---------------------------------------------------------------------------------------

bool JotRenderStateStack::Init(u32 capacity)
{
    // Frees an earlier block first, so a repeated Init does not leak; a refused capacity therefore
    // leaves the stack empty, not as it was.
    Free();
    if (capacity == 0 || capacity > 0xFFFF)
        return false;
    // The 16 spare bytes cover the rounding up, which skips at most 15: a block at 0x1004 puts the
    // entries at 0x1010. mBlock keeps the unrounded address, the one JotFree must get.
    mBlock = JotAlloc(capacity * u32(sizeof(JotRenderState)) + 16);
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(mBlock) + 15) & ~uintptr_t(15);
    mEntries = reinterpret_cast<JotRenderState*>(aligned);
    mCapacity = u16(capacity);
    mIndex = 0;
    jotrendercontext::Identity4(mEntries[0].matrix);
    std::memcpy(mEntries[0].colour, jotrendercontext::kIdentityColour, sizeof mEntries[0].colour);
    return true;
}

void JotRenderStateStack::Free()
{
    if (mBlock)
        JotFree(mBlock);
    mBlock = nullptr;
    mEntries = nullptr;
    mCapacity = 0;
    mIndex = 0;
}

bool JotRenderStateStack::PushIdentity()
{
    // Entry 0 is the base and counts towards the capacity, so 128 entries take 127 pushes.
    if (!mEntries || u32(mIndex) + 1 >= mCapacity)
        return false;
    JotRenderState& top = mEntries[++mIndex];
    jotrendercontext::Identity4(top.matrix);
    std::memcpy(top.colour, jotrendercontext::kIdentityColour, sizeof top.colour);
    return true;
}

bool JotRenderStateStack::PushInstance(const float* m, const float* colour)
{
    if (!mEntries || u32(mIndex) + 1 >= mCapacity)
        return false;
    const JotRenderState& previous = mEntries[mIndex];
    // The new entry is filled before mIndex moves. It is never the previous entry, so the product
    // can be written straight into it while the parent's matrix is read.
    JotRenderState& top = mEntries[mIndex + 1];
    float local[16];
    jotrendercontext::Identity4(local);
    local[0] = m[0];
    local[1] = m[1];
    local[4] = m[2];
    local[5] = m[3];
    local[12] = m[4];
    local[13] = m[5];
    // Row vectors: the instance's matrix applies first, so it stands on the left.
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c) {
            float sum = 0;
            for (u32 k = 0; k < 4; ++k)
                sum += local[4 * r + k] * previous.matrix[4 * k + c];
            top.matrix[4 * r + c] = sum;
        }
    for (u32 i = 0; i < 4; ++i) {
        top.colour[i] = colour[i] * previous.colour[i];
        top.colour[4 + i] = colour[4 + i] + previous.colour[4 + i];
    }
    ++mIndex;
    return true;
}

void JotRenderStateStack::Pop()
{
    // The abandoned entry is not cleared, since either push overwrites all of its matrix and
    // colour.
    if (mIndex > 0)
        --mIndex;
}
