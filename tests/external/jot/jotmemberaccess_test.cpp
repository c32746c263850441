// The actions that reach into objects, run by the interpreter from movies written in the movie source: member
// reads and writes on objects, Arrays, instances and the extern value; method calls with call, apply, super and
// the Array methods that hand over their element's reference; new through a member; and the type operations
// InstanceOf, CastOp, ImplementsOp and Extends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JotArray.h"
#include "JotObject/JotObject.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotValue.h"
#include "jot_script_run.h"

namespace jotmemberaccess_test {

using jotscript::Case;
using jotscript::RunCases;

constexpr u32 kInt = kJotTypeInteger, kBool = kJotTypeBoolean, kStr = kJotTypeString, kUndef = kJotTypeUndefined;

// Reads are kept as names and writes as "name=value", in call order. The strings are copies, so
// they stay valid after the callback's pointers are gone.
struct ExternSeen {
    std::vector<std::string> gets;
    std::vector<std::string> sets;
};
// The callbacks receive names and values but no context pointer, so their record has to be
// reachable from plain functions. It outlives a single test, which is why SetUp clears it.
ExternSeen& TheExtern()
{
    static ExternSeen seen;
    return seen;
}

JotValue* HostGetInternal(const char* name)
{
    TheExtern().gets.push_back(name);
    // The prefix marks where the value came from: a script reading "score" can get "host:score"
    // only by way of this callback.
    return JotString::Create((std::string("host:") + name).c_str());
}

// The written value arrives as text, so the integer 3 is recorded as "lives=3".
void HostSetHook(const char* name, const char* value)
{
    TheExtern().sets.push_back(std::string(name) + "=" + value);
}

// A stand-in for the Array's pop, for a tree where the Array does not answer "pop" itself: it takes the last
// element's reference from the array (the slot becomes undefined) and hands it to the caller, as pop does.
JotValue* HandOverLast(JotValue* self, int)
{
    // The type check must come before the cast, since self may be a value of another type.
    if (!self || self->GetType() != kJotTypeArray)
        return nullptr;
    JotArray* array = static_cast<JotArray*>(self);
    JotValue* last = array->At(array->Length() - 1);
    // The order matters: if the array held the last reference, clearing the slot first could
    // destroy the element before it is returned. One reference is added and one dropped, so the
    // count is the same on return, but it now belongs to the caller.
    last->AddRef(JOT_HERE);                     // the caller's
    array->SetAt(array->Length() - 1, nullptr);   // the array's goes
    return last;
}

class MemberAccess : public jotscript::ScriptTest {
protected:
    void SetUp() override
    {
        // The base is set up first, so nothing it does can overwrite the callbacks and the version
        // chosen here.
        jotscript::ScriptTest::SetUp();
        TheExtern() = ExternSeen();
        gJotCallbacks.GetInternalVariable = HostGetInternal;
        gJotCallbacks.SetVariableHook = HostSetHook;
        JotSetScriptVersion(6);
    }
};

// "o" is a plain object with the member tag "T"; "f" a script function of two parameters that answers this.tag
// joined with its arguments; "o.m" is f.
const char kObjectAndFunction[] =
    "push \"o\" \"tag\" \"T\" 1\ninitObject\nsetVariable\n"
    "function f a b\npush \"this\"\ngetVariable\npush \"tag\"\ngetMember\npush \"a\"\ngetVariable\nstringAdd\n"
    "push \"b\"\ngetVariable\nstringAdd\nreturn\nendfunction\n"
    "push \"o\"\ngetVariable\npush \"m\" \"f\"\ngetVariable\nsetMember";

TEST_F(MemberAccess, GetMemberReadsObjectsArraysAndNothingFromUndefined)
{
    // initArray takes the count and then the elements from the top down, so this pushes them in
    // reverse: "a" becomes index 0, "b" index 1 and "c" index 2.
    Run(std::string(kObjectAndFunction) + "\npush \"list\" \"c\" \"b\" \"a\" 3\ninitArray\nsetVariable");
    const std::string list = "push \"list\"\ngetVariable\n";
    // An index is cut to an integer, so 1.7 reads element 1, and the string "2" works as an index
    // too. Outside 0 to 2 the answer is undefined, as it is for an undefined object or name.
    RunCases(this, {
        {6, list + "push 1.7\ngetMember", kStr, "b"},
        {6, list + "push 0\ngetMember", kStr, "a"},
        {6, list + "push -1\ngetMember", kUndef, ""},
        {6, list + "push 3\ngetMember", kUndef, ""},
        {6, list + "push \"2\"\ngetMember", kStr, "c"},
        {6, list + "push \"length\"\ngetMember", kInt, "3"},
        {6, "push \"o\"\ngetVariable\npush \"tag\"\ngetMember", kStr, "T"},
        {6, "push \"o\"\ngetVariable\npush \"none\"\ngetMember", kUndef, ""},
        {6, "push undefined \"tag\"\ngetMember", kUndef, ""},
        {6, "push \"o\"\ngetVariable\npush undefined\ngetMember", kUndef, ""},
    });
}

TEST_F(MemberAccess, SetMemberWritesObjectsArraysAndInstancesButNotPrimitives)
{
    JotCIH* clip = PlaceSprite(1, "clip");
    // setMember takes the value, the name and then the object. The index 2.9 is cut to 2, so the
    // empty array grows to length 3. The last line writes to the integer 7: nothing is stored, but
    // its operands must still leave the stack.
    Run("push \"o\" 0\ninitObject\nsetVariable\npush \"list\" 0\ninitArray\nsetVariable\n"
        "push \"o\"\ngetVariable\npush \"x\" 5\nsetMember\n"
        "push \"list\"\ngetVariable\npush 2.9 \"two\"\nsetMember\n"
        "push \"clip\"\ngetVariable\npush \"flag\" true\nsetMember\n"
        "push \"clip\"\ngetVariable\npush \"_x\" 30\nsetMember\n"
        "push 7 \"x\" 1\nsetMember");
    EXPECT_EQ(Member(Variable("o"), "x")->toInteger(), 5);
    JotValue* list = Variable("list");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetType(), u32(kJotTypeArray));
    EXPECT_EQ(static_cast<JotArray*>(list)->Length(), 3);
    JotNativeString text;
    static_cast<JotArray*>(list)->At(2)->toString(text);
    EXPECT_STREQ(text.c_str(), "two");
    ASSERT_NE(Member(clip, "flag"), nullptr);
    EXPECT_TRUE(Member(clip, "flag")->toBoolean());
    EXPECT_EQ(clip->Matrix()[4], 30.0f);   // an instance's property goes through its setter
    EXPECT_EQ(interpreter->Values().Count(), 0u);
}

TEST_F(MemberAccess, TheExternValueReachesOnlyTheHostsCallbacks)
{
    SetVariable("ext", JotExtern());
    // The case must run exactly one lookup, because the count of reads is checked as 1 further
    // down.
    RunCases(this, {{6, "push \"ext\"\ngetVariable\npush \"score\"\ngetMember", kStr, "host:score"}});
    Run("push \"ext\"\ngetVariable\npush \"lives\" 3\nsetMember");
    ASSERT_EQ(TheExtern().gets.size(), 1u);
    EXPECT_EQ(TheExtern().gets[0], "score");
    ASSERT_EQ(TheExtern().sets.size(), 1u);
    EXPECT_EQ(TheExtern().sets[0], "lives=3");
    // The extern value has no member table of its own, so nothing written to it can be kept there;
    // the check after this one shows that the write did not become a variable of the timeline
    // either.
    EXPECT_EQ(JotExtern()->GetNativeHash(), nullptr);
    EXPECT_EQ(Variable("lives"), nullptr);
}

TEST_F(MemberAccess, SettingProtoSetsTheExtendsFlagOfObjectsAndInstances)
{
    JotCIH* clip = PlaceSprite(1, "clip");
    SetVariable("o", JotObject::Create());   // made natively: no extends flag yet
    // Writing the ordinary member x comes first and must leave the flag at 0. Otherwise the later
    // check could not tell that __proto__ is what sets it.
    Run("push \"p\" 0\ninitObject\nsetVariable\npush \"list\" 0\ninitArray\nsetVariable\n"
        "push \"o\"\ngetVariable\npush \"x\" 1\nsetMember\n");
    EXPECT_EQ(Variable("o")->GetExtendsFlag(), 0u);
    // The shared tail of three writes: the script before it has already pushed the object and the
    // name, and this adds the value and stores it.
    const char* proto = "push \"p\"\ngetVariable\nsetMember";
    Run(std::string("push \"o\"\ngetVariable\npush \"__proto__\"\n") + proto + "\npush \"clip\"\ngetVariable\n"
        "push \"__proto__\"\n" + proto + "\npush \"list\"\ngetVariable\npush \"__proto__\"\n" + proto);
    EXPECT_NE(Variable("o")->GetExtendsFlag(), 0u);
    EXPECT_EQ(Variable("o")->GetNativeHash()->Get__Proto__(), Variable("p"));
    EXPECT_NE(clip->GetExtendsFlag(), 0u);
    EXPECT_EQ(Variable("list")->GetExtendsFlag(), 0u);   // only plain objects and instances
}

TEST_F(MemberAccess, CallMethodCallsMembersAndCallAndApplyChooseThis)
{
    Run(kObjectAndFunction);
    const std::string o = "push \"o\"\ngetVariable\n", f = "push \"f\"\ngetVariable\n";
    // For "call" the count includes the this value: a count of 2 means o and one argument, so b is
    // missing and adds nothing to "Tx". "apply" takes its arguments from the array, where p is
    // index 0, giving "Tpq". Both names are found whatever their case.
    RunCases(this, {
        {6, "push \"y\" \"x\" 2\n" + o + "push \"m\"\ncallMethod", kStr, "Txy"},
        {6, "push \"x\"\n" + o + "push 2\n" + f + "push \"call\"\ncallMethod", kStr, "Tx"},
        {6, "push \"x\"\n" + o + "push 2\n" + f + "push \"CALL\"\ncallMethod", kStr, "Tx"},
        {6, "push \"q\" \"p\" 2\ninitArray\n" + o + "push 2\n" + f + "push \"apply\"\ncallMethod", kStr, "Tpq"},
        {6, "push 0\n" + o + "push \"nothing\"\ncallMethod", kUndef, ""},
        // A count that is no number: the count below it, and the entry below that as this.
        {6, "push \"a1\"\n" + o + "push 2 \"str\"\n" + f + "push \"call\"\ncallMethod", kStr, "Ta1"},
    });
}

TEST_F(MemberAccess, CallMethodOnUndefinedTakesTheNameObjectCountAndArguments)
{
    // The name, the undefined object, the count 2 and the two arguments are all taken although
    // nothing can be called. Leaving the arguments behind would shift the stack for the actions
    // that follow.
    const jotscript::Noted noted = Result("push \"kept\" \"a\" \"b\" 2 undefined \"m\"\ncallMethod");
    EXPECT_EQ(noted.type, kUndef);
    EXPECT_EQ(noted.above, 2u);   // "kept" and the result
    // A call that never happens must not leave an entry on the stack of this values.
    EXPECT_EQ(interpreter->ThisStack().Count(), 0u);
}

TEST_F(MemberAccess, PopHandsTheElementsReferenceBack)
{
    JotValue* element = JotString::Create("e");
    // This reference keeps the element alive to the end of the test, so its count can still be
    // read once the list and the variable have let go.
    element->AddRef(JOT_HERE);   // the test's
    const u32 before = element->GetRefCount();
    SetVariable("e", element);
    // Counts are compared with earlier readings rather than fixed numbers: before holds the test's
    // share, and asVariable adds what the variable holds.
    const u32 asVariable = element->GetRefCount();
    // The list starts as "a", "z"; writing index "1" replaces "z" with the element, which makes it
    // the last one and so the one pop returns.
    Run("push \"list\" \"z\" \"a\" 2\ninitArray\nsetVariable\n"
        "push \"list\"\ngetVariable\npush \"1\" \"e\"\ngetVariable\nsetMember");
    JotValue* list = Variable("list");
    ASSERT_NE(list, nullptr);
    // The replacement goes in only when the list offers no native pop, so the same counts are
    // demanded of whichever function runs.
    if (JotValue* own = list->objectMemberLookup(JotNativeString("pop")); !own || own->GetType() != kJotTypeNativeFunction)
        list->GetNativeHash()->Set(JotNativeString("pop"), JotNativeFunction::Create(HandOverLast));
    EXPECT_EQ(element->GetRefCount(), asVariable + 1);
    RunCases(this, {{6, "push 0\npush \"list\"\ngetVariable\npush \"pop\"\ncallMethod", kStr, "e"}});
    // The slot's reference went to the caller and was released once the result was used. If the
    // interpreter took another reference to the result without dropping it, the count would stay
    // one too high.
    EXPECT_EQ(element->GetRefCount(), asVariable);
    level->GetNativeHash()->Unset(JotNativeString("e"));
    EXPECT_EQ(element->GetRefCount(), before);
    // Gives back the reference taken at the start; element must not be used after this.
    element->Release(JOT_HERE);
}

// What a native method saw of the call it was in: the instance-call stack's top and the in-call flag.
struct CallSeen {
    JotValue* self = nullptr;
    JotValue* instanceCallTop = nullptr;
    bool      inCall = false;
};
CallSeen& TheCall()
{
    static CallSeen seen;
    return seen;
}

// The state has to be copied during the call, because the stack entry and the flag are both gone
// by the time callMethod has finished.
JotValue* RecordCall(JotValue* self, int)
{
    TheCall().self = self;
    TheCall().instanceCallTop = gJotScriptTops.instanceCallTop;
    // The null and type checks guard the cast. The flag read through IsConstructing is set for
    // ordinary method calls as well, not just while a constructor runs.
    TheCall().inCall = self && self->GetType() == kJotTypeObject && static_cast<JotObject*>(self)->IsConstructing();
    return JotInteger::Create(1);
}

TEST_F(MemberAccess, ACallOnAnObjectOfAClassHoldsItOnTheInstanceCallStack)
{
    JotObject* plain = JotObject::Create();   // no extends flag: nothing is pushed
    JotObject* made = JotObject::Create();
    // The flag is the one difference between the two objects; both get the same native method, so
    // any difference in what is recorded comes from it.
    made->SetExtendsFlag(true);
    for (JotObject* o : {plain, made})
        o->Hash().Set(JotNativeString("m"), JotNativeFunction::Create(RecordCall));
    SetVariable("plain", plain);
    SetVariable("made", made);
    for (JotObject* o : {plain, made}) {
        // Cleared on each pass, so the second object cannot pass on what the first one recorded.
        TheCall() = CallSeen();
        const std::string name = o == made ? "made" : "plain";
        RunCases(this, {{6, "push 0\npush \"" + name + "\"\ngetVariable\npush \"m\"\ncallMethod", kInt, "1"}});
        EXPECT_EQ(TheCall().self, o);
        EXPECT_EQ(TheCall().instanceCallTop, o == made ? o : nullptr);
        EXPECT_EQ(TheCall().inCall, o == made);
        EXPECT_FALSE(o->IsConstructing());   // cleared after the call
        // Both the stack and the global copy of its top must be back to empty, or a later call
        // would see an object whose method has already returned.
        EXPECT_EQ(interpreter->InstanceCalls().Count(), 0u);
        EXPECT_EQ(gJotScriptTops.instanceCallTop, nullptr);
    }
}

// Base sets "reached" to the text it was given; Sub extends it.
const char kClasses[] =
    "function Base x\npush \"reached\" \"x\"\ngetVariable\nsetVariable\nendfunction\n"
    "function Sub\nendfunction\n"
    "function Other\nendfunction\n"
    "push \"Sub\"\ngetVariable\npush \"Base\"\ngetVariable\nextends";

TEST_F(MemberAccess, ExtendsLinksTheClassesAndSuperReachesTheSuperclassConstructor)
{
    Run(kClasses);
    JotValue* base = Variable("Base");
    JotValue* sub = Variable("Sub");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(sub, nullptr);
    JotValue* subPrototype = sub->GetNativeHash()->GetPrototype();
    ASSERT_NE(subPrototype, nullptr);
    ASSERT_EQ(subPrototype->GetType(), u32(kJotTypePrototype));
    // extends makes two separate links on Sub's prototype: the super constructor, which a super
    // call runs, and __proto__, which points to Base's prototype and is what member lookup and
    // instanceOf follow.
    EXPECT_EQ(static_cast<JotPrototype*>(subPrototype)->GetSuperConstructor(), base);
    EXPECT_EQ(subPrototype->GetNativeHash()->Get__Proto__(), base->GetNativeHash()->GetPrototype());
    EXPECT_NE(base->GetExtendsFlag(), 0u);
    EXPECT_NE(sub->GetExtendsFlag(), 0u);

    // An undefined name on a prototype object is a call to its super constructor. Base receives
    // "up" as x and stores it in "reached", which shows both that it ran and that the argument
    // came through.
    Run("push \"up\" 1\npush \"Sub\"\ngetVariable\npush \"prototype\"\ngetMember\npush undefined\ncallMethod");
    ASSERT_NE(Variable("reached"), nullptr);
    JotNativeString text;
    Variable("reached")->toString(text);
    EXPECT_STREQ(text.c_str(), "up");

    // Extends on a subclass that is no script function changes nothing.
    SetVariable("plain", JotObject::Create());
    Run("push \"plain\"\ngetVariable\npush \"Base\"\ngetVariable\nextends");
    EXPECT_EQ(Variable("plain")->GetExtendsFlag(), 0u);
    EXPECT_EQ(Variable("plain")->GetNativeHash()->GetPrototype(), nullptr);
    EXPECT_EQ(interpreter->Values().Count(), 0u);
}

TEST_F(MemberAccess, InstanceOfAndCastOpFollowThePrototypeChain)
{
    JotCIH* clip = PlaceSprite(1, "clip");
    // newObject takes the class name, then the count 0, and leaves the object above "obj" for
    // setVariable. The clip is not made by a class, so its __proto__ is pointed at Sub's prototype
    // by hand to give it the same chain.
    Run(std::string(kClasses) + "\npush \"obj\" 0 \"Sub\"\nnewObject\nsetVariable\n"
        "push \"clip\"\ngetVariable\npush \"__proto__\" \"Sub\"\ngetVariable\npush \"prototype\"\ngetMember\nsetMember");
    ASSERT_NE(clip->GetNativeHash()->Get__Proto__(), nullptr);
    const std::string obj = "push \"obj\"\ngetVariable\n";
    // The class is pushed first and the object last. obj leads to Sub's prototype and on to
    // Base's, so both match and Other does not. The rows with two primitives fit a comparison of
    // types: 1 and 2 match, "a" and 2 do not. A failed cast answers undefined, a successful one
    // the object itself.
    RunCases(this, {
        {6, "push \"Sub\"\ngetVariable\n" + obj + "instanceOf", kBool, "true"},
        {6, "push \"Base\"\ngetVariable\n" + obj + "instanceOf", kBool, "true"},
        {6, "push \"Other\"\ngetVariable\n" + obj + "instanceOf", kBool, "false"},
        {6, "push \"Base\"\ngetVariable\npush \"clip\"\ngetVariable\ninstanceOf", kBool, "true"},
        {6, "push \"Other\"\ngetVariable\npush \"clip\"\ngetVariable\ninstanceOf", kBool, "false"},
        {6, "push 1 2\ninstanceOf", kBool, "true"},
        {6, "push \"a\" 2\ninstanceOf", kBool, "false"},
        {6, "push 1\npush \"Sub\"\ngetVariable\ninstanceOf", kBool, "false"},
        {6, "push 1\ninstanceOf", kUndef, ""},
        {6, "push \"Sub\"\ngetVariable\n" + obj + "castOp\ntypeOf", kStr, "object"},
        {6, "push \"Other\"\ngetVariable\n" + obj + "castOp", kUndef, ""},
    });
}

TEST_F(MemberAccess, ImplementsOpStoresTheInterfacesPrototypes)
{
    // With a count of 0 the list is still stored, as an empty array rather than a missing member.
    Run(std::string(kClasses) + "\npush 0\npush \"Other\"\ngetVariable\nimplementsOp");
    JotValue* none = Member(Variable("Other"), "__INTERFACES__");
    ASSERT_NE(none, nullptr);
    ASSERT_EQ(none->GetType(), u32(kJotTypeArray));
    EXPECT_EQ(static_cast<JotArray*>(none)->Length(), 0);

    // The operands are the constructor on top, then the count, then the interfaces. IA lies
    // nearest the count and so becomes element 0, IB element 1. The object is made after
    // implementsOp has run.
    Run("function IA\nendfunction\nfunction IB\nendfunction\n"
        "push \"IB\"\ngetVariable\npush \"IA\"\ngetVariable\npush 2\npush \"Sub\"\ngetVariable\nimplementsOp\n"
        "push \"made\" 0 \"Sub\"\nnewObject\nsetVariable");
    JotValue* interfaces = Member(Variable("Sub"), "__INTERFACES__");
    ASSERT_NE(interfaces, nullptr);
    ASSERT_EQ(interfaces->GetType(), u32(kJotTypeArray));
    ASSERT_EQ(static_cast<JotArray*>(interfaces)->Length(), 2);
    // The array holds the interfaces' prototypes, not their constructors, so the entries are
    // compared by identity with the prototypes.
    EXPECT_EQ(static_cast<JotArray*>(interfaces)->At(0), Variable("IA")->GetNativeHash()->GetPrototype());
    EXPECT_EQ(static_cast<JotArray*>(interfaces)->At(1), Variable("IB")->GetNativeHash()->GetPrototype());
    EXPECT_EQ(interpreter->Values().Count(), 0u);
    // An object made by the class is an instance of its interfaces.
    RunCases(this, {{6, "push \"IB\"\ngetVariable\npush \"made\"\ngetVariable\ninstanceOf", kBool, "true"}});
    // A constructor that is no function takes nothing: the count and the interfaces are popped.
    const jotscript::Noted noted = Result("push \"kept\" 1 1 \"x\"\nimplementsOp");
    // The string "x" is no constructor, yet the count 1 and the one interface below it are gone as
    // well, which leaves "kept" alone.
    EXPECT_EQ(noted.above, 1u);
    EXPECT_EQ(noted.text, "kept");
}

TEST_F(MemberAccess, NewMethodMakesAnObjectOfTheMembersClass)
{
    // newMethod takes the member name, the object, the count and the arguments. "made" was pushed
    // first, so it lies just under the new object when setVariable runs.
    Run(std::string(kClasses) + "\npush \"holder\" \"K\" \"Base\"\ngetVariable\npush 1\ninitObject\nsetVariable\n"
        "push \"made\" \"arg\" 1\npush \"holder\"\ngetVariable\npush \"K\"\nnewMethod\nsetVariable");
    JotValue* made = Variable("made");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetType(), u32(kJotTypeObject));
    // The object belongs to the class held in the member: holder.K is Base, so its __proto__ is
    // Base's prototype and nothing of holder itself.
    EXPECT_EQ(made->GetNativeHash()->Get__Proto__(), Variable("Base")->GetNativeHash()->GetPrototype());
    ASSERT_NE(Variable("reached"), nullptr);   // the constructor ran with its argument
    JotNativeString text;
    Variable("reached")->toString(text);
    EXPECT_STREQ(text.c_str(), "arg");
    RunCases(this, {{6, "push \"kept\" 0\npush \"holder\"\ngetVariable\npush \"Nope\"\nnewMethod", kUndef, ""}});
    // A member that does not exist still uses up its operands: what remains is "kept" and the
    // undefined result.
    EXPECT_EQ(jotscript::TheSeen().probes.back().above, 2u);
}

}   // namespace jotmemberaccess_test
