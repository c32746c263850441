// Primitive values: booleans, numbers and integers.
//
// The most frequently made script values: every comparison, arithmetic opcode, property read and native
// method result makes one. Each is a small reference-counted cell of the general pool (never walked by the
// collector) holding one payload word, recycled through a free list per type: destroying a cell pushes it on
// its list (the payload word then holds the link), and making a value takes the list's head first. The free
// lists go back to the general pool at each collection and at player shutdown.
#pragma once

#include "JotValue.h"
#include "sdk_memory.h"

class JotPrimitive : public JotValue {
public:
    void    Destroy() override;          // onto its type's free list
    void    Delete() override;           // the same
    int     IsGCManaged() override { return 0; }
    void    MarkGCPointers() override {}

    s32     Word() const { return s32(mPayload); }

    static void* operator new(std::size_t size);
    static void  operator delete(void* p, std::size_t size);

    // Frees every cell of the three free lists to the general pool.
    static void  FlushFreeLists();
    static u32   FreeCount(u32 type);    // cells on the free list of type 5, 6 or 7

    // Pushes the cell on its type's free list: what Destroy and Delete do, without the virtual call.
    void    Recycle()
    {
        JotPrimitive*& head = FreeHead(GetType());
        mPayload = ToAddr32(head);
        head = this;
    }

protected:
    JotPrimitive(u32 type, u32 payload) : JotValue(type), mPayload(payload) {}
    // The head of the type's free list, parked as a new value and holding the payload; null when empty.
    // (Every comparison, arithmetic action and push of a literal makes one: inline at each maker.)
    static JotPrimitive* TakeFree(u32 type, u32 payload)
    {
        JotPrimitive*& head = FreeHead(type);
        JotPrimitive* cell = head;
        if (!cell)
            return nullptr;
        head = static_cast<JotPrimitive*>(FromAddr32(cell->mPayload));
        cell->Park();   // the rest of the header stays as the cell left it: count 0, its type
        cell->mPayload = payload;
        return cell;
    }

    u32     mPayload;

private:
    // One free list a type (5, 6, 7); a free cell's payload word holds the console address of the next.
    static inline JotPrimitive* sFree[3] = {nullptr, nullptr, nullptr};
    static JotPrimitive*& FreeHead(u32 type) { return sFree[type - kJotTypeBoolean]; }
};

class JotBoolean final : public JotPrimitive {
public:
    static JotBoolean* Create(bool value)
    {
        if (JotPrimitive* cell = TakeFree(kJotTypeBoolean, value ? 1u : 0u))
            return static_cast<JotBoolean*>(cell);
        return CreateNew(value);
    }
    bool    Value() const { return mPayload != 0; }

private:
    static JotBoolean* CreateNew(bool value);
    explicit JotBoolean(bool value) : JotPrimitive(kJotTypeBoolean, value ? 1u : 0u) {}
};

class JotNumber final : public JotPrimitive {
public:
    static JotNumber* Create(float value);
    float   Value() const;

private:
    explicit JotNumber(float value);
};

class JotInteger final : public JotPrimitive {
public:
    static JotInteger* Create(s32 value)
    {
        if (JotPrimitive* cell = TakeFree(kJotTypeInteger, u32(value)))
            return static_cast<JotInteger*>(cell);
        return CreateNew(value);
    }
    s32     Value() const { return s32(mPayload); }
    // Only for a cell nothing but its one holder sees (count 1, not parked): integers are otherwise immutable.
    void    SetValue(s32 value) { mPayload = u32(value); }

private:
    static JotInteger* CreateNew(s32 value);
    explicit JotInteger(s32 value) : JotPrimitive(kJotTypeInteger, u32(value)) {}
};

// ---- The quick reference operations (declared with the value) ----

inline void JotValue::AddRefQuick()
{
    const u32 header = mHeader;
    if (JotTypeKeepsItsCount(header & kJotHeaderTypeMask) ||
        (header & kJotHeaderCountMask) == (kJotMaxRefCount << kJotHeaderCountShift)) {
        AddRef(JOT_HERE);
        return;
    }
    mHeader = header + (1u << kJotHeaderCountShift);
}

inline void JotValue::ReleaseQuick()
{
    const u32 header = mHeader;
    const u32 type = header & kJotHeaderTypeMask;
    const u32 count = (header & kJotHeaderCountMask) >> kJotHeaderCountShift;
    if (count >= 2 && !JotTypeKeepsItsCount(type)) {
        mHeader = header - (1u << kJotHeaderCountShift);
        return;
    }
    // A primitive's last reference: the steps of Release for a cell the collector never owns.
    if (count == 1 && JotIsPrimitiveType(type) && !(header & kJotHeaderPinned) && (header & kJotHeaderCollected)) {
        mHeader = header - (1u << kJotHeaderCountShift);
        if (header & kJotHeaderParked)
            return;
        if (gJotTempList && gJotTempList->Append(this)) {
            SetParked();
            return;
        }
        static_cast<JotPrimitive*>(this)->Recycle();
        return;
    }
    Release(JOT_HERE);
}
