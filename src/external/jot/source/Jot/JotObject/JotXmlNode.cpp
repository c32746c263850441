// The XMLNode script object (see JotXmlNode.h).
#include "JotObject/JotXmlNode.h"

#include "JotArray.h"
#include "JotCollector.h"
#include "JotMemberNames.h"
#include "JotObject/JotExtObject.h"
#include "JotObject/JotXml.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotXmlInterface.h"

namespace jotxmlnode {

enum Member : u32 {
    kAppendChild = 1,
    kAttributes = 2,
    kChildNodes = 3,
    kCloneNode = 4,
    kFirstChild = 5,
    kHasChildNodes = 6,
    kInsertBefore = 7,
    kLastChild = 8,
    kNextSibling = 9,
    kNodeName = 10,
    kNodeType = 11,
    kNodeValue = 12,
    kParentNode = 13,
    kPreviousSibling = 14,
    kRemoveNode = 15,
    kToString = 16,
};

// The cached method values, one per method.
enum Method : u32 { kMethodAppendChild, kMethodCloneNode, kMethodHasChildNodes, kMethodInsertBefore,
                    kMethodRemoveNode, kMethodToString, kMethodCount };
JotNativeFunction* gMethods[kMethodCount];

// appendChild, cloneNode, insertBefore and removeNode: the tree is read-only.
JotValue* Ignored(JotValue*, int) { return nullptr; }

// The type test is exact: a JotXml derives from JotXmlNode but has another type, so calling this
// on one gives false.
JotValue* HasChildNodes(JotValue* self, int)
{
    bool has = false;
    if (self && self->GetType() == kJotTypeXmlNode)
        if (JotXmlNodeInterface* node = static_cast<JotXmlNode*>(self)->Node())
            has = node->HasChildNodes();
    return JotBoolean::Create(has);
}

// A self that is no XMLNode returns null, while an XMLNode without a node returns the string
// "null" through JotXmlText.
JotValue* ToString(JotValue* self, int)
{
    if (!self || self->GetType() != kJotTypeXmlNode)
        return nullptr;
    JotXmlNodeInterface* node = static_cast<JotXmlNode*>(self)->Node();
    return JotXmlText(node ? node->ToString() : nullptr);
}

// kFunctions follows the order of Method. Four slots share Ignored, yet each gets its own function
// value, created at its first read and held by a lock and a reference until CleanNativeFunctions.
JotValue* MethodValue(Method method)
{
    static constexpr JotNativeFunctionPtr kFunctions[kMethodCount] = {Ignored, Ignored, HasChildNodes,
                                                                      Ignored, Ignored, ToString};
    JotNativeFunction*& cache = gMethods[method];
    if (!cache) {
        cache = JotNativeFunction::Create(kFunctions[method]);
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

JotValue* Attributes(JotXmlNodeInterface* node, JotXml* owner)
{
    JotExtObject* object = JotExtObject::Create(kJotTypeXmlAttributes, node, owner);
    if (!node)
        return object;
    // The walk stops at the first attribute that lacks a name or a value.
    for (JotXmlAttribute a = node->FirstAttribute(); a.name && a.value; a = node->NextAttribute()) {
        // Both texts are the host's until its next call: copied here before NextAttribute.
        const JotNativeString name(a.name);
        object->Hash().Set(name, JotString::Create(a.value));
    }
    return object;
}

JotValue* ChildNodes(JotXmlNodeInterface* node, JotXml* owner)
{
    if (!node)
        return JotUndefined();
    JotArray* array = JotArray::Create();
    s32 i = 0;
    // NextChildNode is called on the parent, which keeps the position, and not on child. The walk
    // ends at a null child or once kJotArrayMaxElements entries are stored.
    for (JotXmlNodeInterface* child = node->FirstChildNode(); child && i < kJotArrayMaxElements;
         child = node->NextChildNode())
        array->SetAt(i++, JotXmlNode::Make(child, owner));
    return array;
}

} // namespace jotxmlnode


JotValue* JotXmlText(const char* text) { return JotString::Create(text ? text : "null"); }

JotValue* JotXmlNode::Make(JotXmlNodeInterface* node, JotXml* owner)
{
    if (!node)
        return JotUndefined();
    JotXmlNode* object = new JotXmlNode(kJotTypeXmlNode, node);
    // The reference taken here is given back by ReleaseOwner; with a null owner this object does
    // nothing to keep the document alive.
    if (owner) {
        owner->AddRef(JOT_HERE);
        object->mOwner = owner;
    }
    return object;
}

// Node and owner are passed in so that a JotXml can name itself as owner while an XMLNode passes
// its mOwner. Method members are answered even for a null node. Null comes back for an id outside
// the list and tells the caller to search elsewhere.
JotValue* JotXmlNode::LookupNodeMember(JotXmlNodeInterface* node, JotXml* owner, u32 id)
{
    // Undefined comes from here for a null node and from Make for a missing neighbour, such as the
    // next sibling of a last child.
    auto nodeValue = [&](JotXmlNodeInterface* (JotXmlNodeInterface::*get)()) {
        return node ? Make((node->*get)(), owner) : JotUndefined();
    };
    switch (id) {
    case jotxmlnode::kAppendChild: return jotxmlnode::MethodValue(jotxmlnode::kMethodAppendChild);
    case jotxmlnode::kCloneNode: return jotxmlnode::MethodValue(jotxmlnode::kMethodCloneNode);
    case jotxmlnode::kInsertBefore: return jotxmlnode::MethodValue(jotxmlnode::kMethodInsertBefore);
    case jotxmlnode::kRemoveNode: return jotxmlnode::MethodValue(jotxmlnode::kMethodRemoveNode);
    case jotxmlnode::kHasChildNodes: return jotxmlnode::MethodValue(jotxmlnode::kMethodHasChildNodes);
    case jotxmlnode::kToString: return jotxmlnode::MethodValue(jotxmlnode::kMethodToString);
    case jotxmlnode::kAttributes: return jotxmlnode::Attributes(node, owner);
    case jotxmlnode::kChildNodes: return jotxmlnode::ChildNodes(node, owner);
    case jotxmlnode::kFirstChild: return nodeValue(&JotXmlNodeInterface::GetFirstChild);
    case jotxmlnode::kLastChild: return nodeValue(&JotXmlNodeInterface::GetLastChild);
    case jotxmlnode::kNextSibling: return nodeValue(&JotXmlNodeInterface::GetNextSibling);
    case jotxmlnode::kPreviousSibling: return nodeValue(&JotXmlNodeInterface::GetPreviousSibling);
    case jotxmlnode::kParentNode: return nodeValue(&JotXmlNodeInterface::GetParentNode);
    case jotxmlnode::kNodeName: return JotXmlText(node ? node->GetNodeName() : nullptr);
    case jotxmlnode::kNodeValue: return JotXmlText(node ? node->GetNodeValue() : nullptr);
    case jotxmlnode::kNodeType: return node ? static_cast<JotValue*>(JotInteger::Create(node->GetNodeType())) : JotUndefined();
    default: return nullptr;
    }
}

// Undefined is a value too, so a missing firstChild ends the lookup here instead of going on to
// JotObject. New nodes get mOwner, not this, so they hold the XML object directly.
JotValue* JotXmlNode::objectMemberLookup(const JotNativeString& name)
{
    if (const JotMemberName* entry = kJotXmlNames.Lookup(name.c_str(), name.Length()))
        if (JotValue* value = LookupNodeMember(mNode, mOwner, entry->id))
            return value;
    return JotObject::objectMemberLookup(name);
}

// Every path returns true, whether or not anything was written. A number is ignored like an
// undefined value, since only strings and String objects pass the type tests.
bool JotXmlNode::objectMemberSet(const JotNativeString& name, JotValue* value)
{
    if (GetType() != kJotTypeXmlNode || !mNode || !value || !value->IsDefined())
        return true;
    if (value->GetType() != kJotTypeString && value->GetType() != kJotTypeStringObject)
        return true;
    const bool isName = name.SameName("NodeName");
    if (!isName && !name.SameName("NodeValue"))
        return true;
    JotNativeString text;
    value->toString(text);
    if (isName)
        mNode->SetNodeName(text.c_str());
    else
        mNode->SetNodeValue(text.c_str());
    return true;
}

void JotXmlNode::ReleaseOwner()
{
    // mOwner is cleared before the release, so the calls from DestroyGCPointers and from the
    // destructor give back one reference between them.
    if (JotXml* owner = mOwner) {
        mOwner = nullptr;
        owner->Release(JOT_HERE);
    }
}

// The node belongs to the document, so the pointer is dropped without a delete; JotXml overrides
// this because it owns what mNode points at.
void JotXmlNode::Finalize() { mNode = nullptr; }

void JotXmlNode::DestroyGCPointers()
{
    JotObject::DestroyGCPointers();
    ReleaseOwner();
}

// Marking the owner lets the collector reach the XML object through this node even when no script
// holds it.
void JotXmlNode::MarkGCPointers()
{
    JotObject::MarkGCPointers();
    JotMarkReference(this, mOwner, "document");
}

JotXmlNode::~JotXmlNode()
{
    mNode = nullptr;
    mReserved = 0;
    ReleaseOwner();
}

void JotXmlNode::CleanNativeFunctions()
{
    for (JotNativeFunction*& cache : jotxmlnode::gMethods)
        if (cache) {
            // Unlocked before the release, to undo what MethodValue did when it filled the slot.
            cache->SetLockCount(0);
            cache->Release(JOT_HERE);
            cache = nullptr;
        }
}
