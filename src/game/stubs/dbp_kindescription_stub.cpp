// Stand-in of create-a-character's description record as the object database's saves use it (see
// stubs/objectservices.h): the two name fields and the record's own serialisation.
//
// Until create-a-character describes its fields, the record streams as its two names (32 units each, as
// 16-bit values) followed by the remaining 164 bytes through the byte operation, so that what a save
// writes a load gives back whole. The version is not consulted. The defaults of a gender are all zero.
#include <cstring>

#include "base/e_endian.h"
#include "foundation/refstring.h"
#include "simulator/core/recon.h"
#include "stubs/objectservices.h"

namespace {

constexpr u32 kNameFields = 2;
constexpr u32 kNameBytes = KinDescription::kNameUnits * 2;
constexpr u32 kRestBytes = KinDescription::kBytes - kNameFields * kNameBytes;

} // namespace

u32 sKinDescriptionInitCalls = 0;
u32 sKinDescriptionLastGender = 0;

void KinDescription::InitForGender(KinDescription* description, u32 gender)
{
    ++sKinDescriptionInitCalls;
    sKinDescriptionLastGender = gender;
    if (description)
        std::memset(description->bytes, 0, kBytes);
}

void KinDescription::Serialize(KinDescription* description, Recon& stream, u32 /*version*/)
{
    if (!description)
        return;
    u16 units[kNameFields * kNameUnits];
    for (u32 i = 0; i < kNameFields * kNameUnits; ++i)
        units[i] = EBE::Read16(description->bytes + 2 * i);
    stream.StreamShorts(units, kNameFields * kNameUnits);
    if (stream.GetMode() == Recon::kLoad)
        for (u32 i = 0; i < kNameFields * kNameUnits; ++i)
            EBE::Write16(description->bytes + 2 * i, units[i]);
    stream.StreamBytes(description->bytes + kNameFields * kNameBytes, kRestBytes);
}

void KinDescription::GetName(u32 field, RefWString& out) const
{
    char16_t text[kNameUnits + 1] = {};
    if (field < kNameFields)
        for (u32 i = 0; i < kNameUnits; ++i) {
            text[i] = char16_t(EBE::Read16(bytes + field * kNameBytes + 2 * i));
            if (text[i] == 0)
                break;
        }
    out.Assign(text);
}

void KinDescription::SetName(u32 field, const RefWString& text)
{
    if (field >= kNameFields)
        return;
    const char16_t* units = text.CStr();
    const u32 length = text.Length() < kNameUnits ? u32(text.Length()) : kNameUnits;
    for (u32 i = 0; i < kNameUnits; ++i)
        EBE::Write16(bytes + field * kNameBytes + 2 * i, i < length ? u16(units[i]) : 0);
}
