// Morph lattices: three-dimensional grids of control points that bend the vertices bound to them.
//
// A lattice holds F frames of nx x ny x nz control points: frame 0 is the rest shape, every further frame a
// shape whose weight (a channel) mixes it in. The current grid is frame 0 plus the weighted offsets of the
// other frames; Update rebuilds it when a channel changed. A bound vertex keeps its cell and its fractional
// position inside the cell (FindCell), and Evaluate gives its deformed position: a tricubic spline through
// the 4 x 4 x 4 control points around the cell. The id's low byte ties the lattice to the vertices whose
// colour carries half of it (the sub-model shader binds them).
//
// Control points are three i16 with 12 fraction bits (value / 4096), in host order.
//
// Stored record, big-endian: u32 version (0; any other value ends the read), 128-byte name, u32 id, u32 nx,
// u32 ny, u32 nz, u32 frame count F, then, only when F > 1, F x nx x ny x nz points of 3 x f32 (frame by
// frame, x index outermost, z innermost). The point data is checked against the bytes given before anything
// is sized by it; a record that does not fit reads nothing (0). A lattice with fewer than 4 points on an
// axis has no cell: FindCell reports none and the shaders bind no vertex to it.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "math/e_vector.h"

class EMorphLattice {
public:
    static constexpr u32 kNameBytes = 128;
    static constexpr u32 kHeaderBytes = 152;
    static constexpr u32 kStoredPointBytes = 12;
    static constexpr f32 kFixedOne = 4096.0f;

    struct Point {
        s16 x, y, z;
    };

    EMorphLattice();

    // Reads a stored record; the bytes used, 0 when the record does not fit in `available`. A version other
    // than 0 uses its 4 bytes and leaves the lattice empty.
    u32  ReadFromMemory(const u8* cursor, u32 available);

    s32  GetChannelCount() const;                           // F - 1 when there are frames, else 0
    // Stores a channel weight; true when it changed (the lattice is then dirty), else the dirty mark.
    bool SetChannel(s32 channel, f32 value);
    f32  GetChannel(s32 channel) const;                     // 0 past the channels
    void Update();                                          // rebuilds the current grid when dirty

    // The cell around `p` and the fraction inside it; false when the lattice has no cell.
    bool FindCell(const EVector3& p, EVector3& fraction, u32& packedCell) const;
    // The spline position at a cell's fraction; false when the cell lies outside the grid.
    bool Evaluate(u32 packedCell, const EVector3& fraction, EVector3& out) const;

    void ComputeSplineWeights(f32 tension, f32 bias);
    static void HermiteBasis(f32 t, f32 h[4]);
    // truncate(value) as the console stores it in 16 bits: the conversion to 32 bits saturates (a NaN gives
    // the lowest value) and the low 16 bits are kept.
    static s16  TruncatedToShort(f32 value);
    f32  EvaluateSpline(const f32 p[4], f32 t) const;

    bool HasCells() const { return mNx >= 4 && mNy >= 4 && mNz >= 4 && !mFrames.empty(); }
    u8   GetIdByte() const { return u8(mId); }
    u32  GetId() const { return mId; }
    const char* GetName() const { return mName; }
    u32  GetSize(u32 axis) const { return axis == 0 ? mNx : axis == 1 ? mNy : mNz; }
    bool IsDirty() const { return mDirty != 0; }
    // A control point of frame f (F for the current grid); null past the grid.
    const Point* GetPoint(u32 frame, u32 x, u32 y, u32 z) const;
    const f32*   GetBounds() const { return mBounds; }     // min x, y, z, max x, y, z

private:
    size_t Index(u32 x, u32 y, u32 z) const { return (size_t(x) * mNy + y) * mNz + z; }
    void   ComputeBounds();
    void   MakeFrameOffsets();

    char             mName[kNameBytes];
    u32              mId;
    u32              mNx, mNy, mNz, mFrameCount;
    std::vector<Point> mFrames;        // mFrameCount grids, one after the other
    std::vector<Point> mCurrent;
    u32              mDeltaMark;
    u32              mDirty;
    std::vector<f32> mWeights;         // one a frame from 1 up
    f32              mBounds[6];
    f32              mReciprocal[3];
    f32              mD[4];            // spline coefficients d0 .. d3
};
