// setInterval and clearInterval, the natives scripts make and clear interval timers with (see JotTimers.h).
#include "JotTimers.h"

#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotPrimitive.h"
#include "JotValue.h"
#include "JotObject/JotObject.h"

namespace jotintervaltimers {

// Lets scripts start and stop entries in the player's timer table. Setting a timer works out the
// callee, an optional object, the period and the extra arguments, then returns what the table's
// Set gives as an integer; clearing passes such a number back as a slot.
bool IsFunction(const JotValue* value)
{
    const u32 type = value->GetType();
    return type == kJotTypeNativeFunction || type == kJotTypeFunction || type == kJotTypeFunction2 ||
           type == kJotTypeFunction3;
}

// A missing or null argument becomes undefined, so callers use the result without a null test.
JotValue* Argument(int i, int argc)
{
    JotValue* value = i < argc ? JotNativeArgument(i) : nullptr;
    return value ? value : JotUndefined();
}

}   // namespace jotintervaltimers

// setInterval (function, interval, arguments ...) or (object, method name, interval, arguments ...).
JotValue* JotNativeSetInterval(JotValue* self, int argc)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    JotValue* first = jotintervaltimers::Argument(0, argc);
    if (!player || argc < 1 || !first->IsDefined())
        return JotInteger::Create(0);
    JotTimerTable& timers = player->Timers();
    JotValue* callee = first;
    JotValue* object = nullptr;
    int interval = 1;
    if (!jotintervaltimers::IsFunction(first)) {
        JotNativeString name;
        jotintervaltimers::Argument(1, argc)->toString(name);
        // The object itself is searched first, then the object setInterval was called on; the
        // timer's object stays the first argument in both cases.
        callee = JotValue::ResolveName(first, name, first);
        if (!callee && self)
            callee = JotValue::ResolveName(self, name, self);
        // A method found nowhere makes no timer.
        if (!callee || !callee->IsDefined())
            return JotInteger::Create(0);
        object = first;
        interval = 2;
    }
    const float period = jotintervaltimers::Argument(interval, argc)->toNumber();
    JotValue* extra[kJotTimerSavedArguments];
    u32 count = 0;
    // With (object, "tick", 100, 5, 6) interval is 2, so 5 and 6 are passed on; arguments beyond
    // kJotTimerSavedArguments are dropped.
    for (int i = interval + 1; i < argc && count < kJotTimerSavedArguments; ++i)
        extra[count++] = jotintervaltimers::Argument(i, argc);
    return JotInteger::Create(s32(timers.Set(callee, object, period, extra, count)));
}

JotValue* JotNativeClearInterval(JotValue*, int argc)
{
    JotAnimationPoolData* player = JotGetPlayerObject();
    JotValue* id = jotintervaltimers::Argument(0, argc);
    if (player && id->IsDefined()) {
        const s32 slot = id->toInteger();
        // Tested while still signed: -1 would turn into 4294967295 in the cast.
        if (slot >= 0)
            player->Timers().Clear(u32(slot));
    }
    return JotUndefined();
}
