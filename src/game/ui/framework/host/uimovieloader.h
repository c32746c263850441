// Movie loading for the vector-UI player: its file requests, the movies' shape geometry and their bitmaps.
//
// The player never reads files. When it needs a movie it asks the host (`OnLoadMovieRequest`, the callback
// table's `RequestFile`) with the name the script gave; the loader takes the package of the movie's base name
// (the part after the last '/' or '\') out of the "flashes" set, by the CRC-32 of that base name only, so a
// script's name never becomes a host path. It hands the package's ".jot" and ".const" files to the player as
// they are (the player relocates the image in place), reads ".geo" into the host's records
// (uishapegeometry.h) and tells the root movie through "handleSWFLoadComplete". The movie's resource is
// required to be resident already; the package then belongs to the loader until the player releases the
// movie (`OnReleaseFile`), which destroys it.
//
// A movie lives in one of 48 load slots; the player keeps the slot's handle (its number + 1, never 0) as the
// movie's word and passes it back to the bitmap and shape callbacks, which check it. Bitmaps live in 350
// entries shared by every movie: a bitmap character named by the geometry's pair table is loaded once per
// bitmap number and its entry cached; one absent from the pairs (or from a movie without geometry) loads its
// own number's "%03d.tgq" into a new entry each time it is asked for. Releasing an entry clears every cache
// word naming it. A request that finds no free slot, no resource, or no ".jot" or ".const" is refused with a
// log line: the player's record goes back to it with no files. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "ui/framework/host/uishapegeometry.h"

class EFlashPackage;
class EShaderPass;
class ERTexture;
class JotLoadedFile;

class UIMovieLoader {
public:
    static constexpr u32 kSlots = 48;
    static constexpr u32 kBitmapEntries = 350;
    static constexpr u32 kNameBytes = 256;
    static constexpr u32 kNoBitmap = 0xFFFFFFFFu;   // the answer when no entry could be had

    enum CharacterKind : u32 { kNone = 0, kShape = 1, kBitmap = 2 };
    struct CharacterEntry {
        CharacterKind  kind;
        UIShapeRecord* shape;    // kShape
        u32            entry;    // kBitmap
    };
    struct Slot {
        u32                         inUse;
        EFlashPackage*              package;
        UIShapeGeometry*            geometry;        // null: the movie has none
        std::vector<CharacterEntry> characterIndex;  // by character number
        void*                       movieImage;
    };
    struct BitmapEntry {
        f32          width;
        f32          height;
        s32          id;          // -1 free, 1 in use
        ERTexture*   texture;     // one reference held; null when the package had no such bitmap
        EShaderPass* material;
    };

    // The callbacks.
    static void OnLoadMovieRequest(const char* name, JotLoadedFile* file);
    static void OnReleaseFile(u32 slot);
    static u32  LoadBitmap(u32 slot, s32 character);
    static void ReleaseBitmap(u32 entry);
    static void LinkBitmap(u32 slot, s32 character, u32 entry);
    static u32  GetShapeGeometry(u32 slot, s32 character);   // the shape record's console address, or 0

    // For the host's drawing and the tests.
    static UIShapeRecord*     FindShape(u32 slot, s32 character);   // null when the character is no shape
    static const Slot*        GetSlot(u32 slot);                    // null for a bad or free handle
    static const BitmapEntry* GetBitmap(u32 entry);                 // null for a bad number
    static u32                SlotsInUse();
    static u32                BitmapsInUse();

    // Every slot released and every bitmap entry freed (the host's end).
    static void ReleaseAll();
};
