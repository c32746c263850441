// Resources: loaded, reference-counted assets identified by a 32-bit id.
//
// A resource is an EStorable of a kind (model, texture, ...) that usually lives in the resource set of its
// kind (EResourceSet). Every successful get gives the caller one reference; the caller gives it back with
// Release (or the set's ReleaseById). A resource that belongs to a set is counted under the set's lock and
// its fate at count 0 is the set's (cached on the purge list or destroyed); a set-less resource destroys
// itself when its count reaches 0.
//
// Ids are CRC-32 values of names in identifier form, so they do not depend on case or punctuation; id 0
// means no resource.
#pragma once

#include "io/e_storable.h"

class EResourceSet;
class EStream;

// 0 for a null name or "undefined" (any case), else the identifier-form CRC-32 of the name.
u32 EResourceNameToId(const char* name);

class EResource : public EStorable {
    E_STORABLE_DECLARE(EResource)

public:
    static constexpr u32 kFromLoaderFlag = 0x80;     // entered into its set by the Resource Loader
    static constexpr u32 kSizeShift      = 8;

    EResource();
    ~EResource() override;

    // Storable body: the text "N/A".
    void Read(EStorableStream& stream) override;
    void Write(EStorableStream& stream) const override;
    void ReadFromFile(EStream& stream) override;

    // Virtual slots after EStorable's nine: 10 CanPurge, 11 OnAddedToSet, 12 Reload,
    // 13 ReleaseDependencies, 14 AcquireDependencies, 15 TryAcquireDependencies, 16 Reserved.
    virtual bool CanPurge() { return true; }          // may the purge delete this resource now
    virtual void OnAddedToSet() {}                    // after the resource was offered to a set's table
    virtual void Reload(EStream*) {}
    virtual void ReleaseDependencies() {}             // the last reference to a cached resource went
    virtual void AcquireDependencies() {}             // loader thread: a cached resource is taken again
    virtual bool TryAcquireDependencies() { return true; } // other threads: only when all are resident
    virtual void Reserved() {}

    void AddRef();
    void Release();
    void Unregister();                                // removes the resource from its set's table

    EResourceSet* GetSet() const { return mSet; }
    u32           GetId() const { return mId; }
    u16           GetRefCount() const { return mRefCount; }
    u16           GetBusyCount() const { return mBusyCount; }
    u32           GetSize() const { return mSizeAndFlags >> kSizeShift; }
    void          SetSize(u32 size) { mSizeAndFlags = (size << kSizeShift) | (mSizeAndFlags & 0xFFu); }
    bool          IsFromLoader() const { return (mSizeAndFlags & kFromLoaderFlag) != 0; }
    void          SetId(u32 id) { mId = id; }

protected:
    void          ClearSet() { mSet = nullptr; }      // forgets the owning set, leaving its table alone

private:
    friend class EResourceSet;
    friend class EResourceTable;
    friend class EResourcePurgeList;

    EResourceSet* mSet;
    u32           mId;
    u16           mRefCount;
    u16           mBusyCount;      // threads re-taking this resource's dependencies outside the set lock
    u32           mSizeAndFlags;   // bits 8-31 payload size, bit 7 kFromLoaderFlag
};
