// The generic member lookup: a name resolved against a value (special names, own members along the
// __proto__ chain, the extension registry, the global object).
#include "Jot.h"
#include "JotCIH.h"
#include "JotMemberNames.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotString.h"

namespace {

// Walks of __proto__ links stop after this many steps: scripts can link objects in a ring, which would
// otherwise hold the lookup for ever.
constexpr u32 kJotLookupChainLimit = 4096;

// A null value, or one without a member hash, yields null, and that null is what ends the chain
// walks below.
JotValue* JotProtoLinkOf(JotValue* value)
{
    JotNativeHash* hash = value ? value->GetNativeHash() : nullptr;
    return hash ? hash->Get__Proto__() : nullptr;
}

// Whether `target` is one of the links of `from`'s __proto__ chain.
bool JotOnProtoChain(JotValue* from, JotValue* target)
{
    if (!from || !target)
        return false;
    // The walk begins at the first link, so a value is not on its own chain unless its links form
    // a ring.
    JotValue* link = JotProtoLinkOf(from);
    for (u32 steps = 0; link && steps < kJotLookupChainLimit; ++steps) {
        if (link == target)
            return true;
        link = JotProtoLinkOf(link);
    }
    return false;
}

JotCIH* JotTopMostAncestor(JotValue* instance)
{
    // The cast is unchecked: callers must have tested IsInstance first, as ResolveName does. An
    // instance without a parent is its own topmost ancestor.
    JotCIH* top = static_cast<JotCIH*>(instance);
    for (u32 steps = 0; top->Parent() && steps < kJotLookupChainLimit; ++steps)
        top = top->Parent();
    return top;
}

bool JotIsDefinedOfType(const JotValue* value, u32 type)
{
    return value && value->IsDefined() && value->GetType() == type;
}

// Picks between the top of the this stack, the instance-call top and the base. If the this top is
// an object whose link is P, the base is P and no instance call is open, the answer is P, because
// P lies on that object's chain; an unrelated base gives the this top itself.
JotValue* JotCurrentThis(JotValue* base)
{
    JotValue* t = gJotScriptTops.thisTop;
    if (t == base)
        return base;
    JotValue* s = gJotScriptTops.instanceCallTop;
    // Tested before the base, so the instance-call top wins when both lie on the chain.
    if (s && s->IsDefined() && (s == t || JotOnProtoChain(t, s)))
        return s;
    if (base && JotOnProtoChain(t, base))
        return base;
    return t;
}

// Starts from the link P of the this top and decides whether the answer is P or the link above it,
// Q. Without a this top, a hash or a link the answer is the undefined value.
JotValue* JotSuper(JotValue* base)
{
    JotValue* t = gJotScriptTops.thisTop;
    JotNativeHash* hash = t ? t->GetNativeHash() : nullptr;
    if (!hash || !hash->Get__Proto__())
        return JotUndefined();
    JotValue* p = hash->Get__Proto__();
    if (t != base && JotValue::InheritsFromMovieClip(t) && !t->IsInstance()) {
        const bool constructingObject =
            JotIsDefinedOfType(t, kJotTypeObject) && static_cast<JotObject*>(t)->IsConstructing();
        if (!constructingObject)
            return p;
        // While the object is being constructed the answer moves up one step: with links from t to
        // P to Q, an ordinary call gets P and a constructor gets Q. A P without a hash is returned
        // itself.
        return p->GetNativeHash() ? p->GetNativeHash()->Get__Proto__() : p;
    }
    if (JotIsDefinedOfType(t, kJotTypePrototype))
        return p;
    if (JotIsDefinedOfType(p, kJotTypePrototype) && static_cast<JotPrototype*>(p)->GetSuperConstructor()) {
        JotValue* s = gJotScriptTops.instanceCallTop;
        if (!s || s != t)
            return p;
        // The two flags work in opposite senses: for an instance a set constructor flag keeps the
        // answer at P, while for a plain object a set extends flag moves it up to Q.
        if (t->IsInstance())
            return (static_cast<JotCIH*>(t)->Flags() & kJotFlagConstructor) ? p : JotProtoLinkOf(p);
        if (JotIsDefinedOfType(t, kJotTypeObject))
            return static_cast<JotObject*>(t)->GetExtendsFlag() ? JotProtoLinkOf(p) : p;
        return p;
    }
    // The end of the chain is turned into the undefined value here, so this path does not return
    // null.
    JotValue* above = JotProtoLinkOf(p);
    return above ? above : JotUndefined();
}

} // namespace

// The value itself is tested before its links, so the movie clip prototype counts as inheriting
// from itself. Reaching the object prototype settles the answer as false without walking further.
bool JotValue::InheritsFromMovieClip(JotValue* value)
{
    JotValue* movieclip = JotGetMovieClipPrototype();
    JotValue* object = JotGetObjectPrototype();
    JotValue* v = value;
    for (u32 steps = 0; v && steps < kJotLookupChainLimit; ++steps) {
        if (v == movieclip)
            return true;
        if (v == object)
            return false;
        v = JotProtoLinkOf(v);
    }
    return false;
}

JotValue* JotValue::ResolveName(JotValue* base, const JotNativeString& name, JotValue* object)
{
    // A given object replaces the base for the root, parent and member lookups; the names for this
    // and super still work from the base.
    JotValue* o = object ? object : base;
    if (const JotMemberName* special = kJotGlobalNames.Lookup(name.c_str(), name.Length())) {
        const u32 id = special->id;
        // Level names have consecutive ids, so the level number is the distance from the first: an
        // id three above kJotGlobalLevel0 asks for level 3.
        if (id >= kJotGlobalLevel0 && id <= kJotGlobalLevelLast)
            return JotGetLevel(int(id - kJotGlobalLevel0));
        switch (id) {
        case kJotGlobalTarget: return nullptr;   // the instance property answers it
        case kJotGlobalThis:   return JotCurrentThis(base);
        case kJotGlobalRoot:
            if (o && o->IsInstance())
                return JotTopMostAncestor(o);
            if (JotValue* parent = gJotScriptTops.functionParent; parent && parent->IsInstance())
                return JotTopMostAncestor(parent);
            return JotGetLevel(0);
        case kJotGlobalKey:    return JotGetKeyObject();
        case kJotGlobalMath:   return JotGetMathObject();
        case kJotGlobalParent: return (o && o->IsInstance()) ? static_cast<JotCIH*>(o)->Parent() : nullptr;
        case kJotGlobalExtern: return JotExtern();
        case kJotGlobalSuper:  return JotSuper(base);
        case kJotGlobalGlobal: return JotGetGlobalObject();
        case kJotGlobalMouse:  return JotUndefined();
        case kJotGlobalString: return JotGetEmptyStringValue();
        case kJotGlobalStage:  return JotGetStageObject();
        default: break;
        }
    }
    // A null or undefined value ends the lookup here, before the registry and the global object
    // are consulted.
    if (!o || !o->IsDefined())
        return nullptr;
    JotNativeHash* hash = o->GetNativeHash();
    for (u32 steps = 0; hash && steps < kJotLookupChainLimit; ++steps) {
        // The nearest member on the chain wins, and one that holds the undefined value still
        // counts as found.
        if (JotValue* member = hash->Lookup(name))
            return member;
        JotValue* link = hash->Get__Proto__();
        hash = link ? link->GetNativeHash() : nullptr;
    }
    // The registry comes after the chain, so a member of the object hides an extension of the same
    // name, while an extension hides a global member.
    if (JotObject* registry = JotGetExtensionRegistry())
        if (JotValue* extension = registry->Hash().Lookup(name))
            return extension;
    if (JotGlobalObject* global = JotGetGlobalObject())
        return global->Hash().Lookup(name);
    return nullptr;
}
