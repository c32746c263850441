// The developer description editor (see cak/cakdeveditor.h).
#include "cak/cakdeveditor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "body/kinbody.h"
#include "body/kinpartatlas.h"
#include "body/skincompositor.h"
#include "cak/cakdebugpanel.h"
#include "cak/cakdispatcher.h"
#include "cak/cakpreview.h"
#include "description/costumetable.h"
#include "description/descriptiontable.h"
#include "description/grandparenttable.h"
#include "e_application.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "io/e_filesystem.h"
#include "io/e_stream.h"
#include "material/e_rtexture.h"
#include "material/e_texturewriter.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/reconblob.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/world/neighborhood.h"

namespace {

// Steps through NPC records, grandparents or costumes, shows one in the character editor and
// writes it back with its text, portrait and texture files. Update drives it from the pad:
// LoadNext picks an entry and starts a countdown, LoadCurrent shows the entry when that runs out,
// and Save or a save-all writes. The index, names and GUID of the chosen entry are shared by these
// steps, and the file names are built from them. NPC indices start at 1 with 0 for none; the other
// modes start at 0, with the entry count for none.
constexpr f32 kPanel[4] = {0.5f, 0.85f, 1.0f, 1.0f};   // left, top, right, bottom of the page's panel
// Line i is drawn at 0.86 + 0.04 * i, so the three lines sit at 0.86, 0.90 and 0.94, within the
// panel's bottom edge at 1.0.
constexpr f32 kTextX = 0.51f, kTextY = 0.86f, kLineStep = 0.04f;
constexpr const char* kLoadNextName = "R1";
constexpr const char* kSaveName = "R2";
constexpr const char* kSaveAllName = "L2 + R2";
constexpr const char* kMitchell = "Mitchell";
constexpr const char* kClamp = "Clamp";
constexpr u32 kUserChunk = MakeResType("User");
constexpr u32 kFileNameBytes = 128;
constexpr u32 kCopyBlock = 1024;                       // the live neighbourhood file is copied in such blocks
constexpr const char* kNewNeighborhood = "new-default";
constexpr const char* kNghExtension = ".ngh";
constexpr const char* kTemporary = ".tmp";

// An NPC's record as the neighbourhood file keeps it, chunk 'User': the GUID and the description, streamed by
// the object database (which, reading, gives the description the text-table names of the GUID).
class NpcRecord : public ReconStreamable {
public:
    // Works on the caller's description: reading fills it in place, so it must outlive the record.
    NpcRecord(u32 guid, KinDescription* description) : record{guid, description} {}
    void Stream(Recon& recon, u32 version) override { gObjectDatabase->StreamUserRecord(record, recon, version); }
    u32  GetTypeId() const override { return kUserChunk; }
    ObjectDatabase::UserRecord record;
};

// A name part of a file name: letters, digits, '_' and '-' kept, anything else '_', so that no character's
// name reaches a folder separator or a "..".
void SafeNamePart(const char* name, char (&out)[CakDevEditor::kNameBytes])
{
    u32 i = 0;
    // Stops one short of the buffer to leave room for the terminator. "Mary Ann" becomes
    // "Mary_Ann" and "../x" becomes "___x"; a null name gives an empty part.
    for (; name && name[i] && i + 1 < sizeof out; ++i) {
        const char c = name[i];
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        out[i] = kept ? c : '_';
    }
    out[i] = 0;
}

// The neighbourhood file's name below the resource path (a disc file's name is kept with that path).
const char* RelativeNeighborhoodName(const char* name)
{
    const char* root = gApplication ? gApplication->GetResourcePath() : nullptr;
    const size_t prefix = root ? std::strlen(root) : 0;
    // The answer points into name itself, so it is good only as long as that string. A name that
    // does not start with the resource path comes back whole.
    return prefix != 0 && std::strncmp(name, root, prefix) == 0 ? name + prefix : name;
}

// Reads the neighbourhood file again from where it came from: a disc file by its name below the resource
// path, a save by its name and card slot.
bool RereadNeighborhood()
{
    char name[NghResFile::kNameCapacity];
    // A local copy, so that the name passed on does not point into the object that is being read
    // again.
    std::snprintf(name, sizeof name, "%s", gNghResFile->GetName());
    if (!gNghResFile->NameIsDiscFile())
        return gNghResFile->OpenNamed(name, gNghResFile->GetCardSlot()) == kNghOk;
    return gNghResFile->ReadFromFile(RelativeNeighborhoodName(name)) == 0;
}

// Whether a written neighbourhood file, opened again, has the whole file's size: the save slot's, in
// 1024-byte blocks.
bool WholeNeighborhoodFile(const char* path)
{
    EStream* stream = nullptr;
    gFileSystem.OpenWritten(&stream, path);
    if (!stream)
        return false;
    const u32 size = stream->GetSize();
    EFileSystem::CloseStream(&stream);
    // The size must match exactly, so a file cut short by a failed write is caught here.
    return size == NghResFile::GetSaveSize() && size % kCopyBlock == 0;
}

// Copies a written file to another in 1024-byte blocks; false when either cannot be opened or a block does
// not move whole.
bool CopyWritten(const char* from, const char* to)
{
    EStream* source = nullptr;
    gFileSystem.OpenWritten(&source, from);
    if (!source)
        return false;
    EStream* target = nullptr;
    gFileSystem.Open(&target, to, "wb", kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset);
    bool copied = target != nullptr;
    u8 block[kCopyBlock];
    // The last block may be shorter: 2500 bytes move as 1024, 1024 and 452. The first short read
    // or write ends the loop, and both streams are closed either way.
    for (u32 left = source->GetSize(); copied && left > 0;) {
        const u32 n = left < kCopyBlock ? left : kCopyBlock;
        copied = source->Read(block, n) == n && target->Write(block, n) == n;
        left -= n;
    }
    EFileSystem::CloseStream(&source);
    EFileSystem::CloseStream(&target);
    return copied;
}

// The live neighbourhood file's path, when the editor may replace it: a file of the disc whose name (below
// the resource path) lies in the export folder as the editor's confinement keeps it. False otherwise: a
// save on the card, or a file elsewhere on the disc, is left alone.
bool ReplaceableLiveFile(EString* out)
{
    if (!gNghResFile->NameIsDiscFile())
        return false;
    const char* relative = RelativeNeighborhoodName(gNghResFile->GetName());
    const size_t length = std::strlen(relative);
    const size_t extension = std::strlen(kNghExtension);
    // The length test comes first: it keeps the subtraction from wrapping and refuses a name that
    // is nothing but the extension.
    if (length <= extension || std::strcmp(relative + length - extension, kNghExtension) != 0)
        return false;
    char stem[ETextureWriter::kMaxPathLength + 1];
    if (length - extension >= sizeof stem)
        return false;
    std::memcpy(stem, relative, length - extension);
    stem[length - extension] = 0;
    EString confined;
    // The name counts as inside the export folder only if confinement gives it back unchanged. The
    // extension was cut off before, since its dot would not survive that.
    if (!ETextureWriter::ConfinePath(stem, &confined) || std::strcmp(confined.CStr(), stem) != 0)
        return false;
    out->Assign(relative);
    return true;
}

// A high-detail page texture, 8 bits a texel with a 32-bit palette, not entered in any set.
ERTexture* MakePageTexture(const char* name)
{
    if (!gRenderer)
        return nullptr;
    const u32 edge = kKinPageUnits * KinPageSizeFactor(1);
    ETextureDesc desc;
    desc.width = u16(edge);
    desc.height = u16(edge);
    desc.format = u8(KinBody::kPageFormat);
    desc.hasPalette = 1;
    desc.bitsPerTexel = 8;
    desc.paletteBits = 32;
    desc.paletteEntries = u16(KinBody::kPaletteEntries);
    desc.name = name;
    ETexture* platform = gRenderer->CreateTexture(&desc);
    if (!platform)
        return nullptr;
    ERTexture* page = new ERTexture();
    if (!page) {
        // No wrapper has taken the platform texture yet, so it has to be destroyed here.
        gRenderer->DestroyTexture(platform);
        return nullptr;
    }
    page->SetPlatformTexture(platform);
    // The caller owns the page and gives it back with Release.
    return page;
}

// A pressed button of port 0, taken so that nothing else sees it this frame.
bool TakePress(EController* pad, u32 button)
{
    // A missing controller counts as not pressed, so after a true answer the caller may use pad
    // without a test.
    return pad && pad->TestAny(pad->GetPressed(kNoFocus), true, button);
}

// Adds a line of the page (at most three, each cut at 63 characters).
__attribute__((format(printf, 3, 4))) void AddLine(char (*lines)[CakDevEditor::kLineBytes], u32* n,
                                                   const char* format, ...)
{
    // The callers' array has three rows; further lines are dropped.
    if (*n >= 3)
        return;
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(lines[(*n)++], CakDevEditor::kLineBytes, format, args);
    va_end(args);
}

// A copy of a directory string, cut to fit.
void CopyText(char (&out)[CakDevEditor::kNameBytes], const char* text)
{
    std::snprintf(out, sizeof out, "%s", text ? text : "");
}

} // namespace

s32 CakDevEditor::ModeForOptions(u32 npcEditing, u32 grandparentEditing, u32 costumeEditing)
{
    // When several options are on, the first in this order wins: (0, 1, 1) gives kGrandparent.
    if (npcEditing)
        return kNpc;
    if (grandparentEditing)
        return kGrandparent;
    if (costumeEditing)
        return kCostume;
    return kOff;
}

void CakDevEditor::SetDirectories(const char* text, const char* thumbnails, const char* pages)
{
    CopyText(mTextDir, text);
    CopyText(mThumbnailDir, thumbnails);
    CopyText(mPageDir, pages);
}

GrandparentTable* CakDevEditor::Grandparents()
{
    // Fetched on first need and then kept; while the service answers null, each call asks again.
    // TableEntry reads the member directly, so this has to have run before it.
    if (!mGrandparents && sServices.grandparents)
        mGrandparents = sServices.grandparents();
    return mGrandparents;
}

void CakDevEditor::SetMode(s32 mode)
{
    mMode = mode >= kOff && mode <= kCostume ? mode : kOff;
    // Changing the mode empties the directories, so SetDirectories must be called after SetMode.
    SetDirectories("", "", "");
    if (mMode == kGrandparent) {
        if (GrandparentTable* table = Grandparents())
            table->Load(false);
        // An index equal to the count means nothing is loaded. LoadNext steps past it, finds it
        // too large and begins at entry 0.
        mIndex = kGrandparents;
    } else if (mMode == kCostume) {
        mIndex = kCostumes;
    }
}

void CakDevEditor::Play(bool success) const
{
    if (sServices.playSound)
        sServices.playSound(success ? kSoundSuccess : kSoundFailure);
}

void CakDevEditor::TakeNames(const KinDescription& description)
{
    DescriptionTable::NarrowName(description.firstName, mFirstName);
    DescriptionTable::NarrowName(description.lastName, mLastName);
}

void CakDevEditor::PutNames(KinDescription& description) const
{
    for (u32 i = 0; i < KinDescription::kNameUnits; ++i) {
        // The cast to u8 comes first because char may be signed: byte 0xE9 has to become 0x00E9,
        // not 0xFFE9.
        description.firstName[i] = char16_t(u8(mFirstName[i]));
        description.lastName[i] = char16_t(u8(mLastName[i]));
    }
    // Forces a terminator in the last unit, even for a name that fills the whole field.
    description.firstName[KinDescription::kNameUnits - 1] = 0;
    description.lastName[KinDescription::kNameUnits - 1] = 0;
}

// ---- Entries ----------------------------------------------------------------------------------------------

u32 CakDevEditor::NpcCount()
{
    return gNghResFile ? gNghResFile->CountResources(kUserChunk) : 0;
}

bool CakDevEditor::ReadNpcRecord(u32 index, u32* guid, KinDescription* out)
{
    // Resource numbers start at 1 and are passed on as s16, hence the limit of 0x7FFF. A count
    // above 0 also proves that gNghResFile is set.
    if (index == 0 || index > NpcCount() || index > 0x7FFF || !gObjectDatabase)
        return false;
    // Loaded into a local and validated there; the caller's guid and description are written only
    // on success.
    KinDescription description = KinDescription::Create();
    NpcRecord record(0, &description);
    if (ReconBlob::LoadFromResource(record, *gNghResFile, s16(index), nullptr) != 0)
        return false;
    description.Validate();
    *guid = record.record.typeId;
    *out = description;
    return true;
}

bool CakDevEditor::WriteNpcRecord(u32 index, u32 guid, const KinDescription& description)
{
    if (index == 0 || index > 0x7FFF || !gNghResFile || !gObjectDatabase)
        return false;
    // The record streams through a non-const pointer, so it is given a copy and not the caller's
    // description.
    KinDescription copy = description;
    NpcRecord record(guid, &copy);
    return ReconBlob::SaveAsResource(record, ObjectDatabase::kUserRecordVersion, *gNghResFile, s16(index)) == 0;
}

const KinDescription* CakDevEditor::TableEntry(u32 index) const
{
    if (mMode == kGrandparent) {
        const GrandparentTable* table = mGrandparents;
        // The first half of the index range is the male entries, passed as gender 1. Index
        // kGrandparentsAGender is therefore entry 0 of gender 0.
        const bool male = index < kGrandparentsAGender;
        const GrandparentEntry* entry =
            table ? table->Get(male ? 1 : 0, male ? index : index - kGrandparentsAGender) : nullptr;
        return entry ? entry->description.get() : nullptr;
    }
    if (mMode == kCostume) {
        const CostumeTable* table = sServices.costumes ? sServices.costumes() : nullptr;
        // Same layout as for the grandparents, with the costume count for each gender.
        const bool male = index < kCostumesAGender;
        return table ? table->Get(male ? 1 : 0, male ? index : index - kCostumesAGender) : nullptr;
    }
    return nullptr;
}

bool CakDevEditor::LoadNext()
{
    // Only chooses the entry; showing it is left to LoadCurrent after the countdown, so repeated
    // presses can skim through entries without loading each one.
    u32 next = mIndex + 1;
    KinDescription npc{};
    const KinDescription* entry = nullptr;
    u32 guid = 0;
    if (mMode == kNpc) {
        // Wraps to 1, the first NPC number. With no records at all, ReadNpcRecord refuses index 1
        // and the load fails.
        if (next > NpcCount())
            next = 1;
        if (ReadNpcRecord(next, &guid, &npc))
            entry = &npc;
    } else if (mMode == kGrandparent) {
        if (next >= kGrandparents)
            next = 0;
        // Called for its side effect: it fills the pointer that TableEntry reads.
        Grandparents();
        entry = TableEntry(next);
    } else if (mMode == kCostume) {
        if (next >= kCostumes)
            next = 0;
        entry = TableEntry(next);
    }
    // Nothing has changed up to here, so after a failure the former entry stays current and the
    // next press tries the same one again.
    if (!entry)
        return false;
    mIndex = next;
    mCountdown = kCountdown;
    TakeNames(*entry);
    // Stays 0 for grandparents and costumes, which have no GUID.
    mGuid = guid;
    return true;
}

bool CakDevEditor::LoadCurrent()
{
    KinDescription npc{};
    const KinDescription* entry = nullptr;
    if (mMode == kNpc) {
        u32 guid = 0;
        // Read again from the file, because LoadNext kept only the names and the GUID, not the
        // description.
        if (!ReadNpcRecord(mIndex, &guid, &npc))
            return false;
        entry = &npc;
    } else if (mMode == kGrandparent || mMode == kCostume) {
        const u32 count = mMode == kGrandparent ? kGrandparents : kCostumes;
        if (mIndex >= count)
            return true;   // nothing loaded: nothing to show
        entry = TableEntry(mIndex);
        if (!entry)
            return false;
    } else {
        return true;
    }
    if (owner) {
        // The new description is posted before the portrait is asked for.
        owner->Post(CakEventInitKin(*entry));
        if (CakPreview* preview = owner->GetPreview())
            preview->MakePortrait(s32(kShownPortraitSize), s32(kShownPortraitSize), 8);
    }
    return true;
}

// ---- Per frame --------------------------------------------------------------------------------------------

void CakDevEditor::Update(f32 frameTime)
{
    if (mMode == kOff)
        return;
    // Runs down to 0 once and then stays there, so each choice is loaded a single time.
    if (mCountdown > 0.0f) {
        mCountdown -= frameTime;
        if (mCountdown <= 0.0f) {
            mCountdown = 0.0f;
            Play(LoadCurrent());
        }
    }
    EController* pad = EControllerManager::GetController(0);
    // Taken during a countdown too, which starts it over for the following entry. The return keeps
    // a save press in the same frame from being handled.
    if (TakePress(pad, kLoadNextButton)) {
        if (!LoadNext())
            Play(false);
        return;
    }
    // No saving while a load is pending: the index, names and GUID already belong to the new
    // entry, while the editor still shows the former one. In that case the save press is not taken
    // either.
    if (mCountdown > 0.0f || !TakePress(pad, kSaveButton))
        return;
    // TakePress has succeeded, so pad is not null here.
    if (pad->IsDownAll(kSaveAllButton, kNoFocus)) {
        // Every entry of the mode; costumes have no such save.
        Play((mMode == kNpc && SaveAllNpcs()) || (mMode == kGrandparent && SaveAllGrandparents()));
        return;
    }
    Play(Save());
}

// ---- Saving -----------------------------------------------------------------------------------------------

bool CakDevEditor::WriteText(const char* name, const char* text) const
{
    // The path is confined without its extension, whose dot the confinement would not keep.
    char path[ETextureWriter::kMaxPathLength];
    // Directory and name are joined as they stand, so the directory string has to bring its own
    // separator.
    std::snprintf(path, sizeof path, "%s%s", mTextDir, name);
    EString confined;
    if (!ETextureWriter::ConfinePath(path, &confined))
        return false;
    confined.Append(".txt");
    EStream* stream = nullptr;
    gFileSystem.Open(&stream, confined.CStr(), "w", kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset);
    if (!stream)
        return false;
    const u32 size = u32(std::strlen(text));
    const bool written = stream->Write(text, size) == size;
    EFileSystem::CloseStream(&stream);
    return written;
}

bool CakDevEditor::WritePortrait(const char* name, const ETdfOptions& options, bool withShader) const
{
    CakPreview* preview = owner ? owner->GetPreview() : nullptr;
    // Rendered from what the preview holds now, so the description to save must have been posted
    // to the owner before.
    ERTexture* portrait = preview ? preview->RenderPortrait(s32(kPortraitSize), s32(kPortraitSize), 32, 0, 0) : nullptr;
    ETexture* texture = portrait ? portrait->GetPlatformTexture() : nullptr;
    bool written = false;
    if (texture && texture->BeginAccess(ETexture::kAccessRead)) {
        u32 rowBytes = 0, rows = 0;
        const u8* pixels = static_cast<const u8*>(texture->GetLevelPixels(0, &rowBytes, &rows));
        char path[ETextureWriter::kMaxPathLength];
        std::snprintf(path, sizeof path, "%s%s", mThumbnailDir, name);
        ETextureWriter writer;
        // The files are written in order, image first, and the first failure leaves out the rest.
        written = pixels && writer.Setup(path, pixels, rowBytes, nullptr, 0, texture) && writer.WriteTga() == 1 &&
                  writer.WriteTdf(&options) == 1 && (!withShader || writer.WriteSdf() == 1);
        texture->EndAccess();
    }
    // Released on every path, also when the texture could not be accessed.
    if (portrait)
        portrait->Release();
    return written;
}

bool CakDevEditor::SaveGrandparent(u32 index, KinDescription& description, bool writeTable)
{
    GrandparentTable* table = Grandparents();
    if (!table || index >= kGrandparents)
        return false;
    // Changes the caller's description and not a copy: Save passes the owner's own one, which
    // thereby gets these names too.
    description.bakedPages = 0;
    PutNames(description);
    const bool male = index < kGrandparentsAGender;
    const u32 entry = index % kGrandparentsAGender;
    const bool stored = table->SetDescription(male ? 1 : 0, entry, description);
    bool portrait = false;
    if (owner && owner->GetPreview()) {
        char name[kNameBytes];
        GrandparentTable::GetPortraitName(male ? 1 : 0, entry, name, sizeof name);
        // An empty text file under the portrait's name; its success does not count in the result.
        WriteText(name, "");
        ETdfOptions options;
        options.filter = kMitchell;
        portrait = stored && WritePortrait(name, options, false);
    }
    // Evaluated apart from the return so that a failed portrait does not keep the table from being
    // written. SaveAllGrandparents passes false and writes the table once at the end.
    const bool file = !writeTable || table->WriteFile();
    return portrait && file;
}

bool CakDevEditor::SaveCostume()
{
    CostumeTable* table = sServices.costumes ? sServices.costumes() : nullptr;
    KinDescription* description = owner ? owner->GetDescription() : nullptr;
    if (!table || !description || mIndex >= kCostumes)
        return false;
    const bool male = mIndex < kCostumesAGender;
    const bool stored = table->SetByIndex(male ? 1 : 0, male ? mIndex : mIndex - kCostumesAGender, *description);
    // WriteFile stands first, so the table is written even if the entry was not stored; the answer
    // still needs both.
    return table->WriteFile() && stored;
}

bool CakDevEditor::ExportNpcPages(const KinDescription& description)
{
    char base[kNameBytes];
    // A GUID of 0x1a2b gives the base "00001a2b_npc", from which each page's texture name is
    // built.
    std::snprintf(base, sizeof base, "%08x_npc", mGuid);
    SkinCompositor compositor;
    bool written = true;
    for (u32 page = 0; page < kKinPages; ++page) {
        char name[KinBody::kNameBytes];
        description.GetPageTextureName(s32(page), base, name, sizeof name);
        ERTexture* texture = MakePageTexture(name);
        if (!texture) {
            // A page without a texture makes the export fail and, like a failed write, stops the
            // writing of later pages.
            written = false;
            continue;
        }
        compositor.ComposeHighDetail(texture, page, &description);
        // Once a write fails the later pages are still composed, but not written.
        if (written) {
            ETexture* platform = texture->GetPlatformTexture();
            bool pageWritten = false;
            if (platform && platform->BeginAccess(ETexture::kAccessRead)) {
                u32 rowBytes = 0, rows = 0;
                const u8* pixels = static_cast<const u8*>(platform->GetLevelPixels(0, &rowBytes, &rows));
                const u8* palette = static_cast<const u8*>(platform->ReadPalette());
                char path[ETextureWriter::kMaxPathLength];
                std::snprintf(path, sizeof path, "%s%s", mPageDir, name);
                ETextureWriter writer;
                // Both are needed: the texels are 8 bits wide and take their colours from the
                // palette.
                pageWritten = pixels && palette &&
                              writer.Setup(path, pixels, rowBytes, palette, KinBody::kPaletteEntries, platform) &&
                              writer.WriteTga() == 1 && writer.WriteTdf(nullptr) == 1;
                platform->EndAccess();
            }
            written = pageWritten;
        }
        // Each page is freed before the next is made, so only one high-detail texture is held at a
        // time.
        texture->Release();
    }
    compositor.Release();
    return written;
}

bool CakDevEditor::WriteNpcFiles(const KinDescription& description, bool withPages)
{
    // Comes before the preview test, so the pages are written even where the portraits cannot be.
    const bool pages = withPages && ExportNpcPages(description);
    if (!owner || !owner->GetPreview())
        return false;
    char first[kNameBytes], last[kNameBytes];
    // The names come from the members and not from the description, so TakeNames has to have run
    // for this character.
    SafeNamePart(mFirstName, first);
    SafeNamePart(mLastName, last);
    char name[kFileNameBytes];
    // GUID 0x12ab with the names Ann and Lee gives "npcdesc_000012ab_Ann_Lee".
    std::snprintf(name, sizeof name, "npcdesc_%08x_%s_%s", mGuid, first, last);
    char line[kNameBytes];
    std::snprintf(line, sizeof line, "GUID 0x%08x\n", mGuid);
    WriteText(name, line);
    ETdfOptions options;
    options.width = options.height = kPortraitSize;
    options.filter = kMitchell;
    options.wrap = kClamp;
    std::snprintf(name, sizeof name, "npc_bigthumb_%s_%s", first, last);
    const bool big = WritePortrait(name, options, true);
    // The small thumbnail is the same picture, described at 32 x 32.
    options.width = options.height = kShownPortraitSize;
    std::snprintf(name, sizeof name, "npc_thumb_%s_%s", first, last);
    const bool small = big && WritePortrait(name, options, true);
    // Without pages the answer is false even if both pictures were written.
    return pages && big && small;
}

bool CakDevEditor::WriteNeighborhoodFiles() const
{
    // The whole neighbourhood as the disc holds it, "new-default.ngh" (the dot kept out of the confinement).
    EString written;
    if (!ETextureWriter::ConfinePath(kNewNeighborhood, &written))
        return false;
    written.Append(kNghExtension);
    // The size is checked on the file reopened from storage, before anything is copied from it.
    if (gNghResFile->WriteDiscFile(written.CStr()) != kNghOk || !WholeNeighborhoodFile(written.CStr()))
        return false;
    // The live file is replaced in one step: the copy goes to a file beside it, is checked whole and only
    // then takes the live file's name, so a failure part-way leaves the live file as it was.
    EString live;
    // A live file that may not be replaced is no failure: the exported file alone is then the
    // result.
    if (!ReplaceableLiveFile(&live))
        return true;
    EString temporary;
    temporary.Assign(live.CStr());
    temporary.Append(kTemporary);
    // Each step runs only if the one before it succeeded, so the rename is never reached with an
    // incomplete copy.
    return CopyWritten(written.CStr(), temporary.CStr()) && WholeNeighborhoodFile(temporary.CStr()) &&
           gFileSystem.Rename(temporary.CStr(), live.CStr());
}

bool CakDevEditor::SaveNpc()
{
    KinDescription* current = owner ? owner->GetDescription() : nullptr;
    if (!current || mIndex == 0 || !gNghResFile || !gObjectDatabase)
        return false;
    // The index is tested again because the file read just now may hold fewer records than the one
    // the entry came from.
    if (!RereadNeighborhood() || mIndex > NpcCount())
        return false;
    // The names as the record stores them: narrowed to 8 bits and widened back.
    TakeNames(*current);
    // The narrowed names go into a copy; the description in the editor keeps its own.
    KinDescription record = *current;
    PutNames(record);
    if (!WriteNpcRecord(mIndex, mGuid, record))
        return false;
    // Loaded after the record was written, so that the neighbourhood takes in the changed NPC.
    if (gNeighborhood)
        gNeighborhood->Load(*gNghResFile);
    // With a GUID the object database does not know, no files are written.
    if (!gObjectDatabase->FindTypeById(mGuid))
        return false;
    if (!WriteNeighborhoodFiles())
        return false;
    return WriteNpcFiles(record, true);
}

bool CakDevEditor::SaveAllNpcs()
{
    if (!owner || !owner->GetPreview())
        return false;
    bool allWritten = true;
    const u32 count = NpcCount();
    for (u32 index = 1; index <= count; ++index) {
        u32 guid = 0;
        KinDescription description{};
        // A record that cannot be read is passed over and the rest still get their files.
        if (!ReadNpcRecord(index, &guid, &description))
            continue;
        // WriteNpcFiles takes the GUID and names from the members, so they are set for each
        // record. Afterwards the last record read is the current one.
        mIndex = index;
        mGuid = guid;
        TakeNames(description);
        // Posted before the files are written, since the portraits are rendered from the owner's
        // preview.
        owner->Post(CakEventInitKin(description));
        // The pages are exported only as long as every earlier record's files were written.
        const bool written = WriteNpcFiles(description, allWritten);
        allWritten = allWritten && written;
    }
    return true;
}

bool CakDevEditor::Save()
{
    if (mMode == kGrandparent) {
        KinDescription* description = owner ? owner->GetDescription() : nullptr;
        // The table is written at once here, as only this one entry changes.
        return description && SaveGrandparent(mIndex, *description, true);
    }
    if (mMode == kCostume)
        return SaveCostume();
    if (mMode == kNpc)
        return SaveNpc();
    return false;
}

bool CakDevEditor::SaveAllGrandparents()
{
    GrandparentTable* table = Grandparents();
    if (!table)
        return false;
    for (u32 index = 0; index < kGrandparents; ++index) {
        const KinDescription* entry = TableEntry(index);
        if (!entry)
            continue;
        // A copy, because SaveGrandparent changes the description it is given and entry belongs to
        // the table it stores into.
        KinDescription description = *entry;
        if (owner)
            owner->Post(CakEventInitKin(description));
        mIndex = index;
        const bool male = index < kGrandparentsAGender;
        // The stored names are replaced by generated ones, which PutNames copies into the
        // description: the entry at index kGrandparentsAGender becomes "grandma" "0".
        CopyText(mFirstName, male ? "grandpa" : "grandma");
        char number[kNameBytes];
        std::snprintf(number, sizeof number, "%i", int(index % kGrandparentsAGender));
        CopyText(mLastName, number);
        SaveGrandparent(index, description, false);
    }
    // One write for the whole table, after all entries have been stored; only this decides the
    // answer.
    return table->WriteFile();
}

// ---- The page ---------------------------------------------------------------------------------------------

u32 CakDevEditor::PageLines(char (*lines)[kLineBytes]) const
{
    // The caller provides three rows; the answer is how many were filled, and the rest stay unset.
    u32 n = 0;
    auto stateLine = [&]() {
        if (mCountdown > 0.0f)
            AddLine(lines, &n, "Loading in %1.2f seconds:", double(mCountdown));
        else
            AddLine(lines, &n, "Press %s to save:", kSaveName);
    };
    // Fills all three rows, so nothing can be added after it.
    auto nothing = [&](const char* what, const char* all) {
        AddLine(lines, &n, "No %s loaded", what);
        AddLine(lines, &n, "%s=Load Next, %s=Save", kLoadNextName, kSaveName);
        AddLine(lines, &n, "%s: Saves All %s", kSaveAllName, all);
    };
    if (!owner || !owner->GetDescription()) {
        AddLine(lines, &n, "No Kin description");
        return n;
    }
    switch (mMode) {
    case kNpc:
        if (mIndex == 0) {
            nothing("NPC", "NPCs");
        } else {
            stateLine();
            AddLine(lines, &n, "NPC %s %s (%d of %d)", mFirstName, mLastName, int(mIndex), int(NpcCount()));
            AddLine(lines, &n, "guid: %d (0x%X)", int(mGuid), mGuid);
        }
        break;
    case kGrandparent:
        // An index at the count or above means nothing is loaded, as SetMode leaves it.
        if (mIndex < kGrandparents) {
            stateLine();
            AddLine(lines, &n, "%s %s (of %d)", mFirstName, mLastName, int(kGrandparentsAGender));
        } else {
            nothing("Grandparent", "Grandparents");
        }
        break;
    case kCostume:
        if (mIndex < kCostumes) {
            stateLine();
            AddLine(lines, &n, "%s %s (%d of %d)", mFirstName, mLastName, int(mIndex), int(kCostumes));
        } else {
            nothing("costume", "Costumes");
        }
        break;
    default: break;
    }
    return n;
}

void CakDevEditor::Draw(ERenderDevice* device)
{
    if (mMode == kOff || !device)
        return;
    const f32 corner0[2] = {kPanel[0], kPanel[1]}, corner1[2] = {kPanel[2], kPanel[3]};
    void* font = cakdebug::DrawPanel(device, corner0, corner1);
    // The panel itself has been drawn by now; without a font only the text is left out.
    if (!font)
        return;
    char lines[3][kLineBytes];
    const u32 count = PageLines(lines);
    for (u32 i = 0; i < count; ++i)
        cakdebug::DrawLine(font, device, lines[i], kTextX, kTextY + kLineStep * f32(i));
}
