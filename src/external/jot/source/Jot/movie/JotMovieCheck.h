// The check of a movie before relocation: one walk over exactly what relocation, the link pass and the
// stream fix-up will visit, proving that every pointer, count, index, stream and string lies inside its
// file. The stored format trusts its compiler; movies come from the disc, so a movie that fails this check
// is never relocated.
//
// Besides the bounds, the check refuses a movie whose structures share bytes where relocation writes:
// a record, table or stream reached twice would be relocated twice, and a word written by relocation that
// also lies inside another structure would change that structure after the check. Strings and glyph entries,
// which nothing writes, may be shared with each other but not with what relocation writes.
#pragma once

#include "base/e_types.h"

enum class JotMovieFault : u8 {
    kNone,
    kMisaligned,      // a file not at a multiple of 4 in memory
    kConstFileShort,  // the constant file cannot hold its header, or its item table starts past its end
    kOutside,         // a pointer or record running past the image
    kString,          // a string without its NUL inside its file
    kStreamEnd,       // an action stream without its 0x00 inside the image
    kItemIndex,       // a constant-item index beyond the item table
    kCount,           // a negative count, or a table of that many entries running past the image
    kShared,          // two structures on the same bytes where relocation writes
    kMovieRecord,     // the movie record is not a movie, or is not character 0
    kCharacterIndex,  // a character index the link pass reads outside the character table
    kBranch,          // a branch, with block, Try block or function body that ends inside an action
};

struct JotMovieCheckResult {
    JotMovieFault fault = JotMovieFault::kNone;
    u32           offset = 0;   // where the fault was found: in the image, or in the constant file
};

// The scratch the check needs: one byte per image byte, owned by the caller.
inline u32 JotMovieCheckScratchBytes(u32 imageSize) { return imageSize; }

// Called with the image offset of each action stream the check walks, in the order relocation visits
// them; the movie is sound only if the check answers true in the end.
using JotStreamVisitor = void (*)(u32 stream, void* context);

// True when the movie may be relocated. `scratch` holds JotMovieCheckScratchBytes (imageSize) bytes; the
// files are only read. On false, `result` (when given) holds the first fault.
bool JotCheckMovie(const u8* image, u32 imageSize, const u8* constFile, u32 constSize, u8* scratch,
                   JotMovieCheckResult* result, JotStreamVisitor visitor = nullptr, void* context = nullptr);

const char* JotMovieFaultText(JotMovieFault fault);
