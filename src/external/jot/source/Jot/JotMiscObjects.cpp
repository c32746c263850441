// LoadVars, Error and Stage (see JotMiscObjects.h).
#include "JotMiscObjects.h"

#include <cstring>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotMemberNames.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotObject/JotBuiltinObjects.h"

namespace jotmiscobjects {

// Natives and member lookups for the three classes, tied together by small numeric ids. A lookup
// turns a member name into an id (Error compares the text itself), then answers a fresh value or a
// native function made on first use. Those functions sit in file-level slots shared by every
// object of a class, so a native learns its object only from `self`, and LoadVars natives that
// need one check its type first. Requests run to the end inside the call: query text goes out
// through `gJotCallbacks`, and variables come in through the interpreter. The CleanNativeFunctions
// methods must run at shutdown to give the slots' references back.
enum LoadVarsId : u32 {
    kLoad = 1, kSend, kSendAndLoad, kGetBytesTotal, kGetBytesLoaded, kLoadedId, kToString, kContentType,
};
// One more than the highest id (kContentType is 8), so that an id indexes gLoadVarsMethods
// directly; slot 0 stays empty. A new id must raise this count.
constexpr u32 kLoadVarsIds = 9;
constexpr const char* kContentTypeText = "application/x-www-form-urlencoded";
// The selector a LoadVars object asks the byte counts with.
constexpr int kLoadVarsSelector = 3;

JotNativeFunction* gLoadVarsMethods[kLoadVarsIds] = {};
JotNativeFunction* gErrorToString = nullptr;

// A method value can be called on some other object, so the cast is made only after the type
// matches; IsDefined is asked before GetType.
JotLoadVars* ThisLoadVars(JotValue* self)
{
    return self && self->IsDefined() && self->GetType() == kJotTypeLoadVars ? static_cast<JotLoadVars*>(self)
                                                                              : nullptr;
}

// The string form of an argument; the empty text when it is absent.
JotNativeString ArgumentText(int i, int argc)
{
    JotNativeString text;
    // An index at or past argc is not this call's argument, so it is not read: with argc 1, Send
    // gets its url and empty target and method texts.
    if (i < argc)
        if (JotValue* value = JotNativeArgument(i))
            value->toString(text);
    return text;
}

JotValue* Load(JotValue* self, int argc)
{
    JotLoadVars* vars = ThisLoadVars(self);
    if (!vars)
        return JotUndefined();
    // Cleared before the argument check: a call with the wrong count leaves the object not loaded
    // but keeps its members.
    vars->SetLoaded(false);
    JotValue* url = JotNativeArgument(0);
    if (argc != 1 || !url)
        return JotBoolean::Create(false);
    url->AddRef(JOT_HERE);   // the argument outlives the members' removal
    vars->RemoveVariables();
    if (JotActionInterpreter* interpreter = JotGetInterpreter())
        interpreter->_loadVariables(vars, nullptr, url);
    url->Release(JOT_HERE);
    vars->SetLoaded(true);
    // True says that the steps ran; the result of the loading itself is not looked at.
    return JotBoolean::Create(true);
}

// Only sends: the members and the loaded flag stay as they are. The last argument of the request
// is 0 here and 1 in SendAndLoad.
JotValue* Send(JotValue* self, int argc)
{
    JotLoadVars* vars = ThisLoadVars(self);
    if (!vars)
        return JotUndefined();
    if (argc < 1 || argc > 3)
        return JotBoolean::Create(false);
    const JotNativeString url = ArgumentText(0, argc);
    const JotNativeString target = ArgumentText(1, argc);
    const JotNativeString method = ArgumentText(2, argc);
    JotNativeString members;
    JotObjectQueryText(vars, members);
    if (gJotCallbacks.LoadVarsRequest)
        gJotCallbacks.LoadVarsRequest(url.c_str(), target.c_str(), method.c_str(), members.c_str(), 0);
    return JotBoolean::Create(true);
}

// The flag and the removal concern the sender, while the answer goes into the target, which may be
// the same object. With one argument the request is sent and the sender emptied, but nothing is
// loaded.
JotValue* SendAndLoad(JotValue* self, int argc)
{
    JotLoadVars* vars = ThisLoadVars(self);
    if (!vars)
        return JotUndefined();
    vars->SetLoaded(false);
    if (argc < 1 || argc > 3)
        return JotBoolean::Create(false);
    const JotNativeString url = ArgumentText(0, argc);
    JotValue* target = argc >= 2 ? JotNativeArgument(1) : nullptr;
    const JotNativeString method = ArgumentText(2, argc);
    JotNativeString members;
    // The query text must be built before RemoveVariables, which would leave no members to send.
    JotObjectQueryText(vars, members);
    if (gJotCallbacks.LoadVarsRequest)
        gJotCallbacks.LoadVarsRequest(url.c_str(), "", method.c_str(), members.c_str(), 1);
    // The sender's own member may hold the last reference to the target, and RemoveVariables drops
    // that member.
    if (target)
        target->AddRef(JOT_HERE);   // held while the sender is emptied and the answer loaded
    vars->RemoveVariables();
    // Without a target object the answer has nowhere to go: nothing is loaded.
    if (target && target->IsDefined() && target->GetNativeHash())
        if (JotActionInterpreter* interpreter = JotGetInterpreter())
            interpreter->_loadVariables(target, nullptr, nullptr);
    if (target)
        target->Release(JOT_HERE);
    vars->SetLoaded(true);
    return JotBoolean::Create(true);
}

// A missing callback counts as 0 bytes. No name is passed and `self` is not used, so every
// LoadVars object gets the host's same answer.
JotValue* ByteCount(int (*count)(const char*, int))
{
    return JotNumber::Create(float(count ? count(nullptr, kLoadVarsSelector) : 0));
}

JotValue* GetBytesTotal(JotValue*, int) { return ByteCount(gJotCallbacks.GetBytesTotal); }
JotValue* GetBytesLoaded(JotValue*, int) { return ByteCount(gJotCallbacks.GetBytesLoaded); }

// The member text of this, for LoadVars and Error alike.
JotValue* MemberText(JotValue* self, int)
{
    JotNativeString text;
    JotObjectQueryText(self, text);
    return JotString::Create(text);
}

// The ids of "loaded" and "contentType" give null here, because the lookup answers them as values
// beforehand.
JotNativeFunctionPtr LoadVarsFunction(u32 id)
{
    switch (id) {
    case kLoad: return Load;
    case kSend: return Send;
    case kSendAndLoad: return SendAndLoad;
    case kGetBytesTotal: return GetBytesTotal;
    case kGetBytesLoaded: return GetBytesLoaded;
    case kToString: return MemberText;
    default: return nullptr;
    }
}

// The slot is taken by reference, so the new function lands in the caller's variable and later
// lookups return the same object. The lock count makes it a collector root and the added reference
// is the slot's own; Drop undoes both.
JotValue* Cached(JotNativeFunction*& cache, JotNativeFunctionPtr function)
{
    if (!cache) {
        cache = JotNativeFunction::Create(function);
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

void Drop(JotNativeFunction*& cache)
{
    if (cache) {
        cache->SetLockCount(0);
        cache->Release(JOT_HERE);
        // With the slot null, a second Drop does nothing and a later lookup makes the function
        // anew.
        cache = nullptr;
    }
}

// Ids start at 1 because the Stage lookup uses 0 for a name that is not in its table.
enum StageId : u32 { kAlign = 1, kHeight = 2, kWidth = 3, kScaleMode = 4 };

}   // namespace jotmiscobjects


// ---- LoadVars -------------------------------------------------------------------------------------------------

JotLoadVars* JotLoadVars::Create() { return new JotLoadVars(); }

JotValue* JotLoadVars::objectMemberLookup(const JotNativeString& name)
{
    const JotMemberName* entry = kJotLoadVarsNames.Lookup(name.c_str(), name.Length());
    if (!entry)
        return JotObject::objectMemberLookup(name);
    if (entry->id == jotmiscobjects::kLoadedId)
        return JotBoolean::Create(mLoaded != 0);
    if (entry->id == jotmiscobjects::kContentType)
        return JotString::Create(jotmiscobjects::kContentTypeText);
    if (JotNativeFunctionPtr function = jotmiscobjects::LoadVarsFunction(entry->id))
        return jotmiscobjects::Cached(jotmiscobjects::gLoadVarsMethods[entry->id], function);
    return nullptr;
}

// Each pass removes one item, and the guard bounds the passes even if an item would not go. With
// three live items, one of them "__proto__", up to four passes are allowed: two remove an item,
// and the third finds nothing left and returns.
void JotLoadVars::RemoveVariables()
{
    // One at a time from the start: removing while walking on could skip items.
    for (u32 guard = mHash.LiveCount() + 1; guard > 0; --guard) {
        JotHashItem* item = mHash.FirstItem();
        while (item && (JotNativeHash::IsProtoName(item->Name()) || JotNativeHash::IsPrototypeName(item->Name())))
            item = mHash.NextItem(item);
        if (!item)
            return;
        // A copy, because Unset is about to remove the item that holds the name.
        const JotNativeString name = item->Name();
        mHash.Unset(name);
    }
}

void JotLoadVars::CleanNativeFunctions()
{
    for (JotNativeFunction*& cache : jotmiscobjects::gLoadVarsMethods)
        jotmiscobjects::Drop(cache);
}


// ---- Error ----------------------------------------------------------------------------------------------------

JotError* JotError::Create() { return new JotError(); }

JotError* JotError::Create(const JotNativeString& message)
{
    JotError* error = new JotError();
    error->mMessage = message;
    return error;
}

// Message and name live in fields, not in the member hash, so they are answered here. Any other
// name gives null without a call to JotObject's lookup.
JotValue* JotError::objectMemberLookup(const JotNativeString& name)
{
    if (std::strcmp(name.c_str(), "message") == 0)
        return JotString::Create(mMessage);
    if (std::strcmp(name.c_str(), "name") == 0)
        return JotString::Create(mName);
    if (std::strcmp(name.c_str(), "toString") == 0)
        return jotmiscobjects::Cached(jotmiscobjects::gErrorToString, jotmiscobjects::MemberText);
    return nullptr;
}

bool JotError::objectMemberSet(const JotNativeString& name, JotValue* value)
{
    JotNativeString* field = std::strcmp(name.c_str(), "message") == 0 ? &mMessage
                             : std::strcmp(name.c_str(), "name") == 0  ? &mName
                                                                       : nullptr;
    // False means that nothing was stored here, which leaves the name to the caller.
    if (!field)
        return false;
    // The field is overwritten only once the conversion is done. A null value leaves this text
    // empty and so clears the field.
    JotNativeString text;
    if (value)
        value->toString(text);
    *field = text;
    return true;
}

void JotError::CleanNativeFunctions() { jotmiscobjects::Drop(jotmiscobjects::gErrorToString); }

void JotError::ClassText(JotNativeString& out) const { out = mMessage; }

// ---- Stage ----------------------------------------------------------------------------------------------------

JotStage* JotStage::Create()
{
    JotStage* stage = new JotStage();
    stage->SetLockCount(1);
    return stage;
}

JotValue* JotStage::objectMemberLookup(const JotNativeString& name)
{
    const JotMemberName* entry = kJotStageNames.Lookup(name.c_str(), name.Length());
    // Both an unknown name and a listed name without a case here end in the null default.
    switch (entry ? entry->id : 0) {
    case jotmiscobjects::kAlign:
    case jotmiscobjects::kScaleMode: return JotUndefined();
    // The host is asked on each lookup, so a changed stage size shows at once; without a callback
    // the size is 0.
    case jotmiscobjects::kHeight: return JotNumber::Create(gJotCallbacks.GetStageHeight ? gJotCallbacks.GetStageHeight() : 0.0f);
    case jotmiscobjects::kWidth: return JotNumber::Create(gJotCallbacks.GetStageWidth ? gJotCallbacks.GetStageWidth() : 0.0f);
    default: return nullptr;
    }
}
