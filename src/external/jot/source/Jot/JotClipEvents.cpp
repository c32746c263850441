// Clip events (see JotCIH.h): one event of one instance becomes the runs of the clip actions its placement
// attached for that event and, for the events of the handler table, a queued call of its handler member. Also
// the class set-up of new sprites and movies, which registered classes extend with their constructor.
#include "JotCIH.h"

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCharacterInst.h"
#include "JotNativeHash.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "JotObject/JotScriptFunction.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "movie/JotRelocate.h"
#include "sdk_memory.h"

namespace jotclipevents {

constexpr u32 kEventLoad = 0x1;
constexpr u32 kEventEnterFrame = 0x2;
constexpr u32 kEventUnload = 0x4;
constexpr u32 kEventPlaced = 0x200;
constexpr u32 kEventKeyPress = 0x20000;
constexpr u32 kEventConstructed = 0x40000;
constexpr u32 kKeyCodeShift = 17;

// The handler members, in the order they are searched.
struct Handler {
    u32         bit;
    const char* name;
};
constexpr Handler kHandlers[] = {
    {0x2, "onEnterFrame"}, {0x80, "onKeyUp"}, {0x40, "onKeyDown"},
    {0x1, "onLoad"},       {0x4, "onUnload"}, {0x100, "onData"},
};

// The timeline data of a live sprite or movie; null for every other kind (they have no clip-event mask).
JotTimelineInst* Timeline(JotCIH* instance)
{
    if (!instance || !instance->IsDefined() || !instance->Data())
        return nullptr;
    const u32 type = instance->GetType();
    return type == kJotTypeSprite || type == kJotTypeMovie ? static_cast<JotTimelineInst*>(instance->Data())
                                                            : nullptr;
}

// A clip action's stream, run at once on the instance as a bare action block.
void RunNow(JotCIH* instance, const u8* stream, u32 event)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (!interpreter || !stream)
        return;
    const JotConstantPool pool{interpreter->ConstantPoolCount(), interpreter->ConstantPoolItems()};
    JotActionBlockFunction* function = JotActionBlockFunction::Create(
        stream, -1, pool, event == kEventPlaced ? "onLoad" : "onUnload", instance, nullptr);
    if (!function)
        return;
    function->AddRef(JOT_HERE);
    instance->AddRef(JOT_HERE);
    const u32 before = interpreter->Values().Count();
    const u32 save = interpreter->PushCallState();
    const bool pushed = interpreter->ThisStack().Push(instance);
    interpreter->callFunction(instance, function, 0);
    if (pushed)
        interpreter->ThisStack().Pop();
    interpreter->PopCallState(save);
    interpreter->Values().PopTo(before);
    function->Release(JOT_HERE);
    instance->Release(JOT_HERE);
}

// The handler member of the instance: its own member first, then along the prototype chain. Null when
// there is none or it is undefined.
JotValue* FindHandler(JotNativeHash* own, const JotNativeString& name, bool* inherited)
{
    *inherited = false;
    if (JotValue* found = own->Lookup(name))
        return found->IsDefined() ? found : nullptr;
    JotValue* link = own->Get__Proto__();
    JotNativeHash* hash = link ? link->GetNativeHash() : nullptr;
    for (u32 steps = 0; hash && steps < 4096; ++steps) {
        if (JotValue* found = hash->Lookup(name)) {
            *inherited = true;
            return found->IsDefined() ? found : nullptr;
        }
        link = hash->Get__Proto__();
        hash = link ? link->GetNativeHash() : nullptr;
    }
    return nullptr;
}

}   // namespace jotclipevents

bool JotCIH::HasEventHandler(u32 mask)
{
    using namespace jotclipevents;
    JotTimelineInst* data = Timeline(this);
    if (!data)
        return false;   // only sprites and movies carry the flags word and a member hash
    if ((data->flags >> kJotTimelineEventShift) & mask)
        return true;
    JotNativeHash* own = data->members;
    if (!own)
        return false;
    if (own->EventMask() & mask)
        return true;
    JotValue* link = own->Get__Proto__();
    JotNativeHash* prototype = link && link->IsDefined() ? link->GetNativeHash() : nullptr;
    return prototype && (prototype->EventMask() & mask);
}

void JotCIH::AddEventMask(u32 mask)
{
    if (JotTimelineInst* data = jotclipevents::Timeline(this); data && data->members)
        data->members->SetEventMask(data->members->EventMask() | mask);
}

void JotCIH::RemoveEventMask(u32 mask)
{
    if (JotTimelineInst* data = jotclipevents::Timeline(this); data && data->members)
        data->members->SetEventMask(data->members->EventMask() & ~mask);
}

bool JotCIH::queueClipEvents(u32 events, u32 input, bool queueHandlers)
{
    using namespace jotclipevents;
    JotTimelineInst* data = Timeline(this);
    if (!data || !HasEventHandler(events))
        return false;
    JotAnimationPoolData* player = JotGetPlayerObject();
    AddRef(JOT_HERE);   // a clip action run at once may remove the instance

    bool matched = false;
    if (const u8* clip = data->clipActions) {
        const s32 count = EBE::ReadS32(clip);
        const u32 address = EBE::Read32(clip + 4);
        const u8* record = address ? static_cast<const u8*>(FromAddr32(address)) : nullptr;
        for (s32 i = 0; record && i < count && Data() == data; ++i, record += JotLayout::kClipActionSize) {
            const u32 mask = EBE::Read32(record);
            if (!(mask & events))
                continue;
            matched = true;
            JotActionBlock* block = reinterpret_cast<JotActionBlock*>(const_cast<u8*>(record + 8));
            if (mask & (kEventUnload | kEventPlaced | kEventConstructed)) {
                RunNow(this, JotActionBlockStream(block), mask & kEventPlaced ? kEventPlaced : kEventUnload);
            } else if (!player) {
                continue;
            } else if (mask & kEventEnterFrame) {
                player->ActionQueue().AddActionFront(block, this, kJotNullInput);
            } else if (mask & kEventKeyPress) {
                if (EBE::Read32(record + 4) == input >> kKeyCodeShift)
                    player->ActionQueue().AddActionFront(block, this, input);
            } else {
                player->ActionQueue().AddActionBack(block, this, input);
            }
        }
    }

    bool queued = false;
    const Handler* handler = nullptr;
    for (const Handler& h : kHandlers)
        if (h.bit & events) {
            handler = &h;
            break;
        }
    if (queueHandlers && handler && player && Data() == data && IsDefined() && data->members) {
        const JotNativeString name(handler->name);
        bool inherited = false;
        if (JotValue* function = FindHandler(data->members, name, &inherited)) {
            if (!inherited) {
                player->ActionQueue().AddFunctionFront(this, function, 0, input);
                queued = true;
            } else {
                // A handler defined on another instance runs as this instance's clone. The queued entry's
                // counted reference is all that keeps the clone: it goes when the entry has run.
                JotScriptFunctionBase* script = JotAsScriptFunction(function);
                JotValue* call = function;
                if (script && script->DefiningInstance() != this)
                    if (JotScriptFunctionBase* clone = script->Clone(this))
                        call = clone;
                call->AddRef(JOT_HERE);
                if (handler->bit == kEventLoad)
                    player->ActionQueue().AddFunctionBack(this, call, 0, input);
                else
                    player->ActionQueue().AddFunctionFront(this, call, 0, input);
                call->Release(JOT_HERE);
                queued = true;
            }
        }
    }
    Release(JOT_HERE);
    return matched || queued;
}

bool JotCIH::SetHandlerMember(const JotNativeString& name, JotValue* value)
{
    constexpr u32 kInstanceHandlers = 0x1FDFF;   // every handler bit; mouseWheel (0x80000) is not an instance's
    constexpr u32 kListenerHandlers = 0x1FCF8;              // the key, mouse and button handlers
    constexpr u32 kKeyEvents = 0x200C0;
    const u32 type = GetType();
    const u32 bit = JotNativeHash::EventBitOf(name) & kInstanceHandlers;
    if (!IsDefined() || type == kJotTypeTextField || bit == 0)
        return false;
    JotNativeHash* hash = GetNativeHash();
    if (!hash)
        return true;   // a placeholder level: nothing to store into
    const bool defined = value && value->IsDefined();
    if (value)
        hash->Set(name, value);
    else
        hash->Unset(name);
    hash->SetEventMask(defined ? (hash->EventMask() | bit) : (hash->EventMask() & ~bit));
    JotAnimationPoolData* player = JotGetPlayerObject();
    if (!player || !(bit & kListenerHandlers) || !mData)
        return true;
    if (defined && (type == kJotTypeSprite || type == kJotTypeMovie)) {
        if (!player->InputSet().Contains(this))
            player->InputSet().Add(this);
    } else if (!defined && type == kJotTypeSprite && !HasEventHandler(kKeyEvents)) {
        player->InputSet().Remove(this);
    }
    return true;
}

// ---- Class set-up -------------------------------------------------------------------------------------------

namespace jotclipevents {

// The name a character is exported under by the movie that defines it (the first such export); null when the
// movie exports it under no name.
const char* ExportNameOf(const u8* character)
{
    if (!character)
        return nullptr;
    const u8* movie = character;
    if (EBE::Read32(character + JotLayout::kCharType) != JotLayout::kMovie) {
        const u32 address = EBE::Read32(character + JotLayout::kCharMovie);
        if (!address || address == kJotReleasedMovieMarker)
            return nullptr;
        movie = static_cast<const u8*>(FromAddr32(address));
    }
    const u32 characters = EBE::Read32(movie + JotLayout::kMovieCharCount);
    const u32 tableAddress = EBE::Read32(movie + JotLayout::kMovieCharTable);
    const u32 exportsAddress = EBE::Read32(movie + JotLayout::kMovieExports);
    if (!tableAddress || !exportsAddress)
        return nullptr;
    const u8* table = static_cast<const u8*>(FromAddr32(tableAddress));
    const u8* exports = static_cast<const u8*>(FromAddr32(exportsAddress));
    const u32 count = EBE::Read32(movie + JotLayout::kMovieExportCount);
    for (u32 i = 0; i < count; ++i) {
        const u8* entry = exports + i * JotLayout::kExportSize;
        const u32 index = EBE::Read32(entry + 4);
        const u32 name = EBE::Read32(entry);
        if (index < characters && name && EBE::Read32(table + 4 * index) == ToAddr32(character))
            return static_cast<const char*>(FromAddr32(name));
    }
    return nullptr;
}

// The constructor registered for the instance's character, when its export name has a defined one.
JotValue* RegisteredConstructor(const u8* character)
{
    JotNativeHash* classes = JotGetRegisteredClasses();
    const char* name = classes ? ExportNameOf(character) : nullptr;
    JotValue* constructor = name ? classes->Lookup(JotNativeString(name)) : nullptr;
    return constructor && constructor->IsDefined() ? constructor : nullptr;
}

// Runs the constructor on the instance inside a call state of its own; its result is dropped.
void RunConstructor(JotCIH* instance, JotValue* constructor)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (!interpreter)
        return;
    constructor->AddRef(JOT_HERE);
    const u32 before = interpreter->Values().Count();
    const u32 save = interpreter->PushCallState();
    const bool pushed = interpreter->ThisStack().Push(instance);
    instance->SetFlags(instance->Flags() | kJotFlagConstructor);
    interpreter->callFunction(instance, constructor, 0);
    instance->SetFlags(instance->Flags() & ~kJotFlagConstructor);
    if (pushed)
        interpreter->ThisStack().Pop();
    interpreter->Values().PopTo(before);
    interpreter->PopCallState(save);
    constructor->Release(JOT_HERE);
}

}   // namespace jotclipevents

bool JotCIH::ScanEventHandlers()
{
    using namespace jotclipevents;
    JotTimelineInst* data = Timeline(this);
    if (!data || !data->members)
        return false;
    constexpr u32 kKeyHandlers = 0xC0;
    bool key = false;
    for (const Handler& h : kHandlers) {
        if (data->members->EventMask() & h.bit)
            continue;
        JotValue* found = JotValue::ResolveName(this, JotNativeString(h.name), this);
        if (!found)
            continue;
        AddEventMask(h.bit);
        key = key || (h.bit & kKeyHandlers);
    }
    return key;
}

bool JotCIH::ConstructInstance()
{
    using namespace jotclipevents;
    JotTimelineInst* data = Timeline(this);
    if (!data || !data->members || data->createdEmpty)
        return false;
    data->members->SetPrototype(JotPrototype::Create());
    data->members->Set__Proto__(JotGetMovieClipPrototype());
    JotValue* constructor = RegisteredConstructor(data->character);
    if (!constructor)
        return false;
    AddRef(JOT_HERE);   // the first frame and the constructor may remove the instance
    constructor->AddRef(JOT_HERE);
    JotNativeHash* classHash = constructor->GetNativeHash();
    JotValue* prototype = classHash ? classHash->GetPrototype() : nullptr;
    if (prototype && prototype->IsDefined())
        data->members->Set__Proto__(prototype);
    Tick();
    bool key = false;
    if (IsDefined() && Data() == data) {
        SetExtendsFlag(true);
        RunConstructor(this, constructor);
        if (IsDefined() && Data() == data)
            key = ScanEventHandlers();
    }
    if (key)
        if (JotAnimationPoolData* player = JotGetPlayerObject(); player && !player->InputSet().Contains(this))
            player->InputSet().Add(this);
    constructor->Release(JOT_HERE);
    Release(JOT_HERE);
    return true;
}
