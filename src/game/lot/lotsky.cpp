// The sky behind the lot (see lotsky.h).
#include "lot/lotsky.h"

#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "scene/e_timeofday.h"

namespace LotSky {

namespace {

constexpr f32 kHoursPerDay = 24.0f;

// False for a NaN too: every comparison with it fails.
bool Unit(f32 value) { return value >= 0.0f && value <= 1.0f; }

} // namespace

bool Read(const ERQuickData& data, std::vector<LotSkyKey>* out)
{
    out->clear();
    EQuickElement element;
    if (!data.GetElement(data.FindElement(kElementName), &element) || !element.data || element.count == 0 ||
        element.count > kMaxKeys || element.recordSize < kRecordBytes)
        return false;
    // Keys are gathered in a local vector and moved out only after the last record passes, so a
    // bad record halfway leaves `out` empty rather than partly filled.
    std::vector<LotSkyKey> keys(element.count);
    for (u32 i = 0; i < element.count; ++i) {
        // The stride is the element's own record size, so records longer than kRecordBytes are
        // accepted and their extra bytes skipped.
        const u8* record = element.data + u64(i) * element.recordSize;
        LotSkyKey& key = keys[i];
        key.hour = EBE::ReadF32(record);
        // Strictly after the previous hour: a second key at 6.0 is refused. A NaN hour fails
        // either comparison.
        const bool ascending = i == 0 ? key.hour >= 0.0f : key.hour > keys[i - 1].hour;
        if (!ascending || !(key.hour < kHoursPerDay))
            return false;
        for (u32 c = 0; c < 6; ++c) {
            // Maps six consecutive floats onto two colours: c = 4 is read at byte 20 and lands in
            // colours[1][1].
            f32& value = key.colours[c / 3][c % 3];
            value = EBE::ReadF32(record + 4 + 4 * c);
            if (!Unit(value))
                return false;
        }
    }
    *out = std::move(keys);
    return true;
}

void Evaluate(const std::vector<LotSkyKey>& keys, f32 hour, f32 dim, f32 out[2][3])
{
    if (keys.empty())
        return;
    const EKeyPair pair = EFindKeyPair(u32(keys.size()), hour, [&keys](u32 i) { return keys[i].hour; });
    const LotSkyKey& previous = keys[pair.previous];
    const LotSkyKey& next = keys[pair.next];
    const f32 w = pair.weight;
    for (u32 k = 0; k < 2; ++k) {
        // The weight is the previous key's share: at 0.75, previous 0.4 and next 0.8 give 0.5.
        for (u32 c = 0; c < 3; ++c)
            out[k][c] = w * previous.colours[k][c] + (1.0f - w) * next.colours[k][c];
        if (dim != 0.0f)
            EDesaturate(out[k], dim);
    }
}

} // namespace LotSky
