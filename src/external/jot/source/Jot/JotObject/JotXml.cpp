// The XML script object (see JotXml.h).
#include "JotObject/JotXml.h"

#include "Jot.h"
#include "JotMemberNames.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotXmlInterface.h"

namespace jotxml {

// Ids of the document's own members in kJotXmlNames, the table that also holds the XMLNode names.
// They start at 100, clear of the node ids 1 to 16, so LookupNodeMember answers null for them and
// the lookup goes on to the switch.
enum Member : u32 {
    kContentType = 100,
    kDocTypeDecl = 103,
    kGetBytesTotal = 104,
    kGetBytesLoaded = 105,
    kIgnoreWhite = 106,
    kLoad = 107,
    kLoaded = 108,
    kParseXml = 109,
    kStatus = 112,
};

// The order must match kFunctions in MethodValue, since a value indexes both that table and
// gMethods.
enum Method : u32 { kMethodGetBytesTotal, kMethodGetBytesLoaded, kMethodLoad, kMethodParseXml, kMethodCount };
JotNativeFunction* gMethods[kMethodCount];

// The type test comes before the cast, which is valid only for a JotXml; a method called on
// another kind of object gets null here.
JotXmlDocumentInterface* DocumentOf(JotValue* self)
{
    if (!self || self->GetType() != kJotTypeXmlDocument)
        return nullptr;
    return static_cast<JotXml*>(self)->Document();
}

bool IsText(JotValue* value)
{
    return value && value->IsDefined() &&
           (value->GetType() == kJotTypeString || value->GetType() == kJotTypeStringObject);
}

JotValue* GetBytesTotal(JotValue* self, int)
{
    JotXmlDocumentInterface* document = DocumentOf(self);
    return JotInteger::Create(document ? document->GetBytesTotal() : 0);
}

JotValue* GetBytesLoaded(JotValue* self, int)
{
    JotXmlDocumentInterface* document = DocumentOf(self);
    return JotInteger::Create(document ? document->GetBytesLoaded() : 0);
}

// load and parseXml: with a string first argument on an XML object that has a document.
template <void (JotXmlDocumentInterface::*Call)(const char*)>
JotValue* WithText(JotValue* self, int argc)
{
    JotXmlDocumentInterface* document = DocumentOf(self);
    // argc is tested before argument 0 is read, so a call without arguments yields null, which
    // IsText refuses.
    JotValue* text = argc >= 1 ? JotNativeArgument(0) : nullptr;
    if (document && IsText(text)) {
        // The local copy keeps the characters alive until the document's call returns.
        JotNativeString characters;
        text->toString(characters);
        (document->*Call)(characters.c_str());
    }
    return nullptr;
}

JotValue* MethodValue(Method method)
{
    static constexpr JotNativeFunctionPtr kFunctions[kMethodCount] = {
        GetBytesTotal, GetBytesLoaded, WithText<&JotXmlDocumentInterface::Load>,
        WithText<&JotXmlDocumentInterface::ParseXml>};
    // A reference to the slot, so creating the value below also fills the cache for later reads.
    JotNativeFunction*& cache = gMethods[method];
    if (!cache) {
        cache = JotNativeFunction::Create(kFunctions[method]);
        // The lock and the extra reference hold the cached value between reads;
        // CleanNativeFunctions undoes both.
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

} // namespace jotxml


JotXml::JotXml(JotXmlDocumentInterface* document) : JotXmlNode(kJotTypeXmlDocument, document) {}

JotXml* JotXml::Create(JotXmlDocumentInterface* document) { return new JotXml(document); }

JotXml* JotXml::Create(int argc, JotValue* first)
{
    JotXml* object = new JotXml(nullptr);
    if (JotXmlProvider* provider = JotGetXmlProvider()) {
        JotXmlDocumentInterface* document;
        // Two arguments, or a single number, take the other branch and ask for a document without
        // text.
        if (argc == 1 && jotxml::IsText(first)) {
            JotNativeString text;
            first->toString(text);
            document = provider->CreateDocument(text.c_str());
        } else {
            document = provider->CreateDocument(nullptr);
        }
        object->mNode = document;
    }
    return object;
}

// The cast holds because both Create functions put only documents into mNode, which the base class
// types as a node.
JotXmlDocumentInterface* JotXml::Document() const { return static_cast<JotXmlDocumentInterface*>(mNode); }

// An undefined node member does not end the search: firstChild of a document without children
// falls through to the default case and is looked up as an ordinary object member.
JotValue* JotXml::objectMemberLookup(const JotNativeString& name)
{
    const JotMemberName* entry = kJotXmlNames.Lookup(name.c_str(), name.Length());
    if (!entry)
        return JotObject::objectMemberLookup(name);
    // The node members first, read for this object's own nodes; a defined answer is the member.
    if (JotValue* value = LookupNodeMember(mNode, this, entry->id))
        if (value->IsDefined())
            return value;
    JotXmlDocumentInterface* document = Document();
    switch (entry->id) {
    case jotxml::kContentType: return JotXmlText(document ? document->GetContentType() : nullptr);
    case jotxml::kDocTypeDecl: return JotXmlText(document ? document->GetDocTypeDecl() : nullptr);
    case jotxml::kGetBytesTotal: return jotxml::MethodValue(jotxml::kMethodGetBytesTotal);
    case jotxml::kGetBytesLoaded: return jotxml::MethodValue(jotxml::kMethodGetBytesLoaded);
    case jotxml::kLoad: return jotxml::MethodValue(jotxml::kMethodLoad);
    case jotxml::kParseXml: return jotxml::MethodValue(jotxml::kMethodParseXml);
    case jotxml::kIgnoreWhite: return JotBoolean::Create(document && document->GetIgnoreWhite());
    case jotxml::kLoaded: return JotBoolean::Create(document && document->IsLoaded());
    case jotxml::kStatus: return document ? static_cast<JotValue*>(JotInteger::Create(document->GetStatus())) : JotUndefined();
    default: return JotObject::objectMemberLookup(name);
    }
}

// Clearing mNode makes the destructor's later delete act on null, so the document is destroyed
// once.
void JotXml::Finalize()
{
    JotXmlNodeInterface* document = mNode;
    mNode = nullptr;
    delete document;
}

JotXml::~JotXml()
{
    // An object destroyed without a collection (its count fell to 0) was not finalised.
    JotXmlNodeInterface* document = mNode;
    mNode = nullptr;
    delete document;
}

void JotXml::CleanNativeFunctions()
{
    for (JotNativeFunction*& cache : jotxml::gMethods)
        if (cache) {
            // The lock set in MethodValue is lifted before the reference goes; the emptied slot
            // lets a later lookup create the value anew.
            cache->SetLockCount(0);
            cache->Release(JOT_HERE);
            cache = nullptr;
        }
}
