// Texture export: an engine texture saved as the file set the content tools read back: a 32-bit TGA image
// ("<name>.tga"), a texture description with per-platform conversion settings ("<name>.tdf") and a shader
// description for a one-pass material drawing the image ("<name>.sdf"). The character export writes its
// thumbnails with it.
//
// Files go through the engine's file system (EFileOpen, mode "w"). The base path may come from a
// character's name, so Setup confines it: lower case, relative, no "." or ".." folders, every character of
// every part outside [a-z0-9_-] becomes '_', and the whole path lies in kExportFolder (prefixed when it does
// not start there). A path that cannot be made so (empty, absolute, a device prefix, a "." or ".." part,
// longer than kMaxPathLength) is refused.
//
// TGA (little-endian): the 18-byte header below, width x height pixels in memory order (row 0 first) each
// as the bytes B, G, R, A (an 8-bit texture writes each texel's palette colour), then a 26-byte footer:
// two zero offsets, "TRUEVISION-XFILE", "." and a zero byte. The file is sized for a colour map when
// colorMapLength is not 0; those bytes (after the footer) stay zero.
#pragma once

#include "base/e_types.h"
#include "text/e_string.h"

class ETexture;

// Texture description settings; a zero number or an empty (null) text keeps the default (the writer's
// width and height, "LancZos3", "Index256", "Tile"). Texts holding a carriage return or line feed, or
// longer than kMaxText characters, are refused.
struct ETdfOptions {
    static constexpr u32 kMaxText = 63;
    u32         width = 0;
    u32         height = 0;
    const char* filter = nullptr;
    const char* format = nullptr;
    const char* wrap = nullptr;
};

class ETextureWriter {
public:
    static constexpr const char* kExportFolder = "export";
    static constexpr u32 kMaxPathLength = 200;
    static constexpr u32 kHeaderBytes = 18;
    static constexpr u32 kFooterBytes = 26;

    // The confined form of `path` (see above) into `out`; false when refused.
    static bool ConfinePath(const char* path, EString* out);

    // `name` = the confined path; pixels (rows `pitch` bytes apart), palette (32-bit entries, null for a
    // 32-bit texture), width and height from the texture. False when the path is refused.
    bool Setup(const char* path, const u8* pixels, u32 pitch, const u8* palette, u32 paletteEntries,
               const ETexture* texture);
    int  WriteTga();                                  // 1 written; 0 when refused or not all written
    int  WriteTdf(const ETdfOptions* options);         // null: the defaults
    int  WriteSdf();
    int  WriteAll();                                   // TGA, default description, shader; stops at a failure
    static int WriteFile(const char* path, const void* data, u32 size);   // 1 when all bytes were written

    const EString& GetName() const { return mName; }

    EString   mName;
    u8        idLength = 0;
    u8        colorMapType = 0;
    u8        imageType = 2;
    u16       colorMapFirst = 0;
    u16       colorMapLength = 0;
    u8        colorMapDepth = 0;
    u16       xOrigin = 0;
    u16       yOrigin = 0;
    u16       width = 0;
    u16       height = 0;
    u8        pixelDepth = 32;       // only 32 is written
    u8        descriptor = 8;
    const u8* pixels = nullptr;
    u32       pitch = 0;
    u32       texelBits = 0;         // 32, or 8 with a palette
    const u8* palette = nullptr;
    u32       paletteEntries = 0;

private:
    // `mName` with `extension` ("tga", "tdf", "sdf"); false when it does not fit.
    bool FilePath(const char* extension, char* out, u32 capacity) const;
};

// The texture's pixels (and palette) saved through `writer`'s header fields as "<path>.tga", then the
// descriptions when asked. 0 for a null texture or a null, empty or refused path; otherwise 1, whatever
// the writes gave.
int ExportTexture(ETextureWriter* writer, const char* path, ETexture* texture, bool writeTdf, bool writeSdf,
                  const ETdfOptions* options);
