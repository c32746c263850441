// The Math object's functions (see JotMath.h).
#include "JotMath.h"

#include <cmath>

#include "JotMemberNames.h"
#include "JotPrimitive.h"
#include "JotRandom.h"

namespace jotmath {

enum FunctionId : u32 {
    kSin = 1, kCos = 2, kAtan2 = 3, kRound = 4, kMin = 5, kMax = 6, kAbs = 7, kAcos = 8, kAsin = 9, kAtan = 10,
    kCeil = 11, kExp = 12, kFloor = 13, kLog = 14, kPow = 15, kRandom = 16, kSqrt = 17, kTan = 18, kFunctionIds = 19,
};

JotNativeFunction* gFunctions[kFunctionIds] = {};

JotValue* Argument(int i)
{
    JotValue* value = JotNativeArgument(i);
    return value ? value : JotUndefined();
}

float NumberArgument(int i) { return Argument(i)->toNumber(); }

JotValue* Number(float value) { return JotNumber::Create(value); }

// The one-argument functions: the single-precision form of the C function.
template <float (*F)(float)>
JotValue* Unary(JotValue*, int argc)
{
    return argc < 1 ? nullptr : Number(F(NumberArgument(0)));
}

template <float (*F)(float, float)>
JotValue* Binary(JotValue*, int argc)
{
    return argc < 2 ? nullptr : Number(F(NumberArgument(0), NumberArgument(1)));
}

float Sin(float a) { return std::sin(a); }
float Cos(float a) { return std::cos(a); }
float Acos(float a) { return std::acos(a); }
float Asin(float a) { return std::asin(a); }
float Atan(float a) { return std::atan(a); }
float Ceil(float a) { return std::ceil(a); }
float Exp(float a) { return std::exp(a); }
float Floor(float a) { return std::floor(a); }
float Log(float a) { return std::log(a); }
float Sqrt(float a) { return std::sqrt(a); }
float Tan(float a) { return std::tan(a); }
float Atan2(float y, float x) { return std::atan2(y, x); }
float Pow(float a, float b) { return std::pow(a, b); }

// The half is added in single precision, so the float just below 0.5 sums to 1 and rounds up.
JotValue* Round(JotValue*, int argc)
{
    if (argc < 1)
        return nullptr;
    const float a = NumberArgument(0);
    const float moved = a > 0.0f ? a + 0.5f : a - 0.5f;
    return JotInteger::Create(JotFloatToInteger(moved));
}

// One comparison: when either number is NaN it fails, and both answer the number of a.
JotValue* Min(JotValue*, int argc)
{
    if (argc < 2)
        return nullptr;
    const float a = NumberArgument(0);
    const float b = NumberArgument(1);
    return Number(a >= b ? b : a);
}

JotValue* Max(JotValue*, int argc)
{
    if (argc < 2)
        return nullptr;
    const float a = NumberArgument(0);
    const float b = NumberArgument(1);
    return Number(a <= b ? b : a);
}

// A defined integer stays an integer (the lowest one, whose absolute value has no 32-bit form, stays as it
// is, as two's complement negation leaves it); anything else becomes a number.
JotValue* Abs(JotValue*, int argc)
{
    if (argc < 1)
        return nullptr;
    JotValue* a = Argument(0);
    if (a->GetType() == kJotTypeInteger && a->IsDefined()) {
        const s32 v = a->toInteger();
        return JotInteger::Create(v < 0 ? s32(0u - u32(v)) : v);
    }
    return Number(std::fabs(a->toNumber()));
}

// The word converted to a float (24 bits kept, so the highest words give exactly 1) times 2^-32.
JotValue* Random(JotValue*, int)
{
    const float word = float(JotPlayerRandom().Next());
    return Number(word * (1.0f / 4294967296.0f));
}

JotNativeFunctionPtr FunctionOf(u32 id)
{
    switch (id) {
    case kSin: return Unary<Sin>;
    case kCos: return Unary<Cos>;
    case kAtan2: return Binary<Atan2>;
    case kRound: return Round;
    case kMin: return Min;
    case kMax: return Max;
    case kAbs: return Abs;
    case kAcos: return Unary<Acos>;
    case kAsin: return Unary<Asin>;
    case kAtan: return Unary<Atan>;
    case kCeil: return Unary<Ceil>;
    case kExp: return Unary<Exp>;
    case kFloor: return Unary<Floor>;
    case kLog: return Unary<Log>;
    case kPow: return Binary<Pow>;
    case kRandom: return Random;
    case kSqrt: return Unary<Sqrt>;
    case kTan: return Unary<Tan>;
    default: return nullptr;
    }
}

}   // namespace jotmath


JotMathObj* JotMathObj::Create() { return new JotMathObj(); }

JotValue* JotMathObj::objectMemberLookup(const JotNativeString& name)
{
    if (const JotMemberName* entry = kJotMathNames.Lookup(name.c_str(), name.Length()))
        if (JotValue* function = MethodValue(entry->id))
            return function;
    return JotObject::objectMemberLookup(name);
}

JotValue* JotMathObj::MethodValue(u32 id)
{
    JotNativeFunctionPtr function = jotmath::FunctionOf(id);
    if (!function)
        return nullptr;
    JotNativeFunction*& cache = jotmath::gFunctions[id];
    if (!cache) {
        cache = JotNativeFunction::Create(function);
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

void JotMathObj::CleanNativeFunctions()
{
    for (JotNativeFunction*& cache : jotmath::gFunctions)
        if (cache) {
            cache->SetLockCount(0);
            cache->Release(JOT_HERE);
            cache = nullptr;
        }
}
