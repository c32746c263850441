// The developer description editor (see cak/cakdeveditor.h).
#include "cak/cakdeveditor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "cak/cakdebugpanel.h"
#include "cak/cakdispatcher.h"
#include "cak/cakpreview.h"
#include "description/costumetable.h"
#include "description/descriptiontable.h"
#include "description/grandparenttable.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_texture.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "io/e_filesystem.h"
#include "io/e_stream.h"
#include "material/e_rtexture.h"
#include "material/e_texturewriter.h"

namespace {

constexpr f32 kPanel[4] = {0.5f, 0.85f, 1.0f, 1.0f};   // left, top, right, bottom of the page's panel
constexpr f32 kTextX = 0.51f, kTextY = 0.86f, kLineStep = 0.04f;
constexpr const char* kLoadNextName = "R1";
constexpr const char* kSaveName = "R2";
constexpr const char* kSaveAllName = "L2 + R2";
constexpr const char* kMitchell = "Mitchell";

// A pressed button of port 0, taken so that nothing else sees it this frame.
bool TakePress(EController* pad, u32 button)
{
    return pad && pad->TestAny(pad->GetPressed(kNoFocus), true, button);
}

// Adds a line of the page (at most three, each cut at 63 characters).
__attribute__((format(printf, 3, 4))) void AddLine(char (*lines)[CakDevEditor::kLineBytes], u32* n,
                                                   const char* format, ...)
{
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
    if (!mGrandparents && sServices.grandparents)
        mGrandparents = sServices.grandparents();
    return mGrandparents;
}

void CakDevEditor::SetMode(s32 mode)
{
    mMode = mode >= kOff && mode <= kCostume ? mode : kOff;
    SetDirectories("", "", "");
    if (mMode == kGrandparent) {
        if (GrandparentTable* table = Grandparents())
            table->Load(false);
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
        description.firstName[i] = char16_t(u8(mFirstName[i]));
        description.lastName[i] = char16_t(u8(mLastName[i]));
    }
    description.firstName[KinDescription::kNameUnits - 1] = 0;
    description.lastName[KinDescription::kNameUnits - 1] = 0;
}

// ---- Entries ----------------------------------------------------------------------------------------------

bool CakDevEditor::ReadNpcRecord(u32 index, u32* guid, KinDescription* out) const
{
    if (index == 0 || index > NpcCount() || !sServices.readNpc)
        return false;
    if (!sServices.readNpc(index, guid, out))
        return false;
    out->Validate();
    return true;
}

const KinDescription* CakDevEditor::TableEntry(u32 index) const
{
    if (mMode == kGrandparent) {
        const GrandparentTable* table = mGrandparents;
        const bool male = index < kGrandparentsAGender;
        const GrandparentEntry* entry =
            table ? table->Get(male ? 1 : 0, male ? index : index - kGrandparentsAGender) : nullptr;
        return entry ? entry->description.get() : nullptr;
    }
    if (mMode == kCostume) {
        const CostumeTable* table = sServices.costumes ? sServices.costumes() : nullptr;
        const bool male = index < kCostumesAGender;
        return table ? table->Get(male ? 1 : 0, male ? index : index - kCostumesAGender) : nullptr;
    }
    return nullptr;
}

bool CakDevEditor::LoadNext()
{
    u32 next = mIndex + 1;
    KinDescription npc{};
    const KinDescription* entry = nullptr;
    u32 guid = 0;
    if (mMode == kNpc) {
        if (next > NpcCount())
            next = 1;
        if (ReadNpcRecord(next, &guid, &npc))
            entry = &npc;
    } else if (mMode == kGrandparent) {
        if (next >= kGrandparents)
            next = 0;
        Grandparents();
        entry = TableEntry(next);
    } else if (mMode == kCostume) {
        if (next >= kCostumes)
            next = 0;
        entry = TableEntry(next);
    }
    if (!entry)
        return false;
    mIndex = next;
    mCountdown = kCountdown;
    TakeNames(*entry);
    mGuid = guid;
    return true;
}

bool CakDevEditor::LoadCurrent()
{
    KinDescription npc{};
    const KinDescription* entry = nullptr;
    if (mMode == kNpc) {
        u32 guid = 0;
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
    if (mCountdown > 0.0f) {
        mCountdown -= frameTime;
        if (mCountdown <= 0.0f) {
            mCountdown = 0.0f;
            Play(LoadCurrent());
        }
    }
    EController* pad = EControllerManager::GetController(0);
    if (TakePress(pad, kLoadNextButton)) {
        if (!LoadNext())
            Play(false);
        return;
    }
    if (mCountdown > 0.0f || !TakePress(pad, kSaveButton))
        return;
    if (pad->IsDownAll(kSaveAllButton, kNoFocus)) {
        // Every entry of the mode; costumes have no such save.
        Play(mMode == kGrandparent && SaveAllGrandparents());
        return;
    }
    Play(Save());
}

// ---- Saving -----------------------------------------------------------------------------------------------

bool CakDevEditor::WriteText(const char* name, const char* text) const
{
    char path[ETextureWriter::kMaxPathLength];
    std::snprintf(path, sizeof path, "%s%s.txt", mTextDir, name);
    EString confined;
    if (!ETextureWriter::ConfinePath(path, &confined))
        return false;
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
    ERTexture* portrait = preview ? preview->RenderPortrait(s32(kPortraitSize), s32(kPortraitSize), 32, 0, 0) : nullptr;
    ETexture* texture = portrait ? portrait->GetPlatformTexture() : nullptr;
    bool written = false;
    if (texture && texture->BeginAccess(ETexture::kAccessRead)) {
        u32 rowBytes = 0, rows = 0;
        const u8* pixels = static_cast<const u8*>(texture->GetLevelPixels(0, &rowBytes, &rows));
        char path[ETextureWriter::kMaxPathLength];
        std::snprintf(path, sizeof path, "%s%s", mThumbnailDir, name);
        ETextureWriter writer;
        written = pixels && writer.Setup(path, pixels, rowBytes, nullptr, 0, texture) && writer.WriteTga() == 1 &&
                  writer.WriteTdf(&options) == 1 && (!withShader || writer.WriteSdf() == 1);
        texture->EndAccess();
    }
    if (portrait)
        portrait->Release();
    return written;
}

bool CakDevEditor::SaveGrandparent(u32 index, KinDescription& description, bool writeTable)
{
    GrandparentTable* table = Grandparents();
    if (!table || index >= kGrandparents)
        return false;
    description.bakedPages = 0;
    PutNames(description);
    const bool male = index < kGrandparentsAGender;
    const u32 entry = index % kGrandparentsAGender;
    const bool stored = table->SetDescription(male ? 1 : 0, entry, description);
    bool portrait = false;
    if (owner && owner->GetPreview()) {
        char name[kNameBytes];
        GrandparentTable::GetPortraitName(male ? 1 : 0, entry, name, sizeof name);
        WriteText(name, "");
        ETdfOptions options;
        options.filter = kMitchell;
        portrait = stored && WritePortrait(name, options, false);
    }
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
    return table->WriteFile() && stored;
}

bool CakDevEditor::Save()
{
    if (mMode == kGrandparent) {
        KinDescription* description = owner ? owner->GetDescription() : nullptr;
        return description && SaveGrandparent(mIndex, *description, true);
    }
    if (mMode == kCostume)
        return SaveCostume();
    return false;   // NPC records are not written back by this tool yet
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
        KinDescription description = *entry;
        if (owner)
            owner->Post(CakEventInitKin(description));
        mIndex = index;
        const bool male = index < kGrandparentsAGender;
        CopyText(mFirstName, male ? "grandpa" : "grandma");
        char number[kNameBytes];
        std::snprintf(number, sizeof number, "%i", int(index % kGrandparentsAGender));
        CopyText(mLastName, number);
        SaveGrandparent(index, description, false);
    }
    return table->WriteFile();
}

// ---- The page ---------------------------------------------------------------------------------------------

u32 CakDevEditor::PageLines(char (*lines)[kLineBytes]) const
{
    u32 n = 0;
    auto stateLine = [&]() {
        if (mCountdown > 0.0f)
            AddLine(lines, &n, "Loading in %1.2f seconds:", double(mCountdown));
        else
            AddLine(lines, &n, "Press %s to save:", kSaveName);
    };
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
    if (!font)
        return;
    char lines[3][kLineBytes];
    const u32 count = PageLines(lines);
    for (u32 i = 0; i < count; ++i)
        cakdebug::DrawLine(font, device, lines[i], kTextX, kTextY + kLineStep * f32(i));
}
