// Relocation, linking and unrelocation of a whole movie image in place.
//
// Relocation turns every pointer word the movie's records, tables and items hold from an offset into the
// console address of its target, fixes up every action stream (JotStreamFixup.h), makes each timeline's
// frame-label hash and asks the host for the geometry, sound and texture handles of shapes, sounds and
// bitmaps. The link pass resolves the imports against the exporting movies and turns the character indices
// of buttons, fonts and morph shapes into record addresses; an index without a record (an import nothing
// resolved) stays an index, smaller than any console address, so that its readers skip it and the release
// keeps it. Unrelocation undoes all of it, so that the host
// gets its file back in the stored form (with the run-time words and the markers the format names).
//
// Every walk visits the streams in one order (characters by index; a button's condition actions; a
// timeline's frames, their items, a place item's clip actions), numbering the constant references through
// the movie record's counter. The movie must have passed JotCheckMovie: its counts and offsets are then
// trusted, yet every read and write still stays inside the image, whatever a word says.
#pragma once

#include "base/e_types.h"
#include "JotStreamFixup.h"

// The exporting movie's record (relocated, in console memory) for an import of the movie by its number, or
// null when that movie is not there. The loader answers it from its loaded-file records.
using JotImportSource = const u8* (*)(u32 import, void* context);

void JotRelocateMovie(u8* image, u32 imageSize, u32 movieRecord, const JotConstItems& items, u32 hostHandle);
void JotLinkMovie(u8* image, u32 imageSize, u32 movieRecord, u32 hostHandle, JotImportSource source,
                  void* context);
void JotUnrelocateMovie(u8* image, u32 imageSize, u32 movieRecord);

// The value unrelocation writes into every record's movie-pointer word.
constexpr u32 kJotReleasedMovieMarker = 0x09876543u;
