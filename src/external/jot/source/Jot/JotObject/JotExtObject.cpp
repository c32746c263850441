// Extension objects (see JotExtObject.h).
#include "JotObject/JotExtObject.h"

#include "JotCollector.h"
#include "JotXmlInterface.h"

// Passes text assigned to a member of an XML attributes object on to the node's handler, and
// manages the one counted reference that creation takes on the keeper. That reference is given
// back once, by DestroyGCPointers or, if that has not run, by the destructor.
JotExtObject* JotExtObject::Create(u32 type, JotXmlNodeInterface* handler, JotValue* keeper)
{
    JotExtObject* object = new JotExtObject(type, handler);
    if (keeper) {
        keeper->AddRef(JOT_HERE);
        object->mKeeper = keeper;
    }
    return object;
}

bool JotExtObject::objectMemberSet(const JotNativeString& name, JotValue* value)
{
    if (GetType() != kJotTypeXmlAttributes || !mHandler || !value || !value->IsDefined())
        return true;
    if (value->GetType() != kJotTypeString && value->GetType() != kJotTypeStringObject)
        return true;
    JotNativeString text;
    value->toString(text);
    mHandler->SetAttribute(name.c_str(), text.c_str(), value);
    return true;
}

void JotExtObject::ReleaseKeeper()
{
    // The field is cleared before the release, so a second call, or one re-entered from the
    // release itself, finds null and does nothing.
    if (JotValue* keeper = mKeeper) {
        mKeeper = nullptr;
        keeper->Release(JOT_HERE);
    }
}

void JotExtObject::Finalize() { mHandler = nullptr; }

void JotExtObject::DestroyGCPointers()
{
    JotObject::DestroyGCPointers();
    ReleaseKeeper();
}

void JotExtObject::MarkGCPointers()
{
    JotObject::MarkGCPointers();
    JotMarkReference(this, mKeeper, "keeper");
}

JotExtObject::~JotExtObject()
{
    mHandler = nullptr;
    ReleaseKeeper();
}
