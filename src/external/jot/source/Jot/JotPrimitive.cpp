// Primitive values (see JotPrimitive.h).
#include "JotPrimitive.h"

#include <cstring>

#include "JotMemoryPool.h"

namespace {

// Copies the bit pattern rather than converting the value: 1.0f gives 0x3F800000, not 1.
u32 JotFloatBits(float f)
{
    u32 bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

} // namespace

void* JotPrimitive::operator new(std::size_t size) { return JotPoolAlloc(u32(size)); }
void  JotPrimitive::operator delete(void* p, std::size_t size) { JotPoolFree(p, u32(size)); }

// Neither Destroy nor Delete frees memory: the cell waits on its free list until TakeFree reuses
// it or FlushFreeLists deletes it.
void JotPrimitive::Destroy() { Recycle(); }

void JotPrimitive::Delete() { Recycle(); }

void JotPrimitive::FlushFreeLists()
{
    for (JotPrimitive*& head : sFree) {
        while (JotPrimitive* cell = head) {
            // The link lives inside the cell, so head must move on before the cell is deleted.
            head = static_cast<JotPrimitive*>(FromAddr32(cell->mPayload));
            cell->DestroyGCPointers();
            delete cell;
        }
    }
}

// The type must be 5, 6 or 7, because FreeHead indexes sFree with it without a range check.
u32 JotPrimitive::FreeCount(u32 type)
{
    u32 n = 0;
    for (JotPrimitive* cell = FreeHead(type); cell;
         cell = static_cast<JotPrimitive*>(FromAddr32(cell->mPayload)))
        ++n;
    return n;
}

JotBoolean* JotBoolean::CreateNew(bool value) { return new JotBoolean(value); }

JotNumber::JotNumber(float value) : JotPrimitive(kJotTypeNumber, JotFloatBits(value)) {}

float JotNumber::Value() const
{
    float f;
    std::memcpy(&f, &mPayload, 4);
    return f;
}

JotNumber* JotNumber::Create(float value)
{
    if (JotPrimitive* cell = TakeFree(kJotTypeNumber, JotFloatBits(value)))
        return static_cast<JotNumber*>(cell);
    return new JotNumber(value);
}

JotInteger* JotInteger::CreateNew(s32 value) { return new JotInteger(value); }
