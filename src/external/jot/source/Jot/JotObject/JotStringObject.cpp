// The String object (see JotStringObject.h).
#include "JotObject/JotStringObject.h"

#include "JotString.h"

JotStringObject* JotStringObject::Create(JotValue* value)
{
    JotNativeString text;
    if (value)
        value->toString(text);
    JotStringObject* object = new JotStringObject();
    object->setString(JotString::Create(text));
    return object;
}

void JotStringObject::setString(JotString* string)
{
    // The new string gains its reference before the old one loses its own, so setting the string
    // already held cannot destroy it on the way.
    if (string)
        string->AddRef(JOT_HERE);
    JotString* old = mString;
    mString = string;
    if (old)
        old->Release(JOT_HERE);
}

JotValue* JotStringObject::objectMemberLookup(const JotNativeString& name)
{
    if (mString)
        if (JotValue* own = mString->objectMemberLookup(name))
            return own;
    return JotObject::objectMemberLookup(name);
}

// The wrapped string is no collected value: it goes with the object however the object goes.
void JotStringObject::ReleaseString()
{
    if (JotString* string = mString) {
        // The field is cleared before the release, so the destructor's call after
        // DestroyGCPointers finds null and the reference is given back once.
        mString = nullptr;
        string->Release(JOT_HERE);
    }
}

void JotStringObject::DestroyGCPointers()
{
    JotObject::DestroyGCPointers();
    ReleaseString();
}

JotStringObject::~JotStringObject() { ReleaseString(); }

// Points into the wrapped string rather than at a copy, so the result must not outlive that
// string.
const JotNativeString* JotStringObject::TextPayload() const { return mString ? &mString->Text() : nullptr; }
