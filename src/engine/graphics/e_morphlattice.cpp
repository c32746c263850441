/*
 * Reads a stored lattice into fixed-point grids, mixes them by channel weight and evaluates the
 * mix as a spline. Loading measures the bounds on frame 0 and rewrites the later frames as offsets
 * from it. SetChannel touches only a weight and the dirty mark, so Update has to run before
 * Evaluate shows the change. FindCell uses the bounds of frame 0, so a vertex's cell does not
 * depend on the weights. Positions enter FindCell and leave Evaluate in units of 1/4096.
 */
#include "graphics/e_morphlattice.h"

#include <cstring>
#include <limits>

#include "base/e_endian.h"

namespace {

} // namespace

s16 EMorphLattice::TruncatedToShort(f32 value)
{
    // Out-of-range values and NaN are settled before the cast, which C++ leaves undefined for
    // them. Keeping the low half turns 32768 into -32768, and a value saturated at the top into
    // -1.
    s32 whole;
    if (!(value == value) || value <= -2147483648.0f)
        whole = std::numeric_limits<s32>::min();
    else if (value >= 2147483648.0f)
        whole = std::numeric_limits<s32>::max();
    else
        whole = s32(value);
    return s16(u16(u32(whole)));
}

namespace {

// a * b, false when it passes `limit`.
bool MultiplyWithin(u64& a, u64 b, u64 limit)
{
    // Dividing first keeps the product from wrapping: with limit 10, 4 times 3 fails because 4
    // exceeds 10 / 3 = 3.
    if (b != 0 && a > limit / b)
        return false;
    a *= b;
    return a <= limit;
}

f32 Clamp01(f32 t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

} // namespace

EMorphLattice::EMorphLattice()
    : mName{}, mId(0), mNx(0), mNy(0), mNz(0), mFrameCount(0), mDeltaMark(0), mDirty(1), mBounds{},
      mReciprocal{}, mD{}
{
    // Tension 0 and bias 1 give d = 0, 1, -1, 1: the curve leaves p[1] with slope p[1] - p[0] and
    // reaches p[2] with slope p[3] - p[2].
    ComputeSplineWeights(0.0f, 1.0f);
}

void EMorphLattice::ComputeSplineWeights(f32 tension, f32 bias)
{
    mD[0] = (1.0f - tension) / 2.0f * (1.0f - bias);
    mD[1] = (1.0f - tension) / 2.0f * (1.0f + bias);
    mD[2] = mD[0] - mD[1];
    mD[3] = mD[1] - mD[0];
}

u32 EMorphLattice::ReadFromMemory(const u8* cursor, u32 available)
{
    // Each return of 0 comes before the reset, so a record that does not fit leaves the earlier
    // contents in place.
    if (available < 4)
        return 0;
    if (EBE::Read32(cursor) != 0) {
        *this = EMorphLattice();
        return 4;
    }
    if (available < kHeaderBytes)
        return 0;
    const u32 nx = EBE::Read32(cursor + 136), ny = EBE::Read32(cursor + 140), nz = EBE::Read32(cursor + 144);
    const u32 frames = EBE::Read32(cursor + 148);
    u64       points = 0;
    if (frames > 1) {
        // Every factor is checked against what the record can hold before anything is sized by it.
        const u64 limit = (available - kHeaderBytes) / kStoredPointBytes;
        // Two frames of 4 x 4 x 4 make 128 points and need 1536 bytes after the header.
        points = nx;
        // An empty grid would leave the frame count (and the weights sized by it) unbounded.
        if (!MultiplyWithin(points, ny, limit) || !MultiplyWithin(points, nz, limit) ||
            !MultiplyWithin(points, frames, limit) || points == 0)
            return 0;
    }

    *this = EMorphLattice();
    std::memcpy(mName, cursor + 4, kNameBytes);
    mId = EBE::Read32(cursor + 132);
    mNx = nx;
    mNy = ny;
    mNz = nz;
    mFrameCount = frames;
    if (frames <= 1)
        return kHeaderBytes;

    mFrames.resize(size_t(points));
    // This grid holds zeros until the first Update, which the constructor's dirty mark makes do a
    // rebuild.
    mCurrent.resize(size_t(points / frames));
    mWeights.assign(frames - 1, 0.0f);
    const u8* at = cursor + kHeaderBytes;
    for (Point& p : mFrames) {
        p.x = TruncatedToShort(EBE::ReadF32(at) * kFixedOne);
        p.y = TruncatedToShort(EBE::ReadF32(at + 4) * kFixedOne);
        p.z = TruncatedToShort(EBE::ReadF32(at + 8) * kFixedOne);
        at += kStoredPointBytes;
    }
    ComputeBounds();
    MakeFrameOffsets();
    return u32(at - cursor);
}

void EMorphLattice::ComputeBounds()
{
    for (f32& b : mBounds)
        b = 0.0f;
    for (f32& r : mReciprocal)
        r = 0.0f;
    bool first = true;
    // The outer layer is left out because a cell's curve runs between the second and third of its
    // four control points on an axis.
    for (u32 x = 1; x + 1 < mNx; ++x) {
        for (u32 y = 1; y + 1 < mNy; ++y) {
            for (u32 z = 1; z + 1 < mNz; ++z) {
                const Point& p = mFrames[Index(x, y, z)];
                const f32    v[3] = { f32(p.x), f32(p.y), f32(p.z) };
                for (u32 a = 0; a < 3; ++a) {
                    if (first || v[a] < mBounds[a])
                        mBounds[a] = v[a];
                    if (first || v[a] > mBounds[3 + a])
                        mBounds[3 + a] = v[a];
                }
                first = false;
            }
        }
    }
    // Without interior points there is nothing to measure; an empty extent maps every point to 0.
    for (u32 a = 0; a < 3 && !first; ++a) {
        const f32 extent = mBounds[3 + a] - mBounds[a];
        mReciprocal[a] = extent != 0.0f ? 1.0f / extent : 0.0f;
    }
}

void EMorphLattice::MakeFrameOffsets()
{
    // A second pass would subtract frame 0 twice.
    if (mDeltaMark)
        return;
    const size_t grid = mCurrent.size();
    for (u32 f = 1; f < mFrameCount; ++f) {
        for (size_t i = 0; i < grid; ++i) {
            Point&       p = mFrames[f * grid + i];
            const Point& base = mFrames[i];
            // The difference may wrap, and the sum wraps back: from 30000 to -30000 is stored as
            // 5536, and at weight 1 Update gets 35536, which truncates to -30000.
            p.x = s16(u16(p.x) - u16(base.x));
            p.y = s16(u16(p.y) - u16(base.y));
            p.z = s16(u16(p.z) - u16(base.z));
        }
    }
    mDeltaMark = 1;
}

s32 EMorphLattice::GetChannelCount() const
{
    return !mFrames.empty() && mFrameCount > 1 ? s32(mFrameCount - 1) : 0;
}

bool EMorphLattice::SetChannel(s32 channel, f32 value)
{
    if (channel < 0 || channel >= GetChannelCount())
        return mDirty != 0;
    if (mWeights[size_t(channel)] == value)
        return mDirty != 0;
    mWeights[size_t(channel)] = value;
    mDirty = 1;
    return true;
}

f32 EMorphLattice::GetChannel(s32 channel) const
{
    return channel >= 0 && channel < GetChannelCount() ? mWeights[size_t(channel)] : 0.0f;
}

void EMorphLattice::Update()
{
    if (!mDirty)
        return;
    const size_t grid = mCurrent.size();
    for (size_t i = 0; i < grid; ++i)
        mCurrent[i] = mFrames[i];
    for (u32 f = 1; f < mFrameCount && grid != 0; ++f) {
        const f32 w = mWeights[f - 1];
        if (w == 0.0f)
            continue;
        for (size_t i = 0; i < grid; ++i) {
            Point&       c = mCurrent[i];
            const Point& d = mFrames[f * grid + i];
            // Truncation happens after each frame, so small shares can vanish: an offset of 1 at
            // weight 0.5 adds nothing to 0.
            c.x = TruncatedToShort((c.x / kFixedOne + d.x / kFixedOne * w) * kFixedOne);
            c.y = TruncatedToShort((c.y / kFixedOne + d.y / kFixedOne * w) * kFixedOne);
            c.z = TruncatedToShort((c.z / kFixedOne + d.z / kFixedOne * w) * kFixedOne);
        }
    }
    mDirty = 0;
}

const EMorphLattice::Point* EMorphLattice::GetPoint(u32 frame, u32 x, u32 y, u32 z) const
{
    if (x >= mNx || y >= mNy || z >= mNz || mCurrent.empty())
        return nullptr;
    if (frame == mFrameCount)
        return &mCurrent[Index(x, y, z)];
    // From frame 1 up these are offsets from frame 0, not positions.
    return frame < mFrameCount ? &mFrames[frame * mCurrent.size() + Index(x, y, z)] : nullptr;
}

bool EMorphLattice::FindCell(const EVector3& p, EVector3& fraction, u32& packedCell) const
{
    if (!HasCells())
        return false;
    const f32 v[3] = { p.x, p.y, p.z };
    const u32 n[3] = { mNx, mNy, mNz };
    f32       frac[3];
    u32       cell[3];
    for (u32 a = 0; a < 3; ++a) {
        const f32 t = Clamp01((v[a] - mBounds[a]) * mReciprocal[a]) * f32(n[a] - 3);
        s32       c = s32(t);
        // The upper bound belongs to the last cell: with 6 points there are 3 cells, t = 3 gives
        // cell 2 and fraction 1.
        if (c > s32(n[a] - 4))
            c = s32(n[a] - 4);
        cell[a] = u32(c);
        frac[a] = t - f32(c);
    }
    fraction = EVector3{ frac[0], frac[1], frac[2] };
    // Evaluate unpacks the same layout: cell (2, 1, 3) becomes 0x02010003.
    packedCell = (cell[0] << 24) + (cell[1] << 16) + cell[2];
    return true;
}

bool EMorphLattice::Evaluate(u32 packedCell, const EVector3& fraction, EVector3& out) const
{
    const u32 cx = packedCell >> 24, cy = (packedCell >> 16) & 0xFF, cz = packedCell & 0xFFFF;
    if (!HasCells() || cx + 3 >= mNx || cy + 3 >= mNy || cz + 3 >= mNz)
        return false;
    f32 result[3];
    for (u32 a = 0; a < 3; ++a) {
        f32 r[4];
        for (u32 i = 0; i < 4; ++i) {
            f32 q[4];
            for (u32 j = 0; j < 4; ++j) {
                f32 column[4];
                for (u32 k = 0; k < 4; ++k) {
                    // The cell index names the first of four points on each axis. Collapsing z,
                    // then y, then x takes 16 + 4 + 1 splines per coordinate.
                    const Point& p = mCurrent[Index(cx + i, cy + j, cz + k)];
                    column[k] = f32(a == 0 ? p.x : a == 1 ? p.y : p.z);
                }
                q[j] = EvaluateSpline(column, fraction.z);
            }
            r[i] = EvaluateSpline(q, fraction.y);
        }
        result[a] = EvaluateSpline(r, fraction.x);
    }
    out = EVector3{ result[0], result[1], result[2] };
    return true;
}

void EMorphLattice::HermiteBasis(f32 t, f32 h[4])
{
    const f32 t2 = t * t, t3 = t2 * t;
    h[0] = 2.0f * t3 - 3.0f * t2 + 1.0f;
    h[1] = 3.0f * t2 - 2.0f * t3;
    h[2] = t3 - 2.0f * t2 + t;
    h[3] = t3 - t2;
}

f32 EMorphLattice::EvaluateSpline(const f32 p[4], f32 t) const
{
    f32 h[4];
    HermiteBasis(t, h);
    // The four factors add up to 1, so shifting all the points shifts the result equally.
    return p[0] * (-h[2] * mD[1]) + p[1] * (h[0] + h[2] * mD[3] - h[3] * mD[0]) +
           p[2] * (h[1] + h[2] * mD[0] + h[3] * mD[2]) + p[3] * (h[3] * mD[1]);
}
