// The developer description editor: a tool inside the create-a-character editor for authoring the stored
// descriptions the game ships, the neighbourhood's non-player characters (NPCs), the grandparents and the
// costumes.
//
// The editor screen makes one when a developer option asks for it ("enable_npc_editing",
// "enable_grandparent_editing", "enable_costumes_editing", the first that is on: `ModeForOptions`), registers
// it with the dispatcher and sets its mode (1 NPC, 2 grandparent, 3 costume). Each frame (`Update`, port 0):
// R loads the next entry (wrapping round) and starts a 3-second countdown, at whose end the entry goes to the
// editor (`LoadCurrent`: `CakEventInitKin` with a copy of its description, then a 32 x 32 portrait on the
// preview) with the success or failure sound; Z saves the shown entry (`Save`), with L held every entry of
// the mode. Z does nothing while the countdown runs. A text page (`Draw`, `PageLines`) tells the state.
//
// Saving a grandparent stores the edited description (its baked pages cleared, the editor's names in it) in
// the grandparent table, writes an empty text file and the 64 x 64 portrait ("Mitchell" filter) under the
// entry's portrait name and then the table's file; saving a costume stores it in the costume table and writes
// that file. Saving an NPC writes its record back as the neighbourhood file's 'User' chunk of its index,
// reloads the neighbourhood, writes the whole neighbourhood as the disc holds it to "new-default.ngh" (its
// size checked), replaces the live neighbourhood file with that copy when the live file lies in the export
// folder (copied in 1024-byte blocks to "<live>.tmp", checked whole, then renamed over the live file, so a
// failure never leaves it half written), and writes the NPC's text file ("npcdesc_<guid>_<first>_<last>",
// its GUID line), its 64 x 64 and 32 x 32 thumbnails and its four baked pages. Files go through the engine's file system,
// all under the texture writer's export folder, their names cut to letters, digits, '_' and '-' (names come
// from the characters' names): text files "<dir><name>.txt", images through the texture writer.
//
// What the tool takes from the game above it comes through `Services`: the screen's grandparent table, the
// registry's costume table and the UI sound player. The NPC records are those of the neighbourhood file
// (`gNghResFile`), read and written through the object database's 'User' record. Application thread only.
#pragma once

#include "base/e_types.h"
#include "cak/cakevents.h"
#include "description/kindescription.h"

class CostumeTable;
class ERenderDevice;
class ETexture;
class GrandparentTable;
struct ETdfOptions;

// What the developer editor takes from the game above it (see CakDevEditor::SetServices).
struct CakDevServices {
    GrandparentTable* (*grandparents)() = nullptr;   // the screen's table
    CostumeTable*     (*costumes)() = nullptr;       // the registry's
    void              (*playSound)(u32 soundId) = nullptr;
};

class CakDevEditor : public CakListener {
public:
    enum Mode : s32 { kOff = 0, kNpc = 1, kGrandparent = 2, kCostume = 3 };
    static constexpr u32 kGrandparents = 52;           // 0..25 grandfathers, 26..51 grandmothers
    static constexpr u32 kGrandparentsAGender = 26;
    static constexpr u32 kCostumes = 162;              // 0..80 male, 81..161 female
    static constexpr u32 kCostumesAGender = 81;
    static constexpr f32 kCountdown = 3.0f;            // seconds before a loaded entry is shown
    static constexpr u32 kSoundSuccess = 0xB2AD3ECD;
    static constexpr u32 kSoundFailure = 0xC8CEDA2F;
    static constexpr u32 kNameBytes = 32;
    static constexpr u32 kLineBytes = 64;              // a page line: 63 characters and the terminator
    static constexpr u32 kPortraitSize = 64;
    static constexpr u32 kShownPortraitSize = 32;
    // The buttons of port 0: load next, save, and held with save, save all.
    static constexpr u32 kLoadNextButton = 0x8;        // R
    static constexpr u32 kSaveButton = 0x2;            // Z
    static constexpr u32 kSaveAllButton = 0x4;         // L

    using Services = CakDevServices;
    static void            SetServices(const Services& services) { sServices = services; }
    static const Services& GetServices() { return sServices; }

    // The mode the developer options ask for: the first of NPC, grandparent and costume editing that is on.
    static s32 ModeForOptions(u32 npcEditing, u32 grandparentEditing, u32 costumeEditing);

    CakDevEditor() = default;
    ~CakDevEditor() override = default;

    void SetMode(s32 mode);
    void Update(f32 frameTime);
    void Draw(ERenderDevice* device);
    bool LoadCurrent();
    bool Save();
    bool SaveAllNpcs();
    bool SaveAllGrandparents();
    // The four baked pages of an NPC's description, composed at high detail and written under
    // "<page dir><page name>" with the base "%08x_npc" of the GUID; true when all four were written.
    bool ExportNpcPages(const KinDescription& description);
    // The page's lines as `Draw` shows them; the count (at most 3).
    u32  PageLines(char (*lines)[kLineBytes]) const;

    // The NPC record of an index (from 1), the neighbourhood file's 'User' chunk of that id: its GUID and its
    // description, repaired; false when there is none or it does not read.
    static bool ReadNpcRecord(u32 index, u32* guid, KinDescription* out);
    // Writes the record as the 'User' chunk of the index into the neighbourhood file.
    static bool WriteNpcRecord(u32 index, u32 guid, const KinDescription& description);
    static u32  NpcCount();   // the neighbourhood file's 'User' chunks

    s32         GetMode() const { return mMode; }
    u32         GetIndex() const { return mIndex; }
    u32         GetGuid() const { return mGuid; }
    f32         GetCountdown() const { return mCountdown; }
    const char* GetFirstName() const { return mFirstName; }
    const char* GetLastName() const { return mLastName; }
    void        SetDirectories(const char* text, const char* thumbnails, const char* pages);

private:
    bool LoadNext();                                   // false: no such entry (nothing changes)
    const KinDescription* TableEntry(u32 index) const; // the grandparent or costume at an index
    bool SaveGrandparent(u32 index, KinDescription& description, bool writeTable);
    bool SaveCostume();
    bool SaveNpc();
    // "new-default.ngh", the whole neighbourhood in the disc's order, checked whole; then, when the live
    // neighbourhood file lies in the export folder, its safe replacement by that copy.
    bool WriteNeighborhoodFiles() const;
    // The pages (when asked), the text file and both thumbnails; true when all of them were written.
    bool WriteNpcFiles(const KinDescription& description, bool withPages);
    bool WriteText(const char* name, const char* text) const;
    bool WritePortrait(const char* name, const ETdfOptions& options, bool withShader) const;
    void Play(bool success) const;
    void TakeNames(const KinDescription& description);
    void PutNames(KinDescription& description) const;
    GrandparentTable* Grandparents();

    s32               mMode = kOff;
    u32               mGuid = 0;
    u32               mIndex = 0;
    f32               mCountdown = 0.0f;
    char              mFirstName[kNameBytes] = {};
    char              mLastName[kNameBytes] = {};
    GrandparentTable* mGrandparents = nullptr;
    char              mTextDir[kNameBytes] = {};
    char              mThumbnailDir[kNameBytes] = {};
    char              mPageDir[kNameBytes] = {};

    static inline Services sServices{};
};
