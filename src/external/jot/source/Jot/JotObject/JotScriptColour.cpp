// The script Color (see JotScriptColour.h).
#include "JotObject/JotScriptColour.h"

#include "JotCIH.h"
#include "JotCollector.h"
#include "JotPrimitive.h"
#include "string/StringPool.h"

namespace jotscriptcolour {

// The colour transform's slots: multipliers alpha, red, green, blue, then the four offsets.
constexpr u32 kAlphaMultiplier = 0, kRedMultiplier = 1, kGreenMultiplier = 2, kBlueMultiplier = 3;
constexpr u32 kAlphaOffset = 4, kRedOffset = 5, kGreenOffset = 6, kBlueOffset = 7;
// The instance properties of the three colour offsets (0 to 255).
constexpr u32 kRedOffsetProperty = 8, kGreenOffsetProperty = 9, kBlueOffsetProperty = 10;
// Turns a script offset into the stored fraction: 255 becomes 1.0 and 51 becomes about 0.2.
constexpr float kOffsetStep = 1.0f / 255.0f;

// These values index the name, function and cache arrays alike, so a new method needs its entry at
// the same position in the names and the functions, before kMethodCount.
enum Method : u32 { kSetRGB, kGetRGB, kGetTransform, kSetTransform, kMethodCount };

const u32 kNames[kMethodCount] = {JotBuiltinIndex("setRGB"), JotBuiltinIndex("getRGB"),
                                  JotBuiltinIndex("getTransform"), JotBuiltinIndex("setTransform")};

// Shared by all Color objects: a slot is filled when its method is first looked up and emptied
// again by CleanNativeFunctions.
JotNativeFunction* gMethods[kMethodCount] = {};

// The transform members, in the order getTransform sets them, with their slot and scale.
struct Member {
    const char* name;
    u32         slot;
    // Chooses the script scale: multipliers are percentages, where 100 stands for 1.0, and offsets
    // count up to 255 for 1.0.
    bool        multiplier;
};
constexpr Member kMembers[] = {
    {"ra", kRedMultiplier, true},  {"ga", kGreenMultiplier, true}, {"ba", kBlueMultiplier, true},
    {"aa", kAlphaMultiplier, true}, {"rb", kRedOffset, false},     {"gb", kGreenOffset, false},
    {"bb", kBlueOffset, false},     {"ab", kAlphaOffset, false},
};

// The live target of a Color this; null for anything else.
JotCIH* TargetOf(JotValue* self)
{
    // The type test is what makes the cast below valid, since the this value is not known to be a
    // Color.
    if (!self || !self->IsDefined() || self->GetType() != kJotTypeColor)
        return nullptr;
    JotCIH* target = static_cast<JotScriptColour*>(self)->Target();
    // Holding a reference does not guarantee that the target is still defined, so this is tested
    // at every call.
    return target && target->IsDefined() ? target : nullptr;
}

JotValue* SetRGB(JotValue* self, int argc)
{
    JotCIH* target = TargetOf(self);
    JotValue* first = JotNativeArgument(0);
    if (!target || argc < 1 || !first)
        return JotUndefined();   // without an argument nothing changes
    // The number is read as 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0, and bits above
    // the low 24 are ignored.
    const s32 v = first->toInteger();
    target->SetProperty(kRedOffsetProperty, float((v >> 16) & 255), false);
    target->SetProperty(kGreenOffsetProperty, float((v >> 8) & 255), false);
    target->SetProperty(kBlueOffsetProperty, float(v & 255), false);
    // The copy is taken after the three property writes; taken earlier, it would put back the
    // values from before them.
    float colour[8];
    for (u32 i = 0; i < 8; ++i)
        colour[i] = target->ColourTransform()[i];
    // With the colour multipliers at zero the target's own colours drop out and only the offsets
    // remain. The alpha multiplier is kept.
    colour[kRedMultiplier] = colour[kGreenMultiplier] = colour[kBlueMultiplier] = 0.0f;
    target->SetColourTransform(colour);
    target->SetFlags(target->Flags() | kJotFlagScriptTransform);
    return JotUndefined();
}

JotValue* GetRGB(JotValue* self, int)
{
    JotCIH* target = TargetOf(self);
    if (!target)
        return JotUndefined();
    // Only the offsets are read, so the multipliers have no influence on the result.
    const float* colour = target->ColourTransform();
    // The conversion cuts off the fraction: offsets of 1.0, 0.5 and 0 become 255, 127 and 0, which
    // pack to 0xFF7F00.
    const s32 r = s32(colour[kRedOffset] * 255.0f);
    const s32 g = s32(colour[kGreenOffset] * 255.0f);
    const s32 b = s32(colour[kBlueOffset] * 255.0f);
    return JotInteger::Create(s32(u32(r) << 16 | u32(g) << 8 | u32(b)));
}

JotValue* GetTransform(JotValue* self, int argc)
{
    JotCIH* target = TargetOf(self);
    // Any argument at all makes the call answer undefined.
    if (!target || argc != 0)
        return JotUndefined();
    const float* colour = target->ColourTransform();
    JotObject* object = JotObject::Create();
    for (const Member& member : kMembers) {
        // A multiplier of 0.5 is reported as 50 and an offset of 0.5 as 127, since the fraction is
        // cut off.
        const float scaled = colour[member.slot] * (member.multiplier ? 100.0f : 255.0f);
        object->Hash().Set(JotNativeString(member.name), JotInteger::Create(s32(scaled)));
    }
    return object;
}

JotValue* SetTransform(JotValue* self, int argc)
{
    JotCIH* target = TargetOf(self);
    JotValue* first = JotNativeArgument(0);
    // Only a plain object is accepted; values of other types leave the transform unchanged.
    if (!target || argc < 1 || !first || !first->IsDefined() || first->GetType() != kJotTypeObject)
        return JotUndefined();
    JotNativeHash* members = first->GetNativeHash();
    // Starting from the current transform means that members missing from the argument keep their
    // present values.
    float colour[8];
    for (u32 i = 0; i < 8; ++i)
        colour[i] = target->ColourTransform()[i];
    for (const Member& member : kMembers)
        if (JotValue* value = members ? members->Lookup(JotNativeString(member.name)) : nullptr)
            colour[member.slot] = float(value->toInteger()) * (member.multiplier ? 0.01f : kOffsetStep);
    target->SetColourTransform(colour);
    return JotUndefined();
}

// The order must follow the Method enum, because the lookup uses one index for both name and
// function.
const JotNativeFunctionPtr kFunctions[kMethodCount] = {SetRGB, GetRGB, GetTransform, SetTransform};

}   // namespace jotscriptcolour


JotScriptColour* JotScriptColour::Create(JotValue* target)
{
    JotScriptColour* colour = new JotScriptColour();
    // A target of any other kind is not kept; the Color is still made, but its methods then find
    // no target and answer undefined.
    if (target && target->IsDefined()) {
        const u32 type = target->GetType();
        if (type == kJotTypeSprite || type == kJotTypeTextField || type == kJotTypeMovie) {
            colour->mTarget = static_cast<JotCIH*>(target);
            colour->mTarget->AddRef(JOT_HERE);
        }
    }
    return colour;
}

JotValue* JotScriptColour::objectMemberLookup(const JotNativeString& name)
{
    for (u32 m = 0; m < jotscriptcolour::kMethodCount; ++m)
        if (name.SameName(StringPool::Builtin(jotscriptcolour::kNames[m]).c_str())) {
            // A reference to the slot itself, so that the assignment below fills the shared cache.
            JotNativeFunction*& cache = jotscriptcolour::gMethods[m];
            if (!cache) {
                cache = JotNativeFunction::Create(jotscriptcolour::kFunctions[m]);
                // The lock and the extra reference keep the function alive between lookups, when
                // no script may be holding it; CleanNativeFunctions undoes both.
                cache->SetLockCount(1);
                cache->AddRef(JOT_HERE);
            }
            return cache;
        }
    return nullptr;
}

void JotScriptColour::ReleaseTarget()
{
    // The field is emptied before the release, so the reference cannot be given back twice.
    if (JotCIH* target = mTarget) {
        mTarget = nullptr;
        target->Release(JOT_HERE);
    }
}

void JotScriptColour::DestroyGCPointers()
{
    ReleaseTarget();
    JotObject::DestroyGCPointers();
}

void JotScriptColour::MarkGCPointers()
{
    JotObject::MarkGCPointers();
    // The target is held outside the member hash, so the base class's marking does not cover it.
    JotMarkReference(this, mTarget, "target");
}

// In the collector's sweep the target was let go through DestroyGCPointers already.
JotScriptColour::~JotScriptColour()
{
    if (!gJotSweepInProgress)
        ReleaseTarget();
}

void JotScriptColour::CleanNativeFunctions()
{
    for (JotNativeFunction*& cache : jotscriptcolour::gMethods)
        if (cache) {
            // The lock is taken off first, because the function may be gone once its reference is
            // released. The emptied slot lets a later lookup create a new one.
            cache->SetLockCount(0);
            cache->Release(JOT_HERE);
            cache = nullptr;
        }
}
