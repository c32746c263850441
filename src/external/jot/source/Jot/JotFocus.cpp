// Input focus and navigation (see JotAnimation.h): the frame's input words go to the clips and buttons that
// wait for keys and to the key listeners, and the directions move the focus between buttons, either where the
// movie names a button for the direction or to the nearest button by the grid positions in the instance names.
#include "JotAnimation.h"

#include "JotActionInterpreter.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotNativeHash.h"
#include "JotObject/JotScriptFunction.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "sdk_memory.h"
#include "string/StringPool.h"

namespace jotfocus {

using namespace JotLayout;

constexpr u32 kLeft = 1;
constexpr u32 kRight = 2;
constexpr u32 kUp = 14;
constexpr u32 kDown = 15;
constexpr u32 kStatePressed = 0;
constexpr u32 kStateReleased = 1;
constexpr u32 kAnalogFirst = 501;
constexpr u32 kAnalogSecond = 502;

constexpr u32 kEventKeyDown = 0x40;
constexpr u32 kEventKeyUp = 0x80;
constexpr u32 kEventKeyPress = 0x20000;

constexpr u32 kConditionRollOver = 0x01;
constexpr u32 kConditionRollOut = 0x02;
constexpr u32 kConditionPress = 0x04;
constexpr u32 kConditionRelease = 0x08;

constexpr u32 kButtonStateUp = 1;
constexpr u32 kButtonStateOver = 2;

// Parents and containers are walked at most this far: a chain that long is no display tree of ours.
constexpr u32 kWalkLimit = 4096;

u32 CodeOf(u32 word) { return word >> 17; }
u32 StateOf(u32 word) { return (word >> 10) & 0x7F; }
bool IsDirection(u32 code) { return code == kLeft || code == kRight || code == kUp || code == kDown; }

// The button handler members: condition bit, the member hash's handler bit, the member, the input state the
// call runs with.
struct ButtonHandler {
    u32 condition;
    u32 handlerBit;
    u32 name;
    u32 state;
};
constexpr ButtonHandler kButtonHandlers[] = {
    {0x08, 0x800, JotBuiltinIndex("onRelease"), 1},        {0x04, 0x400, JotBuiltinIndex("onPress"), 0},
    {0x40, 0x1000, JotBuiltinIndex("onReleaseOutside"), 1}, {0x01, 0x2000, JotBuiltinIndex("onRollOver"), 1},
    {0x02, 0x4000, JotBuiltinIndex("onRollOut"), 1},        {0x20, 0x8000, JotBuiltinIndex("onDragOver"), 0},
    {0x10, 0x10000, JotBuiltinIndex("onDragOut"), 0},
};

// The listener handler members by event mask.
struct ListenerHandler {
    u32 mask;
    u32 name;
};
constexpr ListenerHandler kListenerHandlers[] = {
    {0x80, JotBuiltinIndex("onKeyUp")},       {0x40, JotBuiltinIndex("onKeyDown")},
    {0x10, JotBuiltinIndex("onMouseDown")},   {0x20, JotBuiltinIndex("onMouseUp")},
    {0x08, JotBuiltinIndex("onMouseMove")},   {0x80000, JotBuiltinIndex("onMouseWheel")},
};

bool IsNavigable(const JotValue* value)
{
    if (!value || !value->IsDefined())
        return false;
    const u32 type = value->GetType();
    return type == kJotTypeButton || type == kJotTypeSprite || type == kJotTypeMovie;
}

bool IsDefinedSprite(const JotValue* value)
{
    return value && value->IsDefined() && value->GetType() == kJotTypeSprite;
}

// The character record of a live button, or null.
const u8* ButtonCharacter(JotCIH* button)
{
    if (!button || !button->IsDefined() || button->GetType() != kJotTypeButton || !button->Data())
        return nullptr;
    return button->Data()->character;
}

// A button's condition-action records {condition, stream pointer} and their count.
const u8* ConditionActions(const u8* character, u32* count)
{
    *count = 0;
    if (!character)
        return nullptr;
    const u32 address = EBE::Read32(character + kButtonActions);
    if (!address)
        return nullptr;
    *count = EBE::Read32(character + kButtonActionCount);
    return static_cast<const u8*>(FromAddr32(address));
}

JotActionBlock* BlockOf(const u8* conditionAction)
{
    return reinterpret_cast<JotActionBlock*>(const_cast<u8*>(conditionAction + 4));
}

// The slot of the button-sound record that sounds for a condition: roll out, roll over, press, release.
s32 SoundSlot(u32 mask)
{
    switch (mask) {
    case kConditionRollOut: return 0;
    case kConditionRollOver: return 1;
    case kConditionPress: return 2;
    case kConditionRelease: return 3;
    default: return -1;
    }
}

void PlayButtonSound(const u8* character, u32 mask)
{
    const s32 slot = SoundSlot(mask);
    if (!character || slot < 0 || !gJotCallbacks.SoundCommand)
        return;
    const u32 record = EBE::Read32(character + kButtonSounds);
    if (!record)
        return;
    const u32 address = EBE::Read32(static_cast<const u8*>(FromAddr32(record)) + 4 * u32(slot));
    const u8* sound = address ? static_cast<const u8*>(FromAddr32(address)) : nullptr;
    if (sound && EBE::Read32(sound + kCharType) == kSound)
        gJotCallbacks.SoundCommand(EBE::Read32(sound + 0x08), nullptr);
}

// The grid position of an instance's name; (0, 0) for none or a name that is no grid name.
void GridOf(JotCIH* instance, s32* x, s32* y)
{
    int a = 0, b = 0;
    if (instance && JotParseGridSuffix(instance->Name(), &a, &b)) {
        *x = a;
        *y = b;
    } else {
        *x = 0;
        *y = 0;
    }
}

bool IsGridName(const JotNativeString& name) { return JotParseGridSuffix(name, nullptr, nullptr); }

// The member a direction's navigation reads in the focus's parent.
const char* DirectionMember(u32 code)
{
    switch (code) {
    case kLeft: return "_left";
    case kRight: return "_right";
    case kUp: return "_up";
    case kDown: return "_down";
    default: return nullptr;
    }
}

}   // namespace jotfocus

void JotAnimationPoolData::ProcessInputQueue()
{
    using namespace jotfocus;
    // A word's scripts may queue more input; the count is read again each turn and nothing past it is read.
    for (u32 i = 0; i < mInputCount && i < mInputCapacity; ++i)
        ProcessInputWord(mInput[i]);
    mInputCount = 0;
    // What the words queued runs now: the queue is empty again between the parts of a frame.
    RunActionQueue();
}

void JotAnimationPoolData::ProcessInputWord(u32 word)
{
    using namespace jotfocus;
    const u32 code = CodeOf(word);
    const u32 state = StateOf(word);

    // Key dispatch: the clips taking key events, then a button waiting for the key.
    bool keyPressHandled = false;
    for (u16 slot = 0; slot < mInputSet.Capacity(); ++slot) {
        JotValue* member = mInputSet.Slot(slot);
        if (!member || !member->IsInstance())
            continue;
        JotCIH* clip = static_cast<JotCIH*>(member);
        if (IsInputBlocked(clip))
            continue;
        if (state == kStateReleased) {
            clip->queueClipEvents(kEventKeyUp, word);
        } else if (state == kStatePressed) {
            clip->queueClipEvents(kEventKeyDown, word);
            if (!keyPressHandled && code != kAnalogFirst && code != kAnalogSecond)
                keyPressHandled = clip->queueClipEvents(kEventKeyPress, word);
        }
    }
    if (state == kStatePressed && !keyPressHandled) {
        bool queued = false;
        for (u16 slot = 0; slot < mButtonSet.Capacity() && !queued; ++slot) {
            JotValue* member = mButtonSet.Slot(slot);
            if (!member || !member->IsInstance())
                continue;
            JotCIH* button = static_cast<JotCIH*>(member);
            if (IsInputBlocked(button))
                continue;
            u32 count = 0;
            const u8* actions = ConditionActions(ButtonCharacter(button), &count);
            for (u32 i = 0; actions && i < count; ++i) {
                const u8* action = actions + kButtonActionSize * i;
                const u32 key = (EBE::Read32(action) >> 9) & 0x7F;
                if (key != 0 && key == code) {
                    mQueue.AddActionBack(BlockOf(action), button->Parent(), kJotNullInput);
                    queued = true;
                    break;
                }
            }
        }
    }

    // The key listeners.
    if (state == kStatePressed || state == kStateReleased)
        for (u16 slot = 0; slot < mListenerSet.Capacity(); ++slot)
            if (JotValue* listener = mListenerSet.Slot(slot))
                AddListenerToQueue(listener, state == kStatePressed ? kEventKeyDown : kEventKeyUp, word);

    // The focus.
    JotCIH* target = nullptr;
    const bool handled = HandleFocusButton(code, state, &target);
    if (!handled)
        HandleAutoNav(target, code, state);
    if (target)
        target->Release(JOT_HERE);
}

bool JotAnimationPoolData::HandleFocusButton(u32 code, u32 state, JotCIH** out)
{
    using namespace jotfocus;
    *out = nullptr;
    JotCIH* focus = mFocus;
    const char* memberName = DirectionMember(code);
    if (!focus || state != kStatePressed || !memberName)
        return false;
    JotCIH* parent = focus->Parent();
    JotNativeHash* hash = parent ? parent->GetNativeHash() : nullptr;
    JotValue* member = hash ? hash->Lookup(JotNativeString(memberName)) : nullptr;
    if (!member)
        return false;

    JotActionInterpreter* interpreter = JotGetInterpreter();
    JotValue* chosen = nullptr;   // the member step 5 judges, counted while held here
    const u32 type = member->GetType();
    if (member->IsDefined() && (type == kJotTypeString || type == kJotTypeStringObject)) {
        if (!interpreter)
            return false;
        JotNativeString path;
        member->toString(path);
        JotValue* object = nullptr;
        JotNativeString last;
        interpreter->_resolvePath(parent, nullptr, path, &object, &last);
        if (object && object->IsInstance() && last.Length() == 0) {
            if (IsNavigable(object)) {
                object->AddRef(JOT_HERE);
                *out = static_cast<JotCIH*>(object);
            }
            return false;
        }
        if (object && object->IsDefined() &&
            (object->GetType() == kJotTypeSprite || object->GetType() == kJotTypeMovie) && last.Length() > 0) {
            JotNativeHash* members = object->GetNativeHash();
            chosen = members ? members->Lookup(last) : nullptr;
        }
        if (!chosen)
            return false;
        chosen->AddRef(JOT_HERE);
    } else if (JotIsScriptFunction(member)) {
        if (!interpreter)
            return false;
        member->AddRef(JOT_HERE);   // held while it runs: the function may replace its own member
        const u32 before = interpreter->Values().Count();
        const u32 saved = interpreter->PushCallState();
        interpreter->callFunction(parent, member, 0);
        interpreter->PopCallState(saved);
        JotValue* result = interpreter->Values().Count() > before ? interpreter->Values().Top() : nullptr;
        if (result && result->IsInstance()) {
            result->AddRef(JOT_HERE);
            chosen = result;
        }
        interpreter->Values().PopTo(before);
        member->Release(JOT_HERE);
        if (!chosen)
            return true;   // the function answered no instance: the navigation is done
    } else {
        chosen = member;
        chosen->AddRef(JOT_HERE);
    }

    if (IsNavigable(chosen) && !IsInputBlocked(static_cast<JotCIH*>(chosen)))
        *out = static_cast<JotCIH*>(chosen);   // the reference goes to the caller
    else
        chosen->Release(JOT_HERE);
    return false;
}

void JotAnimationPoolData::HandleAutoNav(JotCIH* target, u32 code, u32 state)
{
    using namespace jotfocus;
    if (!IsDirection(code) || state != kStatePressed || mAutoNavigationHold != 0)
        return;
    setValidFocusButton();
    if (!mFocus)
        return;
    JotCIH* next = nullptr;
    if (!target)
        next = FindNavigationTarget(code, mFocus->Parent(), mFocus);
    else if (target->IsDefined() && (target->GetType() == kJotTypeSprite || target->GetType() == kJotTypeMovie))
        next = FindNavigationTarget(code, target, nullptr);
    else
        next = target;
    if (!next)
        return;
    JotCIH* old = mFocus;
    next->AddRef(JOT_HERE);
    old->AddRef(JOT_HERE);   // both live through the events, whatever their scripts remove
    old->SetButtonState(kButtonStateUp);
    next->SetButtonState(kButtonStateOver);
    ButtonEvent(old, kConditionRollOut);
    ButtonEvent(next, kConditionRollOver);
    SetFocus(next);
    old->Release(JOT_HERE);
    next->Release(JOT_HERE);
}

float JotAnimationPoolData::NavigationDistance(u32 direction, s32 x0, s32 y0, s32 x1, s32 y1)
{
    using namespace jotfocus;
    const s32 dx = x1 - x0;
    const s32 dy = y1 - y0;
    const s32 ax = dx < 0 ? -dx : dx;
    const s32 ay = dy < 0 ? -dy : dy;
    switch (direction) {
    case kLeft: return dx < 0 ? float(ay * 10 + ax) : -1.0f;
    case kRight: return dx > 0 ? float(ay * 10 + ax) : -1.0f;
    case kUp: return dy < 0 ? float(ax * 10 + ay) : -1.0f;
    case kDown: return dy > 0 ? float(ax * 10 + ay) : -1.0f;
    default: return -1.0f;
    }
}

JotCIH* JotAnimationPoolData::FindNavigationTarget(u32 direction, JotCIH* container, JotCIH* from) const
{
    using namespace jotfocus;
    JotCIH* c = container;
    JotCIH* f = from;
    for (u32 steps = 0; c && steps < kWalkLimit; ++steps) {
        s32 x0 = 0, y0 = 0;
        GridOf(f, &x0, &y0);
        JotCIH* best = nullptr;
        float bestDistance = 1e9f;
        JotNativeHash* hash = c->GetNativeHash();
        for (JotHashItem* item = hash ? hash->FirstItem() : nullptr; item; item = hash->NextItem(item)) {
            JotValue* value = item->value;
            if (!IsNavigable(value) || value == f)
                continue;
            JotCIH* candidate = static_cast<JotCIH*>(value);
            int x = 0, y = 0;
            if (!JotParseGridSuffix(item->Name(), &x, &y) || IsInputBlocked(candidate))
                continue;
            if (!f) {
                best = candidate;
                break;
            }
            const float distance = NavigationDistance(direction, x0, y0, x, y);
            if (distance >= 0.0f && distance < bestDistance) {
                best = candidate;
                bestDistance = distance;
            }
        }
        if (!best) {
            f = c;   // one level out, from the container's own grid position
            c = c->Parent();
        } else if (IsDefinedSprite(best)) {
            c = best;   // into the sprite: its first grid-named member
            f = nullptr;
        } else {
            return best;
        }
    }
    return nullptr;
}

void JotAnimationPoolData::setValidFocusButton()
{
    using namespace jotfocus;
    if (mFocus && IsGridName(mFocus->Name()))
        return;
    if (JotCIH* lost = mFocus) {
        lost->AddRef(JOT_HERE);
        lost->SetButtonState(kButtonStateUp);
        ButtonEvent(lost, kConditionRollOut);
        if (mFocus == lost)
            SetFocus(nullptr);
        lost->Release(JOT_HERE);
    }
    JotCIH* found = nullptr;
    for (u16 slot = 0; slot < mButtonSet.Capacity() && !found; ++slot) {
        JotValue* member = mButtonSet.Slot(slot);
        if (!member || !member->IsInstance())
            continue;
        JotCIH* button = static_cast<JotCIH*>(member);
        if (button->Name().Length() > 0 && IsGridName(button->Name()))
            found = button;
    }
    if (!found)
        return;
    SetFocus(found);
    found->AddRef(JOT_HERE);
    found->SetButtonState(kButtonStateOver);
    ButtonEvent(found, kConditionRollOver);
    found->Release(JOT_HERE);
}

void JotAnimationPoolData::ButtonEvent(JotCIH* button, u32 mask)
{
    using namespace jotfocus;
    const u8* character = ButtonCharacter(button);
    if (!character)
        return;
    button->AddRef(JOT_HERE);
    u32 count = 0;
    const u8* actions = ConditionActions(character, &count);
    for (u32 i = 0; actions && i < count; ++i) {
        const u8* action = actions + kButtonActionSize * i;
        if (EBE::Read32(action) & mask)
            mQueue.AddActionBack(BlockOf(action), button->Parent(), kJotNullInput);
    }

    u32 handlerMask = 0;
    for (const ButtonHandler& row : kButtonHandlers)
        if (row.condition & mask)
            handlerMask |= row.handlerBit;
    JotNativeHash* hash = button->GetNativeHash();
    if (hash && (hash->EventMask() & handlerMask))
        for (const ButtonHandler& row : kButtonHandlers)
            if (row.handlerBit & handlerMask)
                if (JotValue* handler = hash->Lookup(StringPool::Builtin(row.name)))
                    mQueue.AddFunctionFront(button, handler, 0, (row.state << 10) | 5);

    PlayButtonSound(character, mask);
    button->Release(JOT_HERE);
    RunActionQueue();
}

void JotAnimationPoolData::AddListenerToQueue(JotValue* listener, u32 mask, u32 word)
{
    using namespace jotfocus;
    if (!listener || !listener->IsDefined())
        return;
    if (listener->IsInstance()) {
        if (!static_cast<JotCIH*>(listener)->HasEventHandler(mask))
            return;
    } else {
        // A listener without members has no handler to call.
        JotNativeHash* own = listener->GetNativeHash();
        if (!own)
            return;
        JotValue* link = own->Get__Proto__();
        JotNativeHash* prototype = link && link->IsDefined() ? link->GetNativeHash() : nullptr;
        if (!(own->EventMask() & mask) && prototype && !(prototype->EventMask() & mask))
            return;
    }
    for (const ListenerHandler& row : kListenerHandlers) {
        if (!(row.mask & mask))
            continue;
        JotValue* handler = JotValue::ResolveName(listener, StringPool::Builtin(row.name), nullptr);
        JotScriptFunctionBase* function = JotAsScriptFunction(handler);
        if (!function || !function->IsDefined())
            continue;
        // A handler defined on another instance runs as the listener's clone, which the queued entry alone
        // holds, as clip events do; a listener that is no instance runs the function itself.
        JotValue* call = function;
        if (listener->IsInstance() && function->DefiningInstance() != listener)
            if (JotScriptFunctionBase* clone = function->Clone(static_cast<JotCIH*>(listener)))
                call = clone;
        // Nothing is pushed for the handler's parameters, so the call takes no arguments (they read
        // undefined) rather than the parameter count, which would bind whatever lies on the value stack.
        call->AddRef(JOT_HERE);
        mQueue.AddFunctionBack(listener, call, 0, word);
        call->Release(JOT_HERE);
    }
}

bool JotAnimationPoolData::IsInputBlocked(const JotCIH* instance) const
{
    using namespace jotfocus;
    if (!mInputMask)
        return false;
    if (!instance)
        return true;
    const JotCIH* at = instance;
    for (u32 steps = 0; at && steps < kWalkLimit; ++steps) {
        if (at == mInputMask)
            return false;
        at = at->Parent();
    }
    return true;
}
