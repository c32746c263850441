// Curves: piecewise-linear functions written as short texts of integer points, and a person's set of them.
//
// A `Curve` holds up to `capacity` points (x, y) in ascending x, no two with the same x, with the reciprocal
// of each segment's width kept beside them. Points arrive through `AddPoint` or from a text: every piece from
// "(" to the next ")" that reads as two integers with the pattern "(%d;%d)" adds one point; other pieces, and
// pieces longer than 255 characters, are skipped, and an unclosed "(" ends the text. A point whose x is already
// there, or that finds the curve full, is dropped, so a full curve keeps the points that arrived first.
//
// Value at v: below or at the first x the first y, above the last x the last y, otherwise the interpolation
// on the segment whose left end is the last point below v (a v equal to a point's x interpolates on the
// segment to its left). A curve without points answers 0. The motive field names the motive a curve reads
// (-1 unset); its owner sets it.
//
// A `CurveSet` is a person's nine perception curves, reading the motives 5, 6, 7, 8, 9, 3, 13, 14, 15
// (energy, comfort, hunger, hygiene, bladder, mood, room, social, fun). Each starts with room for 4 points
// holding (-100;-100) and (100;100). It fills them from texts (its built-in ones, `kBuiltInTexts`, when the
// person's type names no string set) or from a string set of a resource file, string i + 1 for curve i.
// Application thread only.
#pragma once

#include "base/e_types.h"

class Interaction;
class PersonInterface;

struct CurvePoint {
    f32 x;
    f32 y;
};

class Curve {
public:
    static constexpr u32 kPieceCapacity = 256;   // a piece of text, "(" to ")", and its terminator

    Curve();
    ~Curve();
    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;

    void Reserve(s32 capacity);              // frees the points: count 0, room for `capacity` (0 when <= 0)
    void Clear() { mCount = 0; }             // keeps the room
    void AddPoint(f32 x, f32 y);
    void ParsePoints(const char* text);      // null adds nothing
    f32  GetValue(f32 v) const;

    s32               GetCount() const { return mCount; }
    s32               GetCapacity() const { return mCapacity; }
    const CurvePoint& GetPoint(s32 i) const { return mPoints[i]; }   // 0 <= i < count
    f32               GetInverseWidth(s32 i) const { return mInverseWidths[i]; }   // 0 <= i < count - 1
    s32               GetMotive() const { return mMotive; }
    void              SetMotive(s32 motive) { mMotive = motive; }

private:
    CurvePoint* mPoints;
    f32*        mInverseWidths;   // segment i: 1 / (x[i + 1] - x[i])
    s32         mCount;
    s32         mCapacity;
    s32         mMotive;
};

// For each curve i of `curves[0..count)`: clears it, then parses string i + 1 of the string set with that id in
// the resource file of that ResFile index, when there is such a string.
void LoadCurvesFromStrings(Curve* curves, s32 count, u32 fileIndex, u16 stringSetId);

class CurveSet {
public:
    static constexpr s32 kCurveCount = 9;
    static constexpr s32 kStartingCapacity = 4;
    static constexpr u32 kStringCapacity = 2048;   // a curve text longer than this is cut
    static const s32         kMotives[kCurveCount];
    static const char* const kBuiltInTexts[kCurveCount];

    // `motives` are the owner's 16 motives, which the curves read.
    CurveSet(PersonInterface* owner, const f32* motives);
    CurveSet(const CurveSet&) = delete;
    CurveSet& operator=(const CurveSet&) = delete;

    // For i below n and the curve count: clears curve i, then parses texts[i] into it when it is not null.
    void LoadFromTexts(const char* const* texts, s32 n);
    // For each curve i: clears it, then parses string i + 1 of the string set with that id in the resource file
    // of that ResFile index, when there is such a string.
    void LoadFromStrings(u32 fileIndex, u16 stringSetId);

    // The owner's happiness: the mean of the curves' values at their motives (0 for a set without curves).
    f32 Evaluate() const;
    // The predicted happiness: the same mean with each motive first moved by the entry's advertisement for it,
    // scaled by the owner's personality where the advertisement asks for it. A null entry gives 0.
    f32 EvaluateAdvertised(Interaction* entry) const;

    s32              GetCount() const { return mCount; }
    Curve*           GetCurve(s32 i) { return i >= 0 && i < mCount ? &mCurves[i] : nullptr; }
    const Curve*     GetCurve(s32 i) const { return i >= 0 && i < mCount ? &mCurves[i] : nullptr; }
    PersonInterface* GetOwner() const { return mOwner; }
    const f32*       GetMotives() const { return mMotives; }

private:
    f32 EvaluateAdvertised(Interaction* entry, bool moved) const;

    Curve*           mCurves;   // the records below
    s32              mCount;
    Curve            mRecords[kCurveCount];
    PersonInterface* mOwner;
    const f32*       mMotives;
};
