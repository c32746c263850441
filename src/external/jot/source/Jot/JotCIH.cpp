// Character instances (see JotCIH.h).
#include "JotCIH.h"

#include "JotMemoryPool.h"

void* JotCIH::operator new(std::size_t size) { return gJotValuePool->Alloc(u32(size)); }
void  JotCIH::operator delete(void* p, std::size_t size) { gJotValuePool->Free(p, u32(size)); }

JotCIH::JotCIH(u32 type, JotCharacterInst* data)
    : JotValue(type, JotValueForm::kUncollected),
      mMatrix{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f},
      mColour{1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      mData(data)
{
}

JotCIH* JotCIH::Create(u32 type, JotCharacterInst* data) { return new JotCIH(type, data); }

void JotCIH::SetParent(JotCIH* parent)
{
    if (parent)
        parent->AddRef(JOT_HERE);
    JotCIH* old = mParent;
    mParent = parent;
    if (old)
        old->Release(JOT_HERE);
}

void JotCIH::DestroyGCPointers()
{
    if (mParent) {
        JotCIH* parent = mParent;
        mParent = nullptr;
        parent->Release(JOT_HERE);
    }
    if (mRotation) {
        JotPoolFree(mRotation, sizeof(float));
        mRotation = nullptr;
    }
}

void JotCIH::ClassText(JotNativeString& out) const
{
    switch (GetType()) {
    case kJotTypeSprite:
    case kJotTypeButton:
    case kJotTypeTextField:
    case kJotTypeMovie:
    case kJotTypeLevelPlaceholder:
        if (!mParent) {
            out.Format("_level%d", int(Depth()));
            return;
        }
        break;
    default:
        break;
    }
    JotValue::ClassText(out);
}
