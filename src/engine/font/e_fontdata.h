// The stored records of a bitmap font: the whole font (EFontData), each prepared pixel size (EFontSize), each
// size's glyph textures (EFontPage) and its glyphs (EFontCharacter).
//
// All four are storable classes of version 0, read alike from an object-graph stream (Read) and from a file
// stream (ReadFromFile), and written to an object-graph stream (Write). A read first empties the object and
// then reads its fields only when the version stored for its class is 0; with any other version the object
// stays empty. Values are big-endian, 32-bit unless said otherwise.
//
//   EFontCharacter: left, right (texel columns of the glyph cell), u16 row, u16 page.
//   EFontPage:      shader id, width, height (texels).
//   EFontSize:      pixel size, cell height, pixel-aligned flag; the character table (u32 bucket count,
//                   u32 count, {u32 code, reference}); the pages (u32 count, references).
//   EFontData:      the sizes (u32 count, references); top, bottom, design size, default spacing, line
//                   height, missing-glyph advance; the pair table (u32 bucket count, u32 count,
//                   {u32 pair key, u32 spacing}).
// The font data is read outside any graph, so each size is a whole graph of its own, holding the size's
// pages and characters.
//
// Ownership: the font data owns its sizes (while its owns-sizes flag is set) and a size owns its characters
// and pages; an object a graph shares between two places is deleted once. Pages hold one reference to their
// shader while it is loaded; the font gives those back (EFontSize::ReleasePageShaders) before its data is
// emptied or deleted, because deleting a page does not. A reference of the wrong class is not kept: in the
// character table and the size list it is dropped, in the page list it leaves a null page, so that the
// glyphs' page indexes stay right. A dropped reference is never deleted inside a graph (the object is the
// graph's, and another body may hold it); outside one, a dropped glyph or page root is deleted.
//
// Each class also has a registration twin, CreateClassRecord (version), which registers its class record
// again with the version given (the start-up registration uses 0), and three reference adaptors: WriteRef
// writes a reference to an object of the class into an object-graph stream, ReadRef reads one back from an
// object-graph stream or from a file stream. A reference to an object of another class reads as null; outside
// a graph a glyph or page read that way is deleted (it owns nothing), any other object is left alone.
#pragma once

#include "containers/e_growvector.h"
#include "containers/e_hashtable.h"
#include "containers/e_list.h"
#include "io/e_storable.h"

class ERShader;
class EStream;

#define E_FONT_RECORD_TWINS(Class)                                                                   \
public:                                                                                              \
    static EClassRecord* CreateClassRecord(u16 version);                                             \
    static void          WriteRef(EStorableStream& stream, const Class* object);                     \
    static Class*        ReadRef(EStorableStream& stream);                                           \
    static Class*        ReadRef(EStream& stream);

class EFontCharacter : public EStorable {
    E_STORABLE_DECLARE(EFontCharacter)
    E_FONT_RECORD_TWINS(EFontCharacter)

public:
    void Read(EStorableStream& stream) override;
    void Write(EStorableStream& stream) const override;
    void ReadFromFile(EStream& stream) override;

    u32 left = 0;       // texel column of the cell's left edge
    u32 right = 0;      // texel column of its right edge: the cell is right - left wide
    u16 row = 0;        // row of the cell in its page; rows are the size's cell height tall
    u16 page = 0;       // index in the size's page list

private:
    template <typename Stream> void ReadFields(Stream& stream);
};

class EFontPage : public EStorable {
    E_STORABLE_DECLARE(EFontPage)
    E_FONT_RECORD_TWINS(EFontPage)

public:
    void Read(EStorableStream& stream) override;
    void Write(EStorableStream& stream) const override;
    void ReadFromFile(EStream& stream) override;

    void ReleaseShader();        // gives the shader reference back; the id stays

    u32       shaderId = 0;      // in the "shaders" set
    ERShader* shader = nullptr;  // one reference while loaded; not stored
    u32       width = 0;         // texels
    u32       height = 0;

private:
    template <typename Stream> void ReadFields(Stream& stream);
};

class EFontSize : public EStorable {
    E_STORABLE_DECLARE(EFontSize)
    E_FONT_RECORD_TWINS(EFontSize)

public:
    static constexpr u32 kBuckets = 237;

    EFontSize();
    ~EFontSize() override;       // deletes the characters and pages; releases no shader

    void Read(EStorableStream& stream) override;
    void Write(EStorableStream& stream) const override;
    void ReadFromFile(EStream& stream) override;

    void            ReleasePageShaders();
    void            Empty();                                   // deletes characters and pages
    EFontCharacter* FindCharacter(u32 code) const;             // null when the size has no glyph for it
    u32             PageCount() const { return pages.Count(); }
    EFontPage*      GetPage(u32 index) const;                  // null past the count or for a dropped page
    // Takes over a character or page (building a size in code rather than reading it).
    bool            AddCharacter(u32 code, EFontCharacter* character);
    bool            AddPage(EFontPage* page);

    s32                  pixelSize = 0;       // the nominal size of these glyphs
    s32                  cellHeight = 0;      // texels in a glyph row (pixels at scale 1)
    s32                  pixelAligned = 1;    // 1: positions and spacings are rounded to whole pixels
    EHashTable           characters;          // code -> EFontCharacter*
    EVector<EStorable*>  pages;               // EFontPage*, null where a reference was not a page

private:
    template <typename Stream> void ReadFields(Stream& stream);
    void KeepOnlyOwnRecords();
};

class EFontData : public EStorable {
    E_STORABLE_DECLARE(EFontData)
    E_FONT_RECORD_TWINS(EFontData)

public:
    static constexpr u32 kBuckets = 237;

    EFontData();
    ~EFontData() override;

    void Read(EStorableStream& stream) override;
    void Write(EStorableStream& stream) const override;
    void ReadFromFile(EStream& stream) override;

    void       Empty();                         // deletes the sizes when it owns them; empties the pair table
    void       ReleasePageShaders();            // of every size
    u32        SizeCount() const { return sizes.Count(); }
    EFontSize* FirstSize() const;
    bool       AddSize(EFontSize* size);        // appended; owned like a read one
    // The spacing stored for the pair (first << 16 | second); false when the pair has none.
    bool       FindPairSpacing(u32 first, u32 second, s32& spacing) const;

    // Metrics in design units, given at the design size.
    EList      sizes;                           // EFontSize*, in stored order
    u32        ownsSizes = 1;
    s32        top = 0;
    s32        bottom = 0;
    s32        defaultSpacing = 0;
    s32        lineHeight = 0;
    s32        designSize = 0;
    s32        missingAdvance = 0;
    EHashTable pairs;                           // pair key -> spacing (u32, read as signed)

private:
    template <typename Stream> void ReadFields(Stream& stream);
};
