// The script Array's methods: concat, join and toString, pop, push, shift, unshift, reverse, sort, sortOn,
// splice and slice. Each is a native function made on first lookup and kept, with a lock count of 1, until
// the player shuts down; join and toString share one.
//
// Every method first checks that its this is a defined Array and otherwise answers undefined. Holes read as
// undefined wherever a method copies or compares elements. Sorting works on a referenced copy of the element
// pointers with a merge sort that stays in range whatever the comparison answers (a script comparator may
// answer anything, or change the array meanwhile), and then writes the copy back.
#include "JotArray.h"

#include <cstdlib>
#include <cstring>

#include "JotActionInterpreter.h"
#include "JotMemoryPool.h"
#include "JotNativeHash.h"
#include "JotObject/JotScriptFunction.h"
#include "JotPrimitive.h"
#include "JotString.h"

namespace jotarraymethods {

enum MethodId : u32 {
    kConcat = 2, kJoin = 3, kPop = 4, kPush = 5, kShift = 6, kUnshift = 7, kReverse = 8, kSort = 9,
    kSplice = 10, kSlice = 11, kSortOn = 12, kToString = 13, kMethodIds = 14,
};

JotNativeFunction* gMethods[kMethodIds] = {};

JotArray* ThisArray(JotValue* self)
{
    return self && self->GetType() == kJotTypeArray && self->IsDefined() ? static_cast<JotArray*>(self) : nullptr;
}

// The argument i (0: the first); undefined when it is missing.
JotValue* Argument(int i)
{
    JotValue* value = JotNativeArgument(i);
    return value ? value : JotUndefined();
}

s32 IntegerArgument(int i) { return Argument(i)->toInteger(); }

JotValue* Concat(JotValue* self, int argc)
{
    JotArray* array = ThisArray(self);
    if (!array)
        return nullptr;
    JotArray* result = JotArray::Create();
    for (s32 i = 0; i < array->Length(); ++i)
        result->SetAt(result->Length(), array->At(i));
    for (int k = 0; k < argc; ++k) {
        JotValue* item = Argument(k);
        if (JotArray* other = ThisArray(item)) {
            for (s32 i = 0; i < other->Length(); ++i)
                result->SetAt(result->Length(), other->At(i));
        } else {
            result->SetAt(result->Length(), item);
        }
    }
    return result;
}

JotValue* Join(JotValue* self, int argc)
{
    JotArray* array = ThisArray(self);
    if (!array)
        return nullptr;
    JotNativeString separator(",");
    if (argc > 0)
        Argument(0)->toString(separator);
    JotNativeString text;
    array->Join(separator.c_str(), text);
    return JotString::Create(text);
}

// pop and shift hand the array's reference on the element to the caller (the method call releases it once
// the result is on the stack); an element that is undefined keeps no reference, as the caller releases none.
JotValue* HandOver(JotValue* element)
{
    if (!element)
        return nullptr;
    if (element->IsUndefined()) {
        element->Release(JOT_HERE);
        return nullptr;
    }
    return element;
}

JotValue* Pop(JotValue* self, int)
{
    JotArray* array = ThisArray(self);
    return array ? HandOver(array->TakeLast()) : nullptr;
}

JotValue* Shift(JotValue* self, int)
{
    JotArray* array = ThisArray(self);
    return array ? HandOver(array->TakeFirst()) : nullptr;
}

JotValue* Push(JotValue* self, int argc)
{
    JotArray* array = ThisArray(self);
    if (!array)
        return nullptr;
    for (int i = 0; i < argc; ++i)
        array->SetAt(array->Length(), Argument(i));
    return JotInteger::Create(array->Length());
}

// Arguments that would take the array past its bound on indices are not stored: nothing moves then.
JotValue* Unshift(JotValue* self, int argc)
{
    JotArray* array = ThisArray(self);
    if (!array)
        return nullptr;
    if (argc > 0 && array->OpenGap(0, argc))
        for (int k = 0; k < argc; ++k)
            array->SetAt(k, Argument(k));
    return JotInteger::Create(array->Length());
}

JotValue* Reverse(JotValue* self, int)
{
    JotArray* array = ThisArray(self);
    if (!array)
        return nullptr;
    array->Reverse();
    return array;
}

// ---- Sorting ------------------------------------------------------------------------------------------------

enum class Order { kText, kComparator, kField };

struct SortRun {
    Order                 order = Order::kText;
    JotValue*             comparator = nullptr;
    JotValue*             comparatorThis = nullptr;
    JotNativeString       field;
};

int CompareText(JotValue* x, JotValue* y)
{
    JotNativeString a, b;
    x->toString(a);
    y->toString(b);
    return std::strcmp(a.c_str(), b.c_str());
}

// The comparator is called with the first element as argument 1 (pushed last), inside a call state of its
// own; its answer's integer is the comparison. Once the interpreter stops (a bound reached) every
// comparison is 0.
int CompareByFunction(const SortRun& run, JotValue* x, JotValue* y)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (!interpreter || interpreter->Stopping())
        return 0;
    JotValueStack& values = interpreter->Values();
    const u32 before = values.Count();
    const u32 save = interpreter->PushCallState();
    int result = 0;
    if (interpreter->Push(y) && interpreter->Push(x)) {
        interpreter->callFunction(run.comparatorThis, run.comparator, 2);
        if (values.Count() > before && values.Top())
            result = values.Top()->toInteger();
    }
    interpreter->PopCallState(save);
    values.PopTo(before);
    return result;
}

// Plain objects compare by the field's member (equal when either lacks it), arrays by the element the
// field names as an index; any other pair is equal.
int CompareByField(const SortRun& run, JotValue* x, JotValue* y)
{
    if (x->GetType() == kJotTypeObject && y->GetType() == kJotTypeObject) {
        JotValue* a = static_cast<JotObject*>(x)->Hash().Lookup(run.field);
        JotValue* b = static_cast<JotObject*>(y)->Hash().Lookup(run.field);
        return a && b ? CompareText(a, b) : 0;
    }
    if (x->GetType() == kJotTypeArray && y->GetType() == kJotTypeArray) {
        const s32 index = std::atoi(run.field.c_str());
        return CompareText(static_cast<JotArray*>(x)->At(index), static_cast<JotArray*>(y)->At(index));
    }
    return 0;
}

int Compare(const SortRun& run, JotValue* x, JotValue* y)
{
    switch (run.order) {
    case Order::kText: return CompareText(x, y);
    case Order::kComparator: return CompareByFunction(run, x, y);
    case Order::kField: return CompareByField(run, x, y);
    }
    return 0;
}

// A bottom-up merge sort of n pointers with a scratch block of n: every index stays below n whatever the
// comparisons answer.
void MergeSort(const SortRun& run, JotValue** items, JotValue** scratch, s32 n)
{
    JotValue** from = items;
    JotValue** to = scratch;
    for (s32 width = 1; width < n; width *= 2) {
        for (s32 left = 0; left < n; left += 2 * width) {
            const s32 middle = left + width < n ? left + width : n;
            const s32 right = middle + width < n ? middle + width : n;
            s32 i = left, j = middle, k = left;
            while (i < middle && j < right)
                to[k++] = Compare(run, from[j], from[i]) < 0 ? from[j++] : from[i++];
            while (i < middle)
                to[k++] = from[i++];
            while (j < right)
                to[k++] = from[j++];
        }
        JotValue** swap = from;
        from = to;
        to = swap;
    }
    if (from != items)
        std::memcpy(items, from, u32(n) * sizeof(JotValue*));
}

// Sorts a referenced copy of the elements (holes as undefined) and stores it back over the array.
void SortElements(JotArray* array, const SortRun& run)
{
    const s32 n = array->Length();
    if (n < 2)
        return;
    const u32 bytes = u32(n) * 2 * sizeof(JotValue*);
    JotValue** items = static_cast<JotValue**>(JotPoolAlloc(bytes));
    if (!items)
        return;
    JotValue** scratch = items + n;
    for (s32 i = 0; i < n; ++i) {
        items[i] = array->At(i);
        items[i]->AddRef(JOT_HERE);
    }
    array->AddRef(JOT_HERE);   // a comparator may drop the last other reference
    MergeSort(run, items, scratch, n);
    for (s32 i = 0; i < n; ++i)
        array->SetAt(i, items[i]);
    for (s32 i = 0; i < n; ++i)
        items[i]->Release(JOT_HERE);
    JotPoolFree(items, bytes);
    array->Release(JOT_HERE);
}

JotValue* Sort(JotValue* self, int argc)
{
    JotArray* array = ThisArray(self);
    if (!array)
        return nullptr;
    SortRun run;
    if (argc > 0) {
        run.order = Order::kComparator;
        run.comparator = Argument(0);
        if (JotScriptFunctionBase* script = JotAsScriptFunction(run.comparator))
            run.comparatorThis = script->DefiningInstance();
        run.comparator->AddRef(JOT_HERE);
    }
    SortElements(array, run);
    if (run.comparator)
        run.comparator->Release(JOT_HERE);
    return nullptr;
}

JotValue* SortOn(JotValue* self, int argc)
{
    JotArray* array = ThisArray(self);
    if (!array || argc < 1)
        return nullptr;
    SortRun run;
    run.order = Order::kField;
    Argument(0)->toString(run.field);
    SortElements(array, run);
    return nullptr;
}

// ---- Splice and slice ---------------------------------------------------------------------------------------

JotValue* Splice(JotValue* self, int argc)
{
    JotArray* array = ThisArray(self);
    if (!array || argc < 1)
        return nullptr;
    const s32 length = array->Length();
    s32 start = IntegerArgument(0);
    if (start < 0)
        start += length;
    if (start < 0)
        start = 0;   // still before the first element
    s32 deleteCount = argc > 1 ? IntegerArgument(1) : length - start;
    if (deleteCount < 0)
        deleteCount = 0;
    const s32 count = start < length ? (deleteCount < length - start ? deleteCount : length - start) : 0;
    array->RemoveRange(start, count);
    const int inserted = argc > 2 ? argc - 2 : 0;
    if (inserted > 0 && (start >= array->Length() || array->OpenGap(start, inserted)))
        for (int k = 0; k < inserted; ++k)
            array->SetAt(start + k, Argument(2 + k));
    return array;
}

JotValue* Slice(JotValue* self, int argc)
{
    JotArray* array = ThisArray(self);
    if (!array)
        return nullptr;
    const s32 length = array->Length();
    s32 start = argc > 0 ? IntegerArgument(0) : 0;
    if (start < 0)
        start += length;
    s32 end = argc > 1 ? IntegerArgument(1) : length;
    if (end < 0)
        end += length;
    if (end > length)
        end = length;
    if (start > end || start < 0 || end < 0)
        return nullptr;
    JotArray* result = JotArray::Create();
    for (s32 i = start; i < end; ++i)
        result->SetAt(i - start, array->At(i));
    return result;
}

JotNativeFunctionPtr FunctionOf(u32 id)
{
    switch (id) {
    case kConcat: return Concat;
    case kJoin:
    case kToString: return Join;
    case kPop: return Pop;
    case kPush: return Push;
    case kShift: return Shift;
    case kUnshift: return Unshift;
    case kReverse: return Reverse;
    case kSort: return Sort;
    case kSplice: return Splice;
    case kSlice: return Slice;
    case kSortOn: return SortOn;
    default: return nullptr;
    }
}

}   // namespace jotarraymethods

using namespace jotarraymethods;

JotValue* JotArray::MethodValue(u32 id)
{
    JotNativeFunctionPtr function = FunctionOf(id);
    if (!function)
        return nullptr;
    const u32 slot = id == kToString ? u32(kJoin) : id;   // join and toString share one value
    JotNativeFunction*& cache = gMethods[slot];
    if (!cache) {
        cache = JotNativeFunction::Create(function);
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

void JotArray::CleanNativeFunctions()
{
    for (JotNativeFunction*& cache : gMethods)
        if (cache) {
            cache->SetLockCount(0);
            cache->Release(JOT_HERE);
            cache = nullptr;
        }
}
