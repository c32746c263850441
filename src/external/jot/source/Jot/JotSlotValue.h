// The two values that stand for a slot resolved when they are pushed: a register reference (type 4,
// holding a register number) and a constant reference (type 8, holding an index into the constant pool in
// force). The stream fix-up makes them from the constant items of those kinds; Push replaces them by the
// register's or the pool entry's value. Small cells of the general pool, never walked by the collector.
#pragma once

#include "JotValue.h"

class JotSlotValue final : public JotValue {
public:
    static JotSlotValue* CreateRegister(u32 number) { return new JotSlotValue(kJotTypeRegister, number); }
    static JotSlotValue* CreateConstant(u32 index) { return new JotSlotValue(kJotTypeConstant, index); }
    u32     Slot() const { return mSlot; }
    int     IsGCManaged() override { return 0; }
    void    MarkGCPointers() override {}

    static void* operator new(std::size_t size);
    static void  operator delete(void* p, std::size_t size);

private:
    JotSlotValue(u32 type, u32 slot) : JotValue(type), mSlot(slot) {}
    u32     mSlot;
};
