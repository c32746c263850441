// Help for the targets of Recon readers: one save or load through anything with a `Stream (recon, version)`
// routine, the load over an exact-size copy of the input and the save checked against its measure pass.
#pragma once

#include "../../tests/game/support/recon_bytes.h"
#include "fuzz_target.h"

namespace fuzz {

// A save sized by a measure pass; a save that does not end without error exactly there is a finding.
template <class T>
Bytes SaveByStream(T& object, u32 version, bool packed)
{
    recontest::StreamResult saved;
    Bytes bytes = recontest::SaveByStream(object, version, packed, &saved);
    if (!(saved == recontest::StreamResult{0, u32(bytes.size())}))
        Fail("a save did not fit its measure pass");
    return bytes;
}

// The stream's error after loading the bytes.
template <class T>
s32 LoadByStream(T& object, const u8* data, size_t size, u32 version, bool packed)
{
    ExactCopy copy(data, size);
    return recontest::StreamPass(object, copy.Data(), u32(copy.Size()), Recon::kLoad, version, packed).error;
}

} // namespace fuzz
