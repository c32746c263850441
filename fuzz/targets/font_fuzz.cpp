// Fonts: the FONT archive entry (resource header or name, the embedded font data whose sizes are object
// graphs of sizes, pages and glyphs) read by the fonts set's reader, then text measured and drawn with what
// was read: plain, UTF-8, aligned, shadowed and with glyph transforms and effects.
//
// The input is two parts (fuzz::Split): the entry's bytes, then the text.
#include <set>
#include <string>

#include "byte_builders.h"
#include "font/e_rfont.h"
#include "fuzz_target.h"
#include "recording_render_device.h"
#include "graphics/e_renderdevice.h"
#include "io/e_resourceheader.h"
#include "material/e_rshader.h"
#include "math/e_matrix.h"
#include "resource/e_resourcesets.h"

namespace {

constexpr u32 kPageShader = 0x51;   // the one shader the shaders set holds, for pages to be drawn with

// Every object a read makes. A graph may hold objects its root does not reach, and the font drops
// references of the wrong class; such objects belong to no one by design and are cleared after each input.
std::set<EStorable*> gLive;

template <class Record> class Tracked : public Record {
public:
    Tracked() { gLive.insert(this); }
    ~Tracked() override { gLive.erase(this); }
};

template <class Record> EStorable* CreateTracked() { return new Tracked<Record>(); }

void DestroyLeftovers()
{
    // Owners let go first: what they hold may be gone already or held twice.
    for (EStorable* object : gLive) {
        if (EFontSize* size = EStorableCast<EFontSize>(object)) {
            size->characters.Clear();
            size->pages.Clear();
        } else if (EFontData* data = EStorableCast<EFontData>(object)) {
            data->sizes.Clear();
        }
    }
    while (!gLive.empty())
        (*gLive.begin())->Destroy();
}

// Graphs make what a font's graphs hold: the font's records and their base class (every stored graph
// names its empty group), counted; any other class reads as unknown.
void SetUp()
{
    for (EClassRecord* r = EClassRecord::GetFirst(); r; r = r->next) {
        if (r == &EStorable::sClassRecord)
            r->create = CreateTracked<EStorable>;
        else if (r == &EFontCharacter::sClassRecord)
            r->create = CreateTracked<EFontCharacter>;
        else if (r == &EFontPage::sClassRecord)
            r->create = CreateTracked<EFontPage>;
        else if (r == &EFontSize::sClassRecord)
            r->create = CreateTracked<EFontSize>;
        else if (r == &EFontData::sClassRecord)
            r->create = CreateTracked<EFontData>;
        else
            r->create = nullptr;
    }
    ERFont::InstallReader();
    gShaderSet.Init("shaders");
    ERShader* shader = new ERShader();
    shader->MakeCustom(nullptr);
    gShaderSet.AddResource(shader, kPageShader);
}

void CheckRecords(const ERFont& font)
{
    for (const EListNode* n = font.GetData().sizes.head; n; n = n->next) {
        const EFontSize* size = reinterpret_cast<const EFontSize*>(n->value);
        if (!EStorable::IsExactly(size, &EFontSize::sClassRecord))
            fuzz::Fail("the size list holds something that is not a size");
        for (const EHashNode* c = size->characters.First(); c; c = c->next)
            if (!EStorable::IsExactly(reinterpret_cast<const EStorable*>(c->value), &EFontCharacter::sClassRecord))
                fuzz::Fail("a character table holds something that is not a glyph");
        for (u32 i = 0; i < size->PageCount(); ++i)
            if (size->pages[i] && !EStorable::IsExactly(size->pages[i], &EFontPage::sClassRecord))
                fuzz::Fail("a page list holds something that is not a page");
    }
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 2);
    const std::string text(parts[1].begin(), parts[1].end());   // up to its first NUL, as drawn

    streamtest::ByteStream entry(parts[0]);
    ERFont* font = EStorableCast<ERFont>(gFontSet.Create(&entry, u32(parts[0].size()), 0x1234));
    if (!font)
        fuzz::Fail("the fonts set made no font");
    CheckRecords(*font);

    RecordingRenderDevice device;
    const EVector2 at{0.25f, 0.5f};
    EVector2 end;
    font->SetSize(1, 14.0f, 1.25f);
    font->Prepare();
    font->MeasureText8(text.c_str(), false, nullptr);
    font->DrawUtf8Text(&device, text.c_str(), at, 2, 2, &end, nullptr, 0, nullptr, true);
    font->DrawTextShadowed8(&device, text.c_str(), {100.0f, 50.0f}, 1, 1, &end, false, 2.5f, 0.5f);
    EMatrix4 turn;
    EMatrix4::SetRotationZ(turn, 0.5f);
    const EFontEffect effect{u8(text.empty() ? 1 : text[0] % 9), 0x12, 0x34, 0x56};
    font->LayoutText(text.c_str(), false, true, true, {10.0f, 20.0f}, &device, &end, nullptr, &turn, &at, 1,
                     &effect);
    font->LayoutTextScreen(text.c_str(), false, false, false, at, &device, &end, nullptr, &turn, &at, 0, &effect);
    font->Release();
    DestroyLeftovers();
}

fuzz::Bytes Entry(const EFontData& data, bool withHeader)
{
    EMemoryStream payload;
    payload.WriteEmbedded(data);
    EMemoryStream file;
    if (withHeader) {
        EResourceHeader header;
        header.mVersion = ERFont::kVersion;
        header.mSignature = ERFont::kSignature;
        header.mPayloadSize = payload.GetSize();
        header.Write(file);
    } else {
        file.WriteCString("Sans 12");
    }
    payload.CopyTo(file, 0, payload.GetSize());
    fuzz::Bytes bytes(file.GetSize());
    for (u32 i = 0; i < file.GetSize(); ++i)
        bytes[i] = file.ByteAt(i);
    return bytes;
}

EFontSize* MakeSize(s32 pixels, u32 pages)
{
    EFontSize* size = new EFontSize();
    size->pixelSize = pixels;
    size->cellHeight = pixels + 2;
    for (u32 p = 0; p < pages; ++p) {
        EFontPage* page = new EFontPage();
        page->shaderId = p == 0 ? kPageShader : 0;
        page->width = 128;
        page->height = 64;
        size->AddPage(page);
    }
    for (u32 code = 'A'; code <= 'Z'; ++code) {
        EFontCharacter* glyph = new EFontCharacter();
        glyph->left = (code - 'A') * 4;
        glyph->right = glyph->left + 3 + code % 3;
        glyph->row = u16(code % 2);
        glyph->page = u16(code % pages);
        size->AddCharacter(code, glyph);
    }
    EFontCharacter* accent = new EFontCharacter();
    accent->right = 5;
    size->AddCharacter(0xE9, accent);
    return size;
}

// A size graph that also holds two font data records, each listing the size's glyph among its sizes:
// objects 0 the size (glyph 'A' is object 1), 1 the glyph, 2 and 3 the data records; root 0.
fuzz::Bytes SizeGraphWithDataRecords()
{
    streamtest::BE g;
    g.u32v(4);
    g.u32v(EStorable::sClassRecord.id).u16v(0).u32v(0);
    g.u32v(EFontSize::sClassRecord.id).u16v(0).u32v(1);
    g.u32v(EFontCharacter::sClassRecord.id).u16v(0).u32v(1);
    g.u32v(EFontData::sClassRecord.id).u16v(0).u32v(2);
    g.u32v(12).u32v(14).u32v(1).u32v(7).u32v(1).u32v('A').u32v(2).u32v(0).u8v(0xB7);
    g.u32v(0).u32v(5).u16v(0).u16v(0).u8v(0xB7);
    for (int record = 0; record < 2; ++record)
        g.u32v(1).u32v(2).u32v(24).u32v(u32(-8)).u32v(16).u32v(2).u32v(40).u32v(6).u32v(1).u32v(0).u8v(0xB7);
    g.u32v(0);
    return g.bytes;
}

// A whole font entry (header and embedded data) whose one size is the graph given.
fuzz::Bytes EntryWithSizeGraph(const fuzz::Bytes& graph)
{
    streamtest::BE payload;
    payload.u16v(0).u16v(0).u32v(1).raw(graph);
    payload.u32v(24).u32v(u32(-8)).u32v(16).u32v(2).u32v(40).u32v(6).u32v(1).u32v(0);
    EResourceHeader header;
    header.mVersion = ERFont::kVersion;
    header.mSignature = ERFont::kSignature;
    header.mPayloadSize = u32(payload.bytes.size());
    streamtest::ByteStream file;
    header.Write(file);
    fuzz::Bytes bytes = file.Data();
    bytes.insert(bytes.end(), payload.bytes.begin(), payload.bytes.end());
    return bytes;
}

void Seeds(const fuzz::Seeds& out)
{
    EFontData data;
    data.top = 24;
    data.bottom = -8;
    data.defaultSpacing = 2;
    data.lineHeight = 40;
    data.designSize = 16;
    data.missingAdvance = 6;
    data.pairs.Insert('A' << 16 | 'V', u32(-3), false);
    data.AddSize(MakeSize(12, 1));
    data.AddSize(MakeSize(16, 3));
    const fuzz::Bytes text = streamtest::BE().text("AVAVA caf\xC3\xA9 ZZ", false).bytes;
    out.Add("font", fuzz::Join({Entry(data, true), text}));
    out.Add("font-named", fuzz::Join({Entry(data, false), text}));
    out.Add("empty", fuzz::Join({Entry(EFontData(), true), text}));
    // Once destroyed the glyph the second data record's list still named (found by this target).
    out.Add("data-records-in-a-size-graph", fuzz::Join({EntryWithSizeGraph(SizeGraphWithDataRecords()), text}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
