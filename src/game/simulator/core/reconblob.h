// Objects written as resources through the Recon stream.
//
// `ReconStreamable` is an object that can stream itself and names its own resource type. The `ReconBlob`
// helpers wrap such an object's stream in a 12-byte header and store it in, or load it from, a resource file.
//
// Blob layout, byte for byte:
//   0  flag word: 0 as written; 1 in byte 0 once `SwapHeaderOnLoad` has turned a swapped header round
//   4  version, least significant byte first
//   8  type id (the object's `GetTypeId`), least significant byte first
//  12  the object's stream
// The header words are least significant byte first on every host. A file that stored the header in the
// other order (the IFF chunk flag 0x10) hands the data to `SwapHeaderOnLoad` first; both forms load alike.
#pragma once

#include "base/e_types.h"
#include "simulator/core/recon.h"
#include "simulator/core/resfile.h"

constexpr u32 kReconBlobHeaderBytes = 12;
constexpr u32 kReconTypeId          = MakeResType("Rcon");

class ReconStreamable {
public:
    virtual ~ReconStreamable();
    virtual void    Stream(Recon& recon, u32 version);   // base: nothing
    virtual u32     GetTypeId() const;                   // base: 'Rcon'
};

namespace ReconBlob {

// A new blob (MainHeap) holding the object's header and stream, zero-filled where the stream skips bytes;
// null when it cannot be allocated or the save did not fit what the measure pass counted.
ResourceBlob* FromObject(ReconStreamable& object, u32 version);

// Loads the object from a blob's stream and hands back the stored version (when `version` is not null).
// 0, or kReconErrorShort for a blob under 12 bytes (the object is not called) or a stream that ran out or
// held a corrupt record marker.
s32     ReadInto(ReconStreamable& object, const ResourceBlob& blob, u32* version);

// Adds the object's blob to the file and writes it: 0, -1 when the blob cannot be made, else the file's code
// (a blob the file did not take is freed; one it took but could not write is removed again).
s32     SaveAsResource(ReconStreamable& object, u32 version, ResFile& file, s16 id);

// Finds the object's resource and loads it: 0, the file's error when there is none (kResFileNoSuchResource
// when the file set none), or ReadInto's error. The blob stays with the file.
s32     LoadFromResource(ReconStreamable& object, ResFile& file, s16 id, u32* version);

// The swap callback LoadFromResource hands to the file: sets byte 0 to 1 and reverses the bytes of the
// version and type words. Data under 12 bytes is left alone.
void    SwapHeaderOnLoad(u8* data, u32 size);

} // namespace ReconBlob
