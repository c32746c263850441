// The drawing state of the rendering walk.
//
// `JotRenderingContext` holds the current 2x3 matrix and colour transform with a save stack of each; every
// change of either reaches the host (`SetViewTransform` with the six floats of the matrix, `SetRenderState`
// with the context, whose first eight floats are the colour transform). The render-state stack is the
// player-wide alternative form: full 4x4 matrices with their colour transforms, one entry an instance.
//
// Both have fixed sizes (16 colour and 16 matrix saves, 128 render-state entries). A push that does not fit
// answers false and changes nothing, so that the walk leaves the deeper subtree undrawn instead of writing past
// the stack; the walk reports it once (JotRenderLimitReached).
//
// Matrices: a, b, c, d, tx, ty; a point (x, y) maps to (a x + c y + tx, b x + d y + ty). Colour transforms:
// multipliers alpha, red, green, blue, then offsets alpha, red, green, blue.
#pragma once

#include "base/e_types.h"

constexpr u32 kJotColourSaves = 16;
constexpr u32 kJotMatrixSaves = 16;
constexpr u32 kJotRenderStateEntries = 128;

class JotRenderingContext {
public:
    JotRenderingContext() { Reset(); }

    void  Reset();                                   // identity matrix and colour, both stacks empty
    bool  PushColour();                              // false: the colour stack is full
    void  PopColour();                               // restores the saved colour (no host call)
    void  ApplyColour(const float* colour);          // multiply the multipliers, add the offsets; SetRenderState
    void  SetAlphaMultiplier(float alpha);           // the morph's cross-fade; SetRenderState
    bool  PushMatrix();                              // false: the matrix stack is full
    void  PopMatrix();                               // restores the saved matrix; SetViewTransform
    void  ApplyMatrix(const float* local);           // current = local, then current; SetViewTransform
    // The current matrix while a matrix is pushed; the identity when the matrix stack is empty.
    void  GetMatrix(float* out) const;
    // Extends {xmin, ymin, xmax, ymax} by the four corners of `bounds` under the current matrix.
    void  GrowRectangle(float* rectangle, const float* bounds) const;

    const float* Colour() const { return mColour; }
    const float* Matrix() const { return mMatrix; }
    u32          ColourDepth() const { return mColourCount; }
    u32          MatrixDepth() const { return mMatrixCount; }

private:
    // The order the host sees through SetRenderState: the colour transform first.
    float mColour[8];
    float mMatrix[6];
    float mColourStack[kJotColourSaves][8];
    float mMatrixStack[kJotMatrixSaves][6];
    u32   mColourCount;
    u32   mMatrixCount;
};

// One render-state entry: a 4x4 matrix in row order (rows (a, b, 0, 0), (c, d, 0, 0), (0, 0, 1, 0),
// (tx, ty, 0, 1); a row vector is multiplied from the left), then a colour transform: 96 bytes.
struct JotRenderState {
    float matrix[16];
    float colour[8];
};
static_assert(sizeof(JotRenderState) == 96);

class JotRenderStateStack {
public:
    bool  Init(u32 capacity);                        // from the general pool, 16-byte aligned; entry 0 identity
    void  Free();
    bool  PushIdentity();                            // false: full
    // A new top: the instance's matrix (as a 4x4) times the previous top's, the colour multipliers multiplied
    // and the offsets added. False: full.
    bool  PushInstance(const float* matrix, const float* colour);
    void  Pop();                                     // never below entry 0
    u16   Index() const { return mIndex; }
    u16   Capacity() const { return mCapacity; }
    const JotRenderState* Top() const { return mEntries ? &mEntries[mIndex] : nullptr; }

private:
    void*           mBlock = nullptr;
    JotRenderState* mEntries = nullptr;
    u16             mCapacity = 0;
    u16             mIndex = 0;
};

// What a drawing host makes of the two states it is handed: a colour byte under one channel's multiplier and
// offset (clamped to 0..1, then rounded to a byte), and a point under the six floats of a view transform.
inline u8 JotTransformChannel(u32 byte, float multiplier, float offset)
{
    float v = float(byte & 0xFF) / 255.0f * multiplier + offset;
    v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    return u8(v * 255.0f + 0.5f);
}

inline void JotTransformPoint(const float* m, float x, float y, float* outX, float* outY)
{
    *outX = m[0] * x + m[2] * y + m[4];
    *outY = m[1] * x + m[3] * y + m[5];
}

// The player's render-state stack (made at JotInit, freed at JotShutdown) and the bit of the render option
// word (gJotRenderOptions, Jot.h) that draws with it instead of the context.
JotRenderStateStack& JotGetRenderStateStack();
constexpr u32 kJotRenderWithStateStack = 0x04;

// One Trace line the first time since JotInit that a stack limit leaves something undrawn.
void JotRenderLimitReached(const char* what);
void JotResetRenderLimitReport();
