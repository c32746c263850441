// Tweakables: bindings of variables to settings keys, and their periodic reload.
#include "io/e_tweakables.h"

#include "threads/e_frameclock.h"

ETweakables gTweakables;

ETweakables::ETweakables() : mTimer(0.0f), mPeriod(0.0f), mCount(0) {}

ETweakables::~ETweakables() { Clear(); }

int ETweakables::Poll()
{
    if (mFileName.IsEmpty() || mPeriod == 0.0f)
        return 0;
    mTimer += EFrameClock::sFrameTime;
    if (mTimer <= mPeriod)
        return 0;
    // The overshoot is dropped: with a period of 1.0 and frames of 0.4 the sum reaches 1.2 on the
    // third frame, and counting restarts at 0, not at 0.2.
    mTimer = 0.0f;
    Reload();
    return 1;
}

void ETweakables::Reload()
{
    if (mFile.GetPath().IsEmpty() && !mFile.Open(mFileName.CStr())) {
        mFile.Close(false);   // forget the path, so that the next reload tries again
        return;
    }
    for (EListNode* n = mBindings.head; n; n = n->next) {
        const Binding& b = *reinterpret_cast<const Binding*>(n->value);
        switch (b.type) {
        case kU8: {
            u8& v = *static_cast<u8*>(b.variable);
            // A number outside 0 to 255 wraps: 300 in the file stores 44.
            v = u8(mFile.GetInt(b.key.CStr(), v));
            break;
        }
        case kS32: {
            s32& v = *static_cast<s32*>(b.variable);
            v = mFile.GetInt(b.key.CStr(), v);
            break;
        }
        case kF32: {
            f32& v = *static_cast<f32*>(b.variable);
            v = mFile.GetFloat(b.key.CStr(), v);
            break;
        }
        case kString:
            static_cast<EString*>(b.variable)->Assign(mFile.GetString(b.key.CStr(), nullptr));
            break;
        }
    }
    mFile.Close(false);
}

void ETweakables::SetFile(const char* name)
{
    mFile.Close(false);
    // Bindings added before the first name was set are kept. Once a name is set, each further call
    // drops them, even with the same name, so they must be added again afterwards.
    if (!mFileName.IsEmpty()) {
        mFileName.Clear();
        Clear();
    }
    mFileName = name;
}

int ETweakables::Add(void* variable, const char* key, Type type)
{
    Binding* b = new Binding{variable, EString(key), type};
    if (!b)
        return 0;
    // The list holds the pointer as a plain integer, so when the insertion fails the binding has
    // to be deleted here.
    if (!mBindings.PushBack(reinterpret_cast<uintptr_t>(b))) {
        delete b;
        return 0;
    }
    ++mCount;
    return 1;
}

void ETweakables::Remove(void* variable)
{
    EListNode* n = mBindings.head;
    while (n) {
        // The successor is read before n leaves the list. The walk goes on after a match because
        // one variable may be bound to several keys.
        EListNode* next = n->next;
        Binding* b = reinterpret_cast<Binding*>(n->value);
        if (b->variable == variable) {
            delete b;
            mBindings.Remove(n);
            --mCount;
        }
        n = next;
    }
}

void ETweakables::Clear()
{
    // The bindings go first, while the nodes still lead to them.
    for (EListNode* n = mBindings.head; n; n = n->next)
        delete reinterpret_cast<Binding*>(n->value);
    mBindings.Clear();
    mCount = 0;
}
