// Helpers for the font tests: FONT files written field by field in big-endian order, fonts built in code,
// and a fixture with the shaders and fonts sets ready, a graphics device and a font.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font/e_rfont.h"
#include "graphics/e_camera.h"
#include "material_test_support.h"

namespace fonttest {

using mattest::BE;
using mattest::Bytes;
using mattest::ByteStream;
using mattest::Concat;

struct Glyph {
    u32 code;
    u32 left;
    u32 right;
    u16 row;
    u16 page;
};

struct PageSpec {
    u32 shaderId = 0;
    u32 width = 128;
    u32 height = 64;
};

struct SizeSpec {
    s32                   pixelSize = 16;
    s32                   cellHeight = 16;
    s32                   pixelAligned = 0;
    std::vector<Glyph>    glyphs;
    std::vector<PageSpec> pages;
};

struct Metrics {
    s32 top = 24;
    s32 bottom = -8;
    s32 defaultSpacing = 2;
    s32 lineHeight = 40;
    s32 designSize = 16;
    s32 missingAdvance = 6;
};

// ---- Stored form ----------------------------------------------------------------------------------------

// One size as a whole object graph: the groups (EStorable's empty one first), then the size, its pages and
// its glyphs in index order, each body closed by 0xB7, then root index 0.
inline Bytes SizeGraph(const SizeSpec& s, u16 sizeVersion = 0)
{
    const u32 pages = u32(s.pages.size());
    const u32 glyphs = u32(s.glyphs.size());
    BE out;
    out.u32v(1 + pages + glyphs);
    out.u32v(EStorable::sClassRecord.id).u16v(0).u32v(0);
    out.u32v(EFontSize::sClassRecord.id).u16v(sizeVersion).u32v(1);
    if (pages)
        out.u32v(EFontPage::sClassRecord.id).u16v(0).u32v(pages);
    if (glyphs)
        out.u32v(EFontCharacter::sClassRecord.id).u16v(0).u32v(glyphs);
    if (sizeVersion == 0) {
        out.u32v(u32(s.pixelSize)).u32v(u32(s.cellHeight)).u32v(u32(s.pixelAligned));
        out.u32v(7).u32v(glyphs);
        for (u32 i = 0; i < glyphs; ++i)
            out.u32v(s.glyphs[i].code).u32v(2 + pages + i);
        out.u32v(pages);
        for (u32 i = 0; i < pages; ++i)
            out.u32v(2 + i);
    }
    out.u8v(0xB7);
    for (const PageSpec& p : s.pages)
        out.u32v(p.shaderId).u32v(p.width).u32v(p.height).u8v(0xB7);
    for (const Glyph& g : s.glyphs)
        out.u32v(g.left).u32v(g.right).u16v(g.row).u16v(g.page).u8v(0xB7);
    out.u32v(0);
    return out.bytes;
}

// The embedded font data: class versions, the size graphs, the metrics in stored order, the pair table.
inline Bytes FontPayload(const std::vector<Bytes>& sizeGraphs, const Metrics& m,
                         const std::vector<std::pair<u32, s32>>& pairs = {}, u16 dataVersion = 0)
{
    BE out;
    out.u16v(dataVersion).u16v(0);
    out.u32v(u32(sizeGraphs.size()));
    for (const Bytes& graph : sizeGraphs)
        out.raw(graph);
    out.u32v(u32(m.top)).u32v(u32(m.bottom)).u32v(u32(m.designSize)).u32v(u32(m.defaultSpacing))
        .u32v(u32(m.lineHeight)).u32v(u32(m.missingAdvance));
    out.u32v(11).u32v(u32(pairs.size()));
    for (const auto& pair : pairs)
        out.u32v(pair.first).u32v(u32(pair.second));
    return out.bytes;
}

inline Bytes FontFile(const Bytes& payload, u32 payloadSize)
{
    return Concat({mattest::Header(10, ESignature("FONT"), 0xFFFFFFFFu, payloadSize), payload});
}

inline Bytes FontFile(const Bytes& payload) { return FontFile(payload, u32(payload.size())); }

inline u32 PairKey(u32 first, u32 second) { return first << 16 | second; }

// ---- Fonts built in code --------------------------------------------------------------------------------

inline EFontSize* MakeSize(const SizeSpec& spec)
{
    EFontSize* size = new EFontSize();
    size->pixelSize = spec.pixelSize;
    size->cellHeight = spec.cellHeight;
    size->pixelAligned = spec.pixelAligned;
    for (const PageSpec& p : spec.pages) {
        EFontPage* page = new EFontPage();
        page->shaderId = p.shaderId;
        page->width = p.width;
        page->height = p.height;
        size->AddPage(page);
    }
    for (const Glyph& g : spec.glyphs) {
        EFontCharacter* c = new EFontCharacter();
        c->left = g.left;
        c->right = g.right;
        c->row = g.row;
        c->page = g.page;
        size->AddCharacter(g.code, c);
    }
    return size;
}

inline void SetMetrics(EFontData& data, const Metrics& m)
{
    data.top = m.top;
    data.bottom = m.bottom;
    data.defaultSpacing = m.defaultSpacing;
    data.lineHeight = m.lineHeight;
    data.designSize = m.designSize;
    data.missingAdvance = m.missingAdvance;
}

// ---- Fixture --------------------------------------------------------------------------------------------

class FontTest : public mattest::MaterialTest {
protected:
    void SetUp() override
    {
        MaterialTest::SetUp();
        ERFont::InstallReader();
        gFontSet.Init("fonts");
        ERFont::sTextScale = 1.0f;
        ERFont::sSecondTextScale = 1.0f;
        font = new ERFont();
    }
    void TearDown() override
    {
        ECamera::SetCurrent(nullptr);
        ECamera::SetCurrentView(nullptr);
        font->Release();
    }

    // A plain shader entered in the shaders set under `id`; the set holds its one reference.
    static ERShader* AddShader(u32 id)
    {
        ERShader* shader = ReadShader(mattest::ShaderFile(mattest::Record(mattest::RecordSpec())));
        gShaderSet.AddResource(shader, id);
        return shader;
    }

    // Gives the font one size (the current one, at its own pixel size, spacing 1) with shaders for its
    // pages, and the metrics; then Prepare.
    EFontSize* Build(const SizeSpec& spec, const Metrics& metrics = Metrics())
    {
        for (const PageSpec& p : spec.pages)
            if (p.shaderId && !gShaderSet.FindById(p.shaderId))
                AddShader(p.shaderId);
        EFontSize* size = MakeSize(spec);
        font->GetData().AddSize(size);
        SetMetrics(font->GetData(), metrics);
        font->SetSize(1, f32(spec.pixelSize), 1.0f);
        font->Prepare();
        return size;
    }

    // The pass state a page's shader applies (what the device records for it).
    const EMaterialState* PageState(const EFontSize* size, u32 page) const
    {
        return &size->GetPage(page)->shader->GetPass()->GetState();
    }

    std::vector<const void*> AppliedStates() const
    {
        std::vector<const void*> states;
        for (const RecordedCall& call : device.GetCalls())
            if (call.op == RecordedCall::kSetPassState)
                states.push_back(call.object);
        return states;
    }

    static std::vector<u16> Wide(const std::string& text)
    {
        std::vector<u16> units(text.begin(), text.end());
        units.push_back(0);
        return units;
    }

    ERFont* font = nullptr;
};

} // namespace fonttest
