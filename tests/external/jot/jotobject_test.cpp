// Objects and the start-up objects: the classes' behaviour, the built-in class functions and prototypes,
// the generic member lookup with its special names, registerClass, extensions, the member texts.
#include "JotObject/JotObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Jot.h"
#include "JotCIH.h"
#include "JotMemoryPool.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "jot_test_host.h"
#include "string/StringPool.h"

namespace jotobject_test {

using Objects = jottest::PlayerTest;

// Name resolution is tested against the objects built at start-up, which the tests read through
// the JotGet calls and expect the fixture to have in place. Resolve runs the whole lookup of
// ResolveName, while direct calls to objectMemberLookup or to a member hash look at one step
// alone. Interpreter state is set by hand in gJotScriptTops and gJotNativeArgs and must be emptied
// again, because later lookups of this, super and _root depend on it. Objects kept over several
// steps come from HeldObject and are released at the end of the test.
JotNativeString Name(const char* text) { return JotNativeString(text); }

// The null third argument means that no explicit object is given, so the search starts at base.
JotValue* Resolve(JotValue* base, const char* name) { return JotValue::ResolveName(base, Name(name), nullptr); }

std::string TextOf(const JotValue* v)
{
    JotNativeString s;
    v->toString(s);
    return s.c_str();
}

// A plain object held by the test.
JotObject* HeldObject()
{
    JotObject* o = JotObject::Create();
    o->AddRef(JOT_HERE);
    return o;
}

// The lookup goes from the global object's member to that function's prototype link. An unknown
// class gives null. The cast is unchecked, so the name must belong to a function whose link really
// is a JotPrototype.
JotPrototype* ClassPrototype(const char* className)
{
    JotValue* function = JotGetGlobalObject()->Hash().Lookup(Name(className));
    return function ? static_cast<JotPrototype*>(function->GetNativeHash()->GetPrototype()) : nullptr;
}

TEST_F(Objects, TheStartUpObjectsAreLockedAndHeldOnce)
{
    struct Case {
        JotValue* value;
        u32       type;
    };
    const Case cases[] = {
        {JotGetGlobalObject(), kJotTypeGlobal}, {JotGetExtensionRegistry(), kJotTypeExtensionRegistry},
        {JotGetMathObject(), kJotTypeMath}, {JotGetKeyObject(), kJotTypeKey}, {JotGetStageObject(), kJotTypeStage},
        {JotGetEmptyStringValue(), kJotTypeString}, {JotGetRegisterClassFunction(), kJotTypeNativeFunction},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.value, nullptr) << c.type;
        EXPECT_EQ(c.value->GetType(), c.type);
        // One lock and one reference is the resting state. A higher count at start-up would mean
        // that some holder never gave its reference back.
        EXPECT_EQ(c.value->GetLockCount(), 1u) << c.type;
        EXPECT_EQ(c.value->GetRefCount(), 1u) << c.type;
        EXPECT_FALSE(c.value->IsParked()) << c.type;
    }
    EXPECT_EQ(JotGetGlobalObject()->Hash().BucketCount(), 16);
    EXPECT_TRUE(JotGetEmptyStringValue()->Text().IsEmpty());
    for (u32 i = 0; i < kJotGlobalFunctionCount; ++i) {
        JotNativeFunction* f = JotGetGlobalFunction(JotGlobalFunctionIndex(i));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->GetLockCount(), 1u);
        EXPECT_EQ(f->GetRefCount(), 1u);
    }
    // There is no table of registered classes until the first registration creates one, so callers
    // must allow for null.
    EXPECT_EQ(JotGetRegisteredClasses(), nullptr);
    const JotStaticTransform& t = JotGetStaticTransform();
    EXPECT_EQ(t.matrix[0], 1.0f);
    EXPECT_EQ(t.matrix[3], 1.0f);
    EXPECT_EQ(t.colour[3], 1.0f);
    EXPECT_EQ(t.colour[4], 0.0f);
}

TEST_F(Objects, EveryBuiltinClassHasAFunctionAndAPrototypeLinkedToTheObjectPrototype)
{
    JotPrototype* object = JotGetObjectPrototype();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ClassPrototype("object"), object);
    EXPECT_EQ(ClassPrototype("movieclip"), JotGetMovieClipPrototype());
    for (u32 index : kJotBuiltinClassNames) {
        const JotNativeString& name = StringPool::Builtin(index);
        SCOPED_TRACE(name.c_str());
        JotValue* function = JotGetGlobalObject()->Hash().Lookup(name);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->GetType(), u32(kJotTypeNativeFunction));
        EXPECT_EQ(function->GetLockCount(), 1u);
        // A built-in class function accepts a null first argument and no arguments, and answers
        // undefined.
        EXPECT_EQ(static_cast<JotNativeFunction*>(function)->Function()(nullptr, 0), JotUndefined());
        JotValue* prototype = function->GetNativeHash()->GetPrototype();
        ASSERT_NE(prototype, nullptr);
        EXPECT_EQ(prototype->GetType(), u32(kJotTypePrototype));
        EXPECT_EQ(prototype->GetLockCount(), 1u);
        EXPECT_FALSE(prototype->IsCollected());
        EXPECT_FALSE(prototype->IsParked());
        // The object prototype ends the chain and so has no link of its own; the other class
        // prototypes link straight to it. A link back from it would make a ring.
        EXPECT_EQ(prototype->GetNativeHash()->Get__Proto__(), prototype == object ? nullptr : object);
    }
    EXPECT_EQ(TextOf(object), "[object (prototype)]");
    // rfind from position 0 only tests the start of the text. The address that follows differs
    // between runs and cannot be compared.
    EXPECT_EQ(TextOf(JotGetRegisterClassFunction()).rfind("[native function 0x", 0), 0u);
}

TEST_F(Objects, SpecialNamesAnswerThePlayersObjects)
{
    JotObject* o = HeldObject();
    struct Case {
        const char* name;
        JotValue*   expected;
    };
    // A plain object is not part of the instance tree, so _target and _parent answer null, and
    // _root falls back to level 0.
    const Case cases[] = {
        {"Mouse", JotUndefined()}, {"String", JotGetEmptyStringValue()}, {"Key", JotGetKeyObject()},
        {"Math", JotGetMathObject()}, {"Stage", JotGetStageObject()}, {"_global", JotGetGlobalObject()},
        {"extern", JotExtern()}, {"_target", nullptr}, {"_parent", nullptr}, {"_root", JotGetLevel(0)},
        {"math", nullptr}, {"MOUSE", nullptr},   // special names match their letter case exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(o, c.name), c.expected) << c.name;
    // Special names are answered without looking at the base, so a null base is allowed here.
    EXPECT_EQ(Resolve(nullptr, "Mouse"), JotUndefined());
    o->Release(JOT_HERE);
}

TEST_F(Objects, LevelNamesUpTo24AreLevelsAndHigherOnesOrdinaryMembers)
{
    JotObject* o = HeldObject();
    JotValue* level24 = Resolve(o, "_level24");
    ASSERT_NE(level24, nullptr);
    EXPECT_EQ(level24->GetType(), u32(kJotTypeLevelPlaceholder));
    EXPECT_EQ(level24, JotGetLevel(24));
    EXPECT_EQ(Resolve(o, "_level3"), JotGetLevel(3));
    // Level 24 is the highest that is answered as a level. A higher number goes on to the ordinary
    // member search and gives null until someone sets such a member.
    EXPECT_EQ(Resolve(o, "_level25"), nullptr);
    JotValue* member = JotInteger::Create(25);
    o->Hash().Set(Name("_level25"), member);
    EXPECT_EQ(Resolve(o, "_level25"), member);
    o->Release(JOT_HERE);
}

TEST_F(Objects, RootAndParentFollowTheInstanceTree)
{
    JotCIH* level = static_cast<JotCIH*>(JotGetLevel(2));
    JotCIH* child = JotCIH::Create(kJotTypeSprite, nullptr);
    JotCIH* grandchild = JotCIH::Create(kJotTypeSprite, nullptr);
    child->AddRef(JOT_HERE);
    grandchild->AddRef(JOT_HERE);
    // The tree is level 2, then child, then grandchild, so _root has to climb two parents. Level 2
    // is used instead of level 0 so that the fallback cannot pass for the right answer.
    child->SetParent(level);
    grandchild->SetParent(child);
    EXPECT_EQ(Resolve(grandchild, "_root"), level);
    EXPECT_EQ(Resolve(grandchild, "_parent"), child);
    EXPECT_EQ(Resolve(level, "_parent"), nullptr);
    // A script function running for an instance answers _root for plain objects.
    JotObject* o = HeldObject();
    // A plain object has no parent to climb from, so _root starts at the instance of the running
    // function and reaches level 2.
    gJotScriptTops.functionParent = grandchild;
    EXPECT_EQ(Resolve(o, "_root"), level);
    // The tops must be emptied before grandchild is released, or functionParent would keep
    // pointing at it.
    gJotScriptTops = JotScriptTops{};
    EXPECT_EQ(Resolve(o, "_root"), JotGetLevel(0));
    o->Release(JOT_HERE);
    grandchild->Release(JOT_HERE);
    child->Release(JOT_HERE);
}

std::vector<std::pair<std::string, std::string>> gHookCalls;
// Both texts are copied, so the records do not depend on how long the strings passed to the hook
// live.
void RecordHook(const char* name, const char* value) { gHookCalls.emplace_back(name, value); }

TEST_F(Objects, AnAssignmentToAMemberOfExternReachesTheHost)
{
    gHookCalls.clear();
    gJotCallbacks.SetVariableHook = RecordHook;
    JotObject* o = HeldObject();
    JotValue* ext = Resolve(o, "extern");
    ASSERT_EQ(ext, JotExtern());
    // The host receives values as text: 2.5 arrives with six decimals as "2.500000". The true
    // result says that the assignment was handled.
    EXPECT_TRUE(ext->objectMemberSet(Name("score"), JotNumber::Create(2.5f)));
    EXPECT_TRUE(ext->objectMemberSet(Name("name"), JotString::Create("Bella")));
    EXPECT_EQ(gHookCalls, (std::vector<std::pair<std::string, std::string>>{{"score", "2.500000"}, {"name", "Bella"}}));
    o->Release(JOT_HERE);
}

TEST_F(Objects, AnExtensionHidesTheGlobalMemberOfItsName)
{
    JotGlobalObject* global = JotGetGlobalObject();
    JotValue* own = JotInteger::Create(1);
    JotValue* replacement = JotInteger::Create(3);
    ASSERT_TRUE(global->objectMemberSet(Name("Gadget"), own));
    EXPECT_EQ(global->objectMemberLookup(Name("gadget")), own);

    JotObject* extension = JotObject::Create(kJotTypeExtension, 8);
    JotGetExtensionRegistry()->Hash().Set(Name("Gadget"), extension);   // as a registration does
    JotObject* o = HeldObject();
    // The registry is asked before the global object's own members, so the extension hides the
    // value 1 without replacing it.
    EXPECT_EQ(global->objectMemberLookup(Name("Gadget")), extension);
    EXPECT_EQ(Resolve(o, "Gadget"), extension);
    // The true result keeps the caller from storing the value elsewhere, yet nothing changes. The
    // next check reads the hash directly, because a lookup would answer with the extension.
    EXPECT_TRUE(global->objectMemberSet(Name("GADGET"), replacement));   // handled, and ignored
    EXPECT_EQ(global->Hash().Lookup(Name("Gadget")), own);

    JotUnRegisterExtension("gadget");
    EXPECT_EQ(JotGetExtensionRegistry()->Hash().Lookup(Name("Gadget")), nullptr);
    // Once the registry entry is gone, the hidden member shows again; nothing has to be restored.
    EXPECT_EQ(global->objectMemberLookup(Name("Gadget")), own);
    EXPECT_EQ(Resolve(o, "Gadget"), own);
    JotUnRegisterExtension("gadget");   // no member of that name: nothing
    o->Release(JOT_HERE);
}

TEST_F(Objects, RegisterClassKeepsAndForgetsConstructorsByName)
{
    JotValue* name = JotString::Create("Widget");
    JotValue* constructor = JotObject::Create();
    // The arguments are the argument count, the class name and the constructor. This first
    // registration also creates the table, with 8 buckets.
    JotValue* result = JotRegisterClass(2, name, constructor);
    EXPECT_EQ(result->GetType(), u32(kJotTypeBoolean));
    EXPECT_TRUE(result->toBoolean());
    ASSERT_NE(JotGetRegisteredClasses(), nullptr);
    EXPECT_EQ(JotGetRegisteredClasses()->BucketCount(), 8);
    EXPECT_EQ(JotGetRegisteredClasses()->Lookup(Name("widget")), constructor);

    // An undefined constructor removes the entry, and the call still counts as successful.
    EXPECT_TRUE(JotRegisterClass(2, name, JotUndefined())->toBoolean());
    EXPECT_EQ(JotGetRegisteredClasses()->Lookup(Name("Widget")), nullptr);

    struct Refused {
        int       argc;
        JotValue* name;
        JotValue* constructor;
    };
    // Exactly two arguments are needed, and the name must already be a string; the integer 4 is
    // not turned into "4".
    const Refused refused[] = {
        {1, name, constructor},   // one argument
        {3, name, constructor},
        {2, JotInteger::Create(4), constructor},
        {2, JotUndefined(), constructor},
    };
    for (const Refused& r : refused) {
        EXPECT_FALSE(JotRegisterClass(r.argc, r.name, r.constructor)->toBoolean()) << r.argc;
        // The entry for "Widget" was removed above, so any live member here would come from a
        // refused call.
        EXPECT_EQ(JotGetRegisteredClasses()->LiveCount(), 0u);
    }
}

TEST_F(Objects, TheRegisterClassNativeReadsItsTwoArgumentsFromTheCallersWindow)
{
    JotValue* name = JotString::Create("Gizmo");
    JotValue* constructor = JotObject::Create();
    JotValue* stack[] = {constructor, name};   // the first argument on top
    // The window points at the first argument, and the next one lies one slot below it: stack[1]
    // is the name and stack[0] the constructor.
    gJotNativeArgs = JotNativeCallArgs{&stack[1], 2};
    JotValue* answer = JotGetRegisterClassFunction()->Function()(nullptr, 2);
    EXPECT_TRUE(answer->toBoolean());
    EXPECT_EQ(JotGetRegisteredClasses()->Lookup(Name("Gizmo")), constructor);
    // With a count of 1 the call must be refused, even though the slot below still holds a
    // constructor.
    gJotNativeArgs = JotNativeCallArgs{&stack[1], 1};
    EXPECT_FALSE(JotGetRegisterClassFunction()->Function()(nullptr, 1)->toBoolean());
    // The window points into a local array, so it has to be emptied before the test returns.
    gJotNativeArgs = JotNativeCallArgs{};
}

TEST_F(Objects, EveryPlainObjectAnswersRegisterClassWithOneValue)
{
    JotObject* a = HeldObject();
    JotObject* b = HeldObject();
    // Both objects answer with the one function built at start-up, so asking for it creates
    // nothing new per object.
    EXPECT_EQ(a->objectMemberLookup(Name("registerClass")), JotGetRegisterClassFunction());
    EXPECT_EQ(b->objectMemberLookup(Name("registerClass")), JotGetRegisterClassFunction());
    EXPECT_EQ(a->objectMemberLookup(Name("REGISTERCLASS")), JotGetRegisterClassFunction());
    // The names one letter short and one letter long check that the whole name is compared and not
    // just a prefix.
    for (const char* other : {"speed", "registerClas", "registerClassX", ""})
        EXPECT_EQ(a->objectMemberLookup(Name(other)), nullptr) << other;
    a->Release(JOT_HERE);
    b->Release(JOT_HERE);
}

TEST_F(Objects, AMemberOfTheObjectPrototypeIsFoundFromAnArraysChain)
{
    JotPrototype* arrayPrototype = ClassPrototype("Array");
    ASSERT_NE(arrayPrototype, nullptr);
    JotValue* shared = JotInteger::Create(42);
    // The member is two links away: from the array to the Array prototype, and from there to the
    // object prototype.
    JotGetObjectPrototype()->Hash().Set(Name("shared"), shared);
    JotObject* array = JotObject::Create(kJotTypeArray, 8);
    array->AddRef(JOT_HERE);
    array->Hash().Set__Proto__(arrayPrototype);
    EXPECT_EQ(Resolve(array, "SHARED"), shared);
    EXPECT_EQ(Resolve(arrayPrototype, "shared"), shared);
    EXPECT_EQ(Resolve(array, "missing"), nullptr);
    array->Release(JOT_HERE);
}

TEST_F(Objects, OwnMembersComeBeforeThePrototypeChainTheRegistryAndTheGlobals)
{
    JotObject* o = HeldObject();
    JotObject* parent = JotObject::Create();
    o->Hash().Set__Proto__(parent);
    JotValue* mine = JotInteger::Create(1);
    JotValue* inherited = JotInteger::Create(2);
    JotValue* global = JotInteger::Create(3);
    JotGetGlobalObject()->Hash().Set(Name("depth"), global);
    // The value is set at the farthest place first and then at nearer ones, so each later check
    // passes only if the nearer place wins over those already filled.
    EXPECT_EQ(Resolve(o, "depth"), global);
    parent->Hash().Set(Name("depth"), inherited);
    EXPECT_EQ(Resolve(o, "depth"), inherited);
    o->Hash().Set(Name("depth"), mine);
    EXPECT_EQ(Resolve(o, "depth"), mine);
    // The explicit object is searched instead of the base.
    EXPECT_EQ(JotValue::ResolveName(o, Name("depth"), parent), inherited);
    // An undefined object has no members.
    EXPECT_EQ(Resolve(JotUndefined(), "depth"), nullptr);
    o->Release(JOT_HERE);
}

TEST_F(Objects, ARingOfProtoLinksEndsTheLookup)
{
    JotObject* a = HeldObject();
    JotObject* b = HeldObject();
    // The two links form a ring, so a walk that only stops at a null link would never return. The
    // name lookup and both chain tests below must each give up by themselves.
    a->Hash().Set__Proto__(b);
    b->Hash().Set__Proto__(a);
    EXPECT_EQ(Resolve(a, "nowhere"), nullptr);
    EXPECT_FALSE(JotValue::InheritsFromMovieClip(a));
    EXPECT_FALSE(JotObject::InstanceOf(a, JotGetObjectPrototype()));
    // Each object holds a reference to the other through its link. Without unlinking them first,
    // the releases below would leave both counts above 0.
    a->Hash().Unset__Proto__();
    b->Hash().Unset__Proto__();
    a->Release(JOT_HERE);
    b->Release(JOT_HERE);
}

TEST_F(Objects, InheritingFromMovieClipStopsAtTheObjectPrototype)
{
    JotPrototype* movieclip = JotGetMovieClipPrototype();
    // The movie clip prototype itself counts as inheriting. Its own link leads to the object
    // prototype, which is where the walk ends without a match.
    EXPECT_TRUE(JotValue::InheritsFromMovieClip(movieclip));
    EXPECT_FALSE(JotValue::InheritsFromMovieClip(JotGetObjectPrototype()));
    JotObject* clip = HeldObject();
    clip->Hash().Set__Proto__(movieclip);
    EXPECT_TRUE(JotValue::InheritsFromMovieClip(clip));
    JotObject* plain = HeldObject();
    plain->Hash().Set__Proto__(JotGetObjectPrototype());
    EXPECT_FALSE(JotValue::InheritsFromMovieClip(plain));
    EXPECT_FALSE(JotValue::InheritsFromMovieClip(nullptr));
    clip->Release(JOT_HERE);
    plain->Release(JOT_HERE);
}

// An Array stand-in: it answers its elements by their index names, as the Array class does.
class IndexedObject final : public JotObject {
public:
    static IndexedObject* Create() { return new IndexedObject(); }
    // Interfaces are asked for by their index as text, "0", "1" and so on, so the test stores them
    // in the hash under those names.
    JotValue* objectMemberLookup(const JotNativeString& name) override { return mHash.Lookup(name); }

private:
    // The constructor is private, so instances come from Create on the heap, which the reference
    // counting needs. The type is that of an array.
    IndexedObject() : JotObject(kJotTypeArray, 8) {}
};

TEST_F(Objects, InstanceOfFollowsTheProtoChainAndTheInterfaces)
{
    JotObject* o = HeldObject();
    JotPrototype* own = JotPrototype::Create();
    own->Hash().Set__Proto__(JotGetObjectPrototype());
    // The chain is o, own, object prototype, so InstanceOf must follow two links to find the
    // second one.
    o->Hash().Set__Proto__(own);
    EXPECT_TRUE(JotObject::InstanceOf(o, own));
    EXPECT_TRUE(JotObject::InstanceOf(o, JotGetObjectPrototype()));
    EXPECT_FALSE(JotObject::InstanceOf(o, JotGetMovieClipPrototype()));

    IndexedObject* interfaces = IndexedObject::Create();
    JotValue* shape = JotObject::Create();
    JotValue* notCounted = JotObject::Create();
    interfaces->Hash().Set(Name("0"), shape);
    interfaces->Hash().Set(Name("1"), notCounted);
    // The count limits the search: with 1, only the element "0" is compared, even though the list
    // also has a "1".
    JotObject::SetInterfaces(o, interfaces, 1);
    u32 count = 0;
    EXPECT_EQ(JotObject::GetInterfaces(o, &count), interfaces);
    EXPECT_EQ(count, 1u);
    // The list is kept as an ordinary member, so the hash's reference keeps it alive.
    EXPECT_EQ(o->Hash().Lookup(Name("__interfaces__")), interfaces);
    EXPECT_TRUE(JotObject::InstanceOf(o, shape));
    EXPECT_FALSE(JotObject::InstanceOf(o, notCounted));   // beyond the interface count
    JotObject::SetInterfaces(o, interfaces, 2);
    EXPECT_TRUE(JotObject::InstanceOf(o, notCounted));
    // A count of 0 takes the list away, so GetInterfaces answers null and sets its count to 0.
    JotObject::SetInterfaces(o, interfaces, 0);
    EXPECT_FALSE(JotObject::InstanceOf(o, shape));
    EXPECT_EQ(JotObject::GetInterfaces(o, &count), nullptr);
    EXPECT_EQ(count, 0u);
    o->Release(JOT_HERE);
}

TEST_F(Objects, APrototypeKeepsItsSuperConstructorUnderAnyCaseOfItsName)
{
    JotPrototype* p = JotPrototype::Create();
    p->AddRef(JOT_HERE);
    JotValue* constructor = JotObject::Create();
    EXPECT_TRUE(p->objectMemberSet(Name("__CONSTRUCTOR__"), constructor));
    EXPECT_EQ(p->GetSuperConstructor(), constructor);
    // The constructor is fresh, so this single reference is the prototype's own.
    EXPECT_EQ(constructor->GetRefCount(), 1u);
    EXPECT_EQ(p->objectMemberLookup(Name("__constructor__")), constructor);
    // False tells the caller that the name was not handled here and that nothing was stored, as
    // the lookup below confirms.
    EXPECT_FALSE(p->objectMemberSet(Name("other"), constructor));
    EXPECT_EQ(p->objectMemberLookup(Name("other")), nullptr);
    // The super-constructor is a reference outside the member hash, so tearing down the prototype
    // has to drop it as well.
    p->DestroyGCPointers();
    EXPECT_EQ(p->GetSuperConstructor(), nullptr);
    p->Release(JOT_HERE);
}

TEST_F(Objects, ThisAnswersFromTheInterpretersStacks)
{
    JotObject* base = HeldObject();
    JotObject* other = HeldObject();
    JotObject* derived = HeldObject();
    derived->Hash().Set__Proto__(base);
    struct Case {
        JotValue* thisTop;
        JotValue* instanceCallTop;
        JotValue* expected;
    };
    // The name is resolved on base in each case. When base lies on the chain of this, the answer
    // is base, unless the instance call is that same object; then the derived object is answered.
    // Without a relation between the two, the top of the stack is taken as it is.
    const Case cases[] = {
        {base, nullptr, base},            // this is the base
        {other, nullptr, other},          // nothing relates them: the stack's this
        {derived, nullptr, base},         // the base lies on this's chain
        {derived, other, base},           // the instance call is unrelated to this
        {derived, derived, derived},      // the instance call is this
    };
    for (const Case& c : cases) {
        gJotScriptTops = JotScriptTops{c.thisTop, c.instanceCallTop, nullptr};
        EXPECT_EQ(Resolve(base, "this"), c.expected);
    }
    // The tops still point at derived, so they are emptied before the objects are released.
    gJotScriptTops = JotScriptTops{};
    for (JotObject* o : {base, other, derived})
        o->Release(JOT_HERE);
}

TEST_F(Objects, SuperIsTheProtoLinkOfThisOrAboveIt)
{
    JotObject* o = HeldObject();
    JotPrototype* mine = JotPrototype::Create();
    JotPrototype* above = JotPrototype::Create();
    // The chain is o, mine, above. In the notes below, P is the prototype that this links to, here
    // mine.
    mine->Hash().Set__Proto__(above);
    o->Hash().Set__Proto__(mine);
    gJotScriptTops = JotScriptTops{o, nullptr, nullptr};
    EXPECT_EQ(Resolve(o, "super"), above);            // no super-constructor: the link above P
    mine->SetSuperConstructor(JotObject::Create());
    EXPECT_EQ(Resolve(o, "super"), mine);             // with one and no instance call: P
    // With a prototype as this, the object that the name is resolved on plays no part: the base is
    // still o, but the answer comes from the link of mine.
    gJotScriptTops = JotScriptTops{mine, nullptr, nullptr};
    EXPECT_EQ(Resolve(o, "super"), above);            // this is a prototype: its own link
    JotObject* bare = HeldObject();
    gJotScriptTops = JotScriptTops{bare, nullptr, nullptr};
    EXPECT_EQ(Resolve(o, "super"), JotUndefined());  // no link at all
    gJotScriptTops = JotScriptTops{};
    o->Release(JOT_HERE);
    bare->Release(JOT_HERE);
}

TEST_F(Objects, TheMemberTextsListOwnMembersAsPairs)
{
    JotObject* o = HeldObject();
    JotObjectSetMember(o, "_alpha", JotInteger::Create(50));
    JotObjectSetMember(o, "_type", JotString::Create("button"));
    JotObjectSetMember(o, "label", JotString::Create("OK"));
    JotObjectSetMember(o, "_call", JotNativeFunction::Create(JotNativeReturnUndefined));
    // The prototype link is set to show that links stay out of the texts, which list only the
    // members held in slots.
    o->Hash().Set__Proto__(JotGetObjectPrototype());
    JotNativeString query, underscore;
    JotObjectQueryText(o, query);
    JotObjectUnderscoreText(o, underscore);
    const std::string q = query.c_str();
    // The order of the pairs depends on the slots the names hash to, so each pair is searched for
    // and the text is not compared as a whole.
    EXPECT_NE(q.find("_alpha=50"), std::string::npos) << q;
    EXPECT_NE(q.find("label=OK"), std::string::npos) << q;
    EXPECT_NE(q.find("_type=button"), std::string::npos) << q;
    EXPECT_EQ(q.find("__proto__"), std::string::npos) << q;
    // Four members make four pairs with three separators, so the function under _call is listed
    // too, and no separator follows the last pair.
    EXPECT_EQ(std::count(q.begin(), q.end(), '&'), 3) << q;
    EXPECT_NE(q.back(), '&');
    // Only names that start with an underscore qualify. The string _type and the function _call do
    // not appear either, which leaves one pair.
    EXPECT_STREQ(underscore.c_str(), "_alpha=50");
    EXPECT_EQ(JotObjectGetMember(o, Name("LABEL"))->GetType(), u32(kJotTypeString));
    JotNativeString none;
    JotObjectQueryText(JotUndefined(), none);
    EXPECT_TRUE(none.IsEmpty());
    o->Release(JOT_HERE);
}

TEST_F(Objects, AResetGivesFreshObjectsAndForgetsRegisteredClasses)
{
    // The count is taken before the test creates anything, so it stands for the start-up objects
    // alone.
    const u32 startUpCells = gJotValuePool->LiveBlocks();
    JotRegisterClass(2, JotString::Create("Widget"), JotObject::Create());
    JotGetObjectPrototype()->Hash().Set(Name("shared"), JotInteger::Create(1));
    // The start-up objects are built anew here, so pointers taken earlier must not be used again;
    // the checks below fetch each object afresh.
    JotReset();
    EXPECT_EQ(JotGetRegisteredClasses(), nullptr);
    EXPECT_EQ(JotGetObjectPrototype()->Hash().Lookup(Name("shared")), nullptr);
    EXPECT_EQ(JotGetGlobalObject()->GetRefCount(), 1u);
    EXPECT_EQ(ClassPrototype("movieclip"), JotGetMovieClipPrototype());
    EXPECT_EQ(gJotValuePool->LiveBlocks(), startUpCells);   // the full sweep took every cell of the last run
}

} // namespace jotobject_test
