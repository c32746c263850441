// The underscore properties of character instances: scripts read and write _x, _alpha, _rotation ... as
// members of an instance; the numeric ones go through GetProperty and SetProperty by index, which the
// property actions and the Color class use as well, and _width and _height through the instance's bounds.
//
// Matrices are (a, b, c, d, tx, ty). A pure scale has b = 0 and c = 0; len = sqrt(a² + b²) (a for a pure
// scale) and cos0 = a / len (1 for a pure scale). A matrix whose a is 0 while b or c is not, or whose first
// column is zero, has no usable cos0: reads then take the columns' lengths and the scale, width and height
// setters leave it as it is rather than divide by zero.
#include <cmath>

#include "base/e_endian.h"

#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotMemberNames.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotPrimitive.h"
#include "JotRender.h"
#include "JotRenderContext.h"
#include "JotString.h"
#include "JotTextField.h"
#include "movie/JotImage.h"

namespace jotproperties {

constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453290f;
constexpr float kMinimumScale = 1.1322573f;     // the floor of a width or height assignment
// Stands in for a width or height of zero, and in the pure-scale branch of SetProperty it is also
// the lowest ratio applied.
constexpr float kMinimumRatio = 0.0001f;

// Other callers pass these indices as well, so an entry inserted in the middle would shift every
// one behind it. kPropertyCount bounds SetProperty and doubles as the not-yet-chosen index in
// objectMemberSet.
enum PropertyIndex : u32 {
    kX, kY, kXScale, kYScale, kWidth, kHeight, kRotation, kAlpha, kRedOffset, kGreenOffset, kBlueOffset,
    kVisible, kPropertyCount,
};

// Member ids of the MovieClip names table.
enum MemberId : u32 {
    // The values must agree with the ids in kJotMovieClipNames. Counting from 1 puts
    // kIdSetInterval at 24, and objectMemberLookup maps the range 24 to 29 onto global function
    // indices 0 to 5.
    kIdX = 1, kIdY, kIdXScale, kIdYScale, kIdCurrentFrame, kIdTotalFrames, kIdAlpha, kIdVisible, kIdWidth,
    kIdHeight, kIdRotation, kIdTarget, kIdFramesLoaded, kIdName, kIdDropTarget, kIdUrl, kIdHighQuality,
    kIdFocusRect, kIdSoundBufTime, kIdQuality, kIdXMouse, kIdYMouse, kIdExtern, kIdSetInterval,
    kIdBoolean = 29,
};

struct Shape {
    bool  pure;
    float len;
    float cos0;      // 0: degenerate
};

// A matrix scaled by 2 and turned 60 degrees has the first column (1, 1.732), so len is 2 and cos0
// is 0.5; a / cos0 then gives the scale 2 back. For a pure scale len is a itself and keeps its
// sign.
Shape ShapeOf(const float* m)
{
    Shape s;
    s.pure = m[1] == 0.0f && m[2] == 0.0f;
    if (s.pure) {
        s.len = m[0];
        s.cos0 = 1.0f;
        return s;
    }
    s.len = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    s.cos0 = s.len != 0.0f ? m[0] / s.len : 0.0f;
    return s;
}

float ColumnLength(float x, float y) { return std::sqrt(x * x + y * y); }

// Whether a live instance's kind has a timeline (sprites and movies).
JotTimelineInst* TimelineOf(JotCIH* instance)
{
    const u32 type = instance->GetType();
    // The cast below holds for these two kinds only; for the rest, and for an instance without
    // data, the frame members yield null.
    if ((type != kJotTypeSprite && type != kJotTypeMovie) || !instance->Data())
        return nullptr;
    return static_cast<JotTimelineInst*>(instance->Data());
}

// Declared ahead because GrowBy and GrowByList call each other, once per nesting level of the
// display lists.
void GrowBy(JotCIH* instance, JotRenderingContext& context, float* rectangle);

void GrowByList(const JotDisplayList* list, JotRenderingContext& context, float* rectangle)
{
    const JotDisplayListState* state = list ? list->State() : nullptr;
    if (!state)
        return;
    for (JotCIH* child = state->First(); child; child = child->Next()) {
        if (!child->IsDefined() || child->GetType() == kJotTypeLevelPlaceholder)
            continue;
        // A child without data passes this test too; GrowBy checks the data itself before reading
        // any.
        if (child->Data() && child->Data()->clipDepth != -1)
            continue;   // masks add nothing to what is seen
        GrowBy(child, context, rectangle);
    }
}

// Concatenates the instance's matrix and grows the rectangle by what it holds. A subtree deeper than the
// context's matrix saves adds nothing.
void GrowBy(JotCIH* instance, JotRenderingContext& context, float* rectangle)
{
    if (!context.PushMatrix())
        return;
    // The instance's own matrix counts: with nothing else on the context, a shape 50 wide under a
    // scale of 2 measures 100.
    context.ApplyMatrix(instance->Matrix());
    JotCharacterInst* data = instance->Data();
    switch (instance->GetType()) {
    case kJotTypeSprite:
    case kJotTypeMovie:
    case kJotTypeButton:
        if (data)
            GrowByList(data->DisplayList(), context, rectangle);
        break;
    case kJotTypeTextField:
        if (data)
            context.GrowRectangle(rectangle, static_cast<JotTextFieldInst*>(data)->rectangle);
        break;
    case kJotTypeShape:
    case kJotTypeStaticText:
        if (data && data->character) {
            // The record holds big-endian floats, so they are converted into a local array instead
            // of handing out a pointer into the image.
            float bounds[4];
            for (u32 i = 0; i < 4; ++i)
                bounds[i] = EBE::ReadF32(data->character + 0x08 + 4 * i);
            context.GrowRectangle(rectangle, bounds);
        }
        break;
    default:
        break;   // morphs and placeholder levels
    }
    // Each case has to reach this pop. A return inside the switch would leave this matrix on the
    // shared context and distort whatever is measured next.
    context.PopMatrix();
}

// The slash or dot path of the instance, as the interpreter names it.
void PathOf(JotCIH* instance, bool slash, JotNativeString& out)
{
    // Cleared first, so that without an interpreter the caller gets an empty path and not its old
    // text.
    out = JotNativeString();
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (!interpreter)
        return;
    if (slash)
        interpreter->_getSlashPath(instance, out);
    else
        interpreter->_getDotPath(instance, out);
}

// The product of the instance's matrix and its ancestors', concatenated from the instance up.
void PointerSpace(JotCIH* instance, float* p)
{
    p[0] = 1; p[1] = 0; p[2] = 0; p[3] = 1; p[4] = 0; p[5] = 0;
    for (JotCIH* at = instance; at; at = at->Parent()) {
        const float* l = at->Matrix();
        // Each new element needs several old ones, so the previous product is copied before p is
        // overwritten.
        const float q[6] = {p[0], p[1], p[2], p[3], p[4], p[5]};
        p[0] = l[0] * q[0] + l[1] * q[2];
        p[1] = l[0] * q[1] + l[1] * q[3];
        p[2] = l[2] * q[0] + l[3] * q[2];
        p[3] = l[2] * q[1] + l[3] * q[3];
        p[4] = l[4] * q[0] + l[5] * q[2] + q[4];
        p[5] = l[4] * q[1] + l[5] * q[3] + q[5];
    }
}

}   // namespace jotproperties

using namespace jotproperties;

void JotCIH::GetBounds(JotCIH* instance, float* rectangle)
{
    // The box starts inside out, so the first extent added replaces both its minimum and its
    // maximum.
    rectangle[0] = 1e9f;
    rectangle[1] = 1e9f;
    rectangle[2] = -1e9f;
    rectangle[3] = -1e9f;
    if (instance)
        GrowBy(instance, JotGetRenderingContext(), rectangle);
    // Untouched start values mean that nothing was drawn below the instance, or that it was null;
    // the result is then an empty box at the origin.
    if (rectangle[0] == 1e9f && rectangle[1] == 1e9f && rectangle[2] == -1e9f && rectangle[3] == -1e9f)
        rectangle[0] = rectangle[1] = rectangle[2] = rectangle[3] = 0;
}

float JotCIH::GetProperty(u32 index)
{
    const float* m = mMatrix;
    const Shape s = ShapeOf(m);
    switch (index) {
    case kX:
        if (GetType() == kJotTypeTextField && IsDefined() && mData) {
            const JotTextFieldInst* field = static_cast<const JotTextFieldInst*>(mData);
            // For these two modes, while bit 0 of change is clear, the text is laid out before the
            // position is read.
            if ((field->autoSize == 1 || field->autoSize == 2) && !(field->change & 1))
                LayoutText();
        }
        return mMatrix[4];
    case kY: return m[5];
    case kXScale:
        if (s.pure)
            return m[0] * 100.0f;
        // At exactly 90 degrees a is 0 and cannot be divided by cos0, so the column's length
        // serves as the scale.
        return (s.cos0 != 0.0f ? m[0] / s.cos0 : s.len) * 100.0f;
    case kYScale:
        if (s.pure)
            return m[3] * 100.0f;
        // Dividing d by cos0 keeps the sign of a flipped y axis: turned 60 degrees with d = -0.5,
        // the result is -100. The column length used for cos0 = 0 is never negative.
        return (s.cos0 != 0.0f ? m[3] / s.cos0 : ColumnLength(m[2], m[3])) * 100.0f;
    case kWidth:
    case kHeight: {
        float r[4];
        GetBounds(this, r);
        const float extent = index == kWidth ? r[2] - r[0] : r[3] - r[1];
        return extent >= 0.0f ? extent : 0.0f;   // also not-a-number
    }
    case kRotation: {
        // Once a rotation has been assigned, the stored angle answers, free of the rounding that a
        // trip through the matrix would add.
        if (mRotation)
            return *mRotation;
        if (s.pure)
            return 0.0f;
        // Rounding can push cos0 just past 1, where acos has no result, hence the clamp. As acos
        // covers only 0 to 180, the sign of b picks the side: (0.5, -0.866) reads as -60.
        const float degrees = std::acos(std::fmax(-1.0f, std::fmin(1.0f, s.cos0))) * kDegreesPerRadian;
        return m[1] < 0.0f ? -degrees : degrees;
    }
    case kAlpha: return mColour[0] * 100.0f;
    case kRedOffset: return mColour[5] * 255.0f;
    case kGreenOffset: return mColour[6] * 255.0f;
    case kBlueOffset: return mColour[7] * 255.0f;
    case kVisible: return (mFlags & kJotFlagVisible) ? 1.0f : 0.0f;
    default: return -1.0f;
    }
}

void JotCIH::SetProperty(u32 index, float v, bool scriptFlag)
{
    if (index >= kPropertyCount)
        return;
    float* m = mMatrix;
    // Taken before any case writes to the matrix, so len and cos0 describe the old transform
    // throughout.
    const Shape s = ShapeOf(m);
    switch (index) {
    case kX: m[4] = v; break;
    case kY: m[5] = v; break;
    case kXScale: {
        const float scale = v * 0.01f;
        if (s.pure) {
            m[0] = scale;
        } else if (s.len != 0.0f) {
            const float a = m[0], b = m[1];
            // Only the length of the first column changes: (3, 4) has len 5, and 200 percent turns
            // it into (1.2, 1.6), which points the same way with length 2.
            m[0] = scale * a / s.len;
            m[1] = scale * b / s.len;
        }
        break;
    }
    case kYScale: {
        const float scale = v * 0.01f;
        if (s.pure) {
            m[3] = scale;
        } else if (s.len != 0.0f) {
            const float a = m[0], b = m[1];
            // The second column is rebuilt at a right angle to the first, which drops any skew:
            // with a first column of (3, 4), 200 percent gives (-1.6, 1.2).
            m[2] = -scale * b / s.len;
            m[3] = scale * a / s.len;
        }
        break;
    }
    case kWidth:
    case kHeight: {
        if (v < 0.0f)
            return;
        if (v == 0.0f)
            v = kMinimumRatio;
        float r[4];
        GetBounds(this, r);
        const float extent = index == kWidth ? r[2] - r[0] : r[3] - r[1];
        // Written as a negated comparison so that a not-a-number extent is turned away along with
        // zero, before the division.
        if (!(extent > 0.0f))
            return;   // nothing to scale (or a mirrored bounds)
        if (s.pure) {
            // The bounds already include the present scale, so that scale is multiplied by wanted
            // over measured: 50 wide at scale 1, set to 100, gives ratio 2 and 200 percent.
            const float ratio = std::fmax(v / extent, kMinimumRatio);
            const float percent = std::fmax((index == kWidth ? m[0] : m[3]) * ratio * 100.0f, kMinimumScale);
            // The nested call writes the matrix and marks the transform as set by script, whatever
            // scriptFlag this call was given; returning keeps the last line from clearing that
            // mark.
            SetProperty(index == kWidth ? kXScale : kYScale, percent, true);
            return;
        }
        if (s.cos0 == 0.0f)
            return;
        const float current = (index == kWidth ? m[0] : m[3]) / s.cos0;
        const float k = std::fmax(current + (v - extent) / extent, kMinimumScale);
        const float b = m[1];
        // The pair cos0 and b / len is a unit vector along the old first column, so the column
        // written here has length k and the angle is kept.
        if (index == kWidth) {
            m[1] = k * b / s.len;
            m[0] = k * s.cos0;
        } else {
            m[2] = -k * b / s.len;
            m[3] = k * s.cos0;
        }
        break;
    }
    case kRotation: {
        // Large angles lose their full turns first, then anything above 180 moves to the negative
        // side: 630 becomes 270 and then -90.
        if (v > 180.0f || v < -180.0f)
            v = std::fmod(v, 360.0f);
        if (v > 180.0f)
            v -= 360.0f;
        // The angle gets its storage at the first assignment. If the pool is exhausted, the matrix
        // and the flags stay as they were.
        if (!mRotation) {
            mRotation = static_cast<float*>(JotPoolAlloc(sizeof(float)));
            if (!mRotation)
                return;
        }
        *mRotation = v;
        // Both scales must be read from the old matrix before it is rebuilt as a scaled rotation
        // without skew. With both at 2, an angle of 90 gives about (0, 2, -2, 0).
        const float sx = s.cos0 != 0.0f ? m[0] / s.cos0 : s.len;
        const float sy = s.cos0 != 0.0f ? m[3] / s.cos0 : ColumnLength(m[2], m[3]);
        const float radians = v * kRadiansPerDegree;
        const float c = std::cos(radians), n = std::sin(radians);
        m[0] = sx * c;
        m[1] = sx * n;
        m[2] = -sy * n;
        m[3] = sy * c;
        break;
    }
    // Negative values are clamped to 0, but there is no upper limit: 150 is stored as 1.5.
    case kAlpha: mColour[0] = v < 0.0f ? 0.0f : v * 0.01f; break;
    // The factor is 1/255, the inverse of what GetProperty applies, so 255 is stored as 1. The
    // offsets and visibility return early and leave the script-transform flag alone.
    case kRedOffset: mColour[5] = v * 0.003921569f; return;
    case kGreenOffset: mColour[6] = v * 0.003921569f; return;
    case kBlueOffset: mColour[7] = v * 0.003921569f; return;
    case kVisible:
        mFlags = v > 0.5f ? (mFlags | kJotFlagVisible) : (mFlags & ~kJotFlagVisible);
        return;
    default: return;
    }
    mFlags = scriptFlag ? (mFlags | kJotFlagScriptTransform) : (mFlags & ~kJotFlagScriptTransform);
}

JotValue* JotCIH::objectMemberLookup(const JotNativeString& name)
{
    if (!IsInstance())
        return nullptr;
    // A text field's own members come first and hide table entries of the same name.
    if (GetType() == kJotTypeTextField)
        if (JotValue* own = JotTextFieldLookup(this, name))
            return own;
    const JotMemberName* entry = kJotMovieClipNames.Lookup(name.c_str(), name.Length());
    if (!entry)
        return nullptr;
    switch (entry->id) {
    case kIdX: return JotNumber::Create(GetProperty(kX));
    case kIdY: return JotNumber::Create(GetProperty(kY));
    case kIdXScale: return JotNumber::Create(GetProperty(kXScale));
    case kIdYScale: return JotNumber::Create(GetProperty(kYScale));
    case kIdAlpha: return JotNumber::Create(GetProperty(kAlpha));
    case kIdVisible: return JotBoolean::Create(GetProperty(kVisible) == 1.0f);
    case kIdWidth: return JotNumber::Create(GetProperty(kWidth));
    case kIdHeight: return JotNumber::Create(GetProperty(kHeight));
    case kIdRotation: return JotNumber::Create(GetProperty(kRotation));
    case kIdCurrentFrame:
        // The stored frame counts from 0 and scripts count from 1.
        if (JotTimelineInst* timeline = TimelineOf(this))
            return JotNumber::Create(float(timeline->currentFrame + 1));
        return nullptr;
    case kIdTotalFrames:
    case kIdFramesLoaded:
        if (JotTimelineInst* timeline = TimelineOf(this))
            return JotNumber::Create(timeline->character
                                         ? float(EBE::ReadS32(timeline->character + JotLayout::kTimelineFrameCount))
                                         : 0.0f);
        return nullptr;
    case kIdTarget: {
        JotNativeString path;
        PathOf(this, true, path);
        // An empty slash path is reported as "/"; _url below makes no such substitution.
        if (path.IsEmpty())
            path.Assign("/");
        return JotString::Create(path);
    }
    case kIdUrl: {
        JotNativeString path;
        PathOf(this, false, path);
        return JotString::Create(path);
    }
    case kIdName: return JotString::Create(mName);
    case kIdXMouse:
    case kIdYMouse: {
        JotAnimationPoolData* player = JotGetPlayerObject();
        if (!player)
            return nullptr;
        float p[6];
        PointerSpace(this, p);
        const float dx = float(player->PointerX()) - p[4];
        const float dy = float(player->PointerY()) - p[5];
        return JotNumber::Create(entry->id == kIdXMouse ? dx * p[0] - dy * p[1] : dx * p[2] + dy * p[3]);
    }
    default:
        if (entry->id >= kIdSetInterval && entry->id <= kIdBoolean)
            return JotGetGlobalFunction(JotGlobalFunctionIndex(entry->id - kIdSetInterval));
        // Ids without a case of their own end up here; a null from this call passes them on to
        // MethodValue.
        if (JotValue* format = JotTextFormatMethod(entry->id))   // getNewTextFormat, getTextFormat, setTextFormat
            return format;
        return JotCharacterInst::MethodValue(entry->id);
    }
}

bool JotCIH::objectMemberSet(const JotNativeString& name, JotValue* value)
{
    const u32 type = GetType();
    if (!IsDefined() || (type != kJotTypeSprite && type != kJotTypeMovie && type != kJotTypeButton &&
                         type != kJotTypeTextField && type != kJotTypeLevelPlaceholder))
        return false;
    if (type == kJotTypeTextField && JotTextFieldSet(this, name, value))
        return true;
    const JotMemberName* entry = kJotMovieClipNames.Lookup(name.c_str(), name.Length());
    if (!entry)
        return false;
    // Event names are stored as handlers and bypass the numeric conversion below.
    if (entry->id >= kJotMemberFirstEvent && entry->id <= kJotMemberLastEvent)
        return SetHandlerMember(name, value);
    u32 index = kPropertyCount;
    switch (entry->id) {
    case kIdX: index = kX; break;
    case kIdY: index = kY; break;
    case kIdXScale: index = kXScale; break;
    case kIdYScale: index = kYScale; break;
    case kIdAlpha: index = kAlpha; break;
    case kIdVisible: index = kVisible; break;
    case kIdWidth: index = kWidth; break;
    case kIdHeight: index = kHeight; break;
    case kIdRotation: index = kRotation; break;
    case kIdName: {
        if (!value)
            return false;
        JotNativeHash* siblings = mParent ? mParent->GetNativeHash() : nullptr;
        // The old name is removed only if it still leads to this instance; otherwise a sibling
        // registered under the same name would lose its entry. This has to precede the change of
        // mName, which is the key.
        if (siblings && !mName.IsEmpty() && siblings->Lookup(mName) == this)
            siblings->Unset(mName);
        JotNativeString text;
        value->toString(text);
        mName = text;
        if (siblings && !mName.IsEmpty())
            siblings->Set(mName, this);
        return true;
    }
    default: return false;
    }
    if (!value || !value->IsDefined())
        return false;
    // Passing true marks the transform as set by script for those properties that touch the flag.
    SetProperty(index, value->toNumber(), true);
    return true;
}
