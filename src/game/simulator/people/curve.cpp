/*
 * Maps motive values to happiness through small point-based functions and averages the results. A
 * Curve needs Reserve before AddPoint, which accepts points in any order, keeps them sorted and
 * rebuilds the segment reciprocals that GetValue multiplies by. A CurveSet starts its curves as
 * straight lines, and a later load replaces the points within the same room. Evaluate and
 * EvaluateAdvertised share one loop over the owner's motives, so their results differ only by the
 * advertised changes and can be compared directly.
 */
#include "simulator/people/curve.h"

#include <cstring>
#include <new>

#include "foundation/fixedstring.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/quickdataresfile.h"
#include "simulator/people/autonomy.h"
#include "simulator/people/personinterface.h"
#include "text/e_scan.h"

// ---- Curve --------------------------------------------------------------------------------------------

Curve::Curve() : mPoints(nullptr), mInverseWidths(nullptr), mCount(0), mCapacity(0), mMotive(-1) {}

Curve::~Curve() { Reserve(0); }

void Curve::Reserve(s32 capacity)
{
    delete[] mPoints;
    delete[] mInverseWidths;
    mPoints = nullptr;
    mInverseWidths = nullptr;
    mCount = 0;
    mCapacity = 0;
    if (capacity <= 0)
        return;
    mPoints = new (std::nothrow) CurvePoint[u32(capacity)];
    // A curve of n points has n - 1 segments, so a single point needs no reciprocals.
    mInverseWidths = capacity > 1 ? new (std::nothrow) f32[u32(capacity - 1)] : nullptr;
    // Without its arrays the curve has no room at all.
    if (!mPoints || (capacity > 1 && !mInverseWidths)) {
        // Frees whichever array did succeed. The nested call returns at the capacity test, so it
        // goes no deeper.
        Reserve(0);
        return;
    }
    mCapacity = capacity;
}

void Curve::AddPoint(f32 x, f32 y)
{
    if (mCount >= mCapacity)
        return;
    s32 position = mCount;
    if (mCount > 0) {
        if (x == mPoints[0].x)
            return;
        if (x < mPoints[0].x) {
            position = 0;
        } else {
            for (s32 i = 1; i < mCount; ++i) {
                if (x == mPoints[i].x)
                    return;
                if (x < mPoints[i].x) {
                    position = i;
                    break;
                }
            }
        }
    }
    // Shifting runs from the end so that no point is overwritten before it is copied. Duplicates
    // have already returned, so the order stays strictly ascending.
    for (s32 i = mCount; i > position; --i)
        mPoints[i] = mPoints[i - 1];
    mPoints[position] = {x, y};
    ++mCount;
    // An insertion splits or adds a segment, so all widths are redone. Distinct x values keep the
    // divisor from being zero.
    for (s32 i = 0; i + 1 < mCount; ++i)
        mInverseWidths[i] = 1.0f / (mPoints[i + 1].x - mPoints[i].x);
}

void Curve::ParsePoints(const char* text)
{
    if (!text)
        return;
    const char* at = text;
    for (;;) {
        const char* open = std::strchr(at, '(');
        if (!open)
            return;
        const char* close = std::strchr(open, ')');
        if (!close)
            return;
        // A piece that does not fit the buffer with its terminator is skipped whole.
        const size_t length = size_t(close - open) + 1;
        if (length < kPieceCapacity) {
            char piece[kPieceCapacity];
            std::memcpy(piece, open, length);
            piece[length] = 0;
            int x = 0, y = 0;
            if (ESscanf(piece, "(%d;%d)", &x, &y) == 2)
                AddPoint(f32(x), f32(y));
        }
        // Continues behind the closing bracket even when the piece was rejected, so one bad piece
        // doesn't stop the ones after it.
        at = close + 1;
    }
}

f32 Curve::GetValue(f32 v) const
{
    if (mCount <= 0)
        return 0.0f;
    const s32 last = mCount - 1;
    if (v > mPoints[last].x)
        return mPoints[last].y;
    // Since v is not above the last x, the search always steps past the last point. Any i it stops
    // on therefore has a right neighbour and a reciprocal.
    s32 i = last;
    while (i >= 0 && !(v > mPoints[i].x))
        --i;
    if (i < 0)
        return mPoints[0].y;
    // On the built-in energy curve, v = -86 lies halfway between -100 and -72, giving -100 + 14 /
    // 28 * 190 = -5.
    return mPoints[i].y + (v - mPoints[i].x) * mInverseWidths[i] * (mPoints[i + 1].y - mPoints[i].y);
}

// ---- CurveSet -----------------------------------------------------------------------------------------

const s32 CurveSet::kMotives[kCurveCount] = {5, 6, 7, 8, 9, 3, 13, 14, 15};

// Entry i belongs to the motive at kMotives[i], so both lists must keep the same order. No text
// has more than 4 points, which is the room each curve starts with.
const char* const CurveSet::kBuiltInTexts[kCurveCount] = {
    "(-100;-100) (-72;90) (100;90)",            // energy
    "(-100;-100) (-80;-30) (-45;0) (10;10)",    // comfort
    "(-100;-100) (-25;40) (50;50)",             // hunger
    "(-100;-100) (25;25) (-35;15)",             // hygiene: out of order, sorted as the points arrive
    "(-100;-100) (-20;-20) (0;0) (50;25)",      // bladder
    "(-100;-100) (-50;-80)",                    // mood
    "(-100;-100) (-25;40) (50;50)",             // room
    "(-100;-100) (0;65) (75;75)",               // social
    "(-100;-100) (0;65) (75;75)",               // fun
};

CurveSet::CurveSet(PersonInterface* owner, const f32* motives)
    : mCurves(mRecords), mCount(kCurveCount), mOwner(owner), mMotives(motives)
{
    // The two points make each curve return the motive itself between -100 and 100 until a load
    // replaces them.
    for (s32 i = 0; i < kCurveCount; ++i) {
        Curve& curve = mRecords[i];
        curve.Reserve(kStartingCapacity);
        curve.SetMotive(kMotives[i]);
        curve.AddPoint(-100.0f, -100.0f);
        curve.AddPoint(100.0f, 100.0f);
    }
}

void CurveSet::LoadFromTexts(const char* const* texts, s32 n)
{
    // Curves from n on keep their current points, while a null text leaves its curve empty, and an
    // empty curve adds 0 to the mean.
    for (s32 i = 0; i < n && i < mCount; ++i) {
        mCurves[i].Clear();
        if (texts && texts[i])
            mCurves[i].ParsePoints(texts[i]);
    }
}

void LoadCurvesFromStrings(Curve* curves, s32 count, u32 fileIndex, u16 stringSetId)
{
    ObjectDatabase* database = gObjectDatabase;
    QuickDataResFile* file = database ? database->GetResFile(s32(fileIndex)) : nullptr;
    char buffer[CurveSet::kStringCapacity];
    FixedString text(buffer, s32(sizeof(buffer)));
    for (s32 i = 0; i < count; ++i) {
        curves[i].Clear();
        // Without this, the previous curve's text could be parsed again when nothing new is read.
        // With no database or file, every curve ends up empty.
        text.Clear();
        if (file)
            file->GetString(text, stringSetId, u32(i + 1));
        if (text.Length() > 0)
            curves[i].ParsePoints(text.CStr());
    }
}

void CurveSet::LoadFromStrings(u32 fileIndex, u16 stringSetId)
{
    LoadCurvesFromStrings(mCurves, mCount, fileIndex, stringSetId);
}

f32 CurveSet::Evaluate() const
{
    // The null entry is never touched, because the shared loop reads it only when moved is true.
    return EvaluateAdvertised(nullptr, false);
}

f32 CurveSet::EvaluateAdvertised(Interaction* entry) const
{
    return entry ? EvaluateAdvertised(entry, true) : 0.0f;
}

f32 CurveSet::EvaluateAdvertised(Interaction* entry, bool moved) const
{
    if (mCount <= 0)
        return 0.0f;
    f32 sum = 0.0f;
    for (s32 i = 0; i < mCount; ++i) {
        const Curve& curve = mCurves[i];
        const s32 motive = curve.GetMotive();
        f32 v = mMotives && motive >= 0 && motive < 16 ? mMotives[motive] : 0.0f;
        if (moved) {
            // The advertisement: personality code, base and range.
            const s32 code = entry->GetMotiveFirst(u32(motive));
            const f32 base = entry->GetMotiveLow(u32(motive));
            const f32 range = entry->GetMotiveSpan(u32(motive));
            // Code 0 takes the full range whatever the personality.
            f32 change = base + range;
            if (code != 0) {
                // For example, base 10000, range 20000 and a trait of 300 give 16000, or 24000
                // when inverted (trait 700). A code outside the table leaves the trait at 0, so
                // only the base counts.
                const PersonalityAdvertRow* row = PersonalityAdvertTable::Find(code);
                f32 trait = row && mOwner ? f32(mOwner->GetPersonData(u32(row->field))) : 0.0f;
                if (row && row->inverted)
                    trait = 1000.0f - trait;
                change = base + (range * trait) / 1000.0f;
            }
            // Advertisements are in thousandths of a motive point, so a change of 16000 moves the
            // motive by 16. The sum isn't clamped, as GetValue is flat beyond the end points.
            v += change * 0.001f;
        }
        sum += curve.GetValue(v);
    }
    return sum / f32(mCount);
}
