// The screen manager (see ui/framework/registries/uiscreenmanager.h).
#include "ui/framework/registries/uiscreenmanager.h"

#include <cstring>
#include <string>

#include "memory/e_heap.h"
#include "stubs/registry_ui_stub.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreentable.h"
#include "ui/framework/targets/uilists.h"

namespace {

constexpr const char* kUnloaded = "USM_screen_unloaded";
constexpr const char* kMaskNames[] = {"USM_maskAdd", "USM_maskSub"};

UIScreenManager*                   gManager = nullptr;
// Counts suspensions and outlives the manager. It is raised before use, so the first serial is 1
// and 0 can mean "no suspension".
u32                                gSerial = 0;
UIScreenManager::DescriptionLoader gLoader = nullptr;

// Any player other than 0 gives "1".
const char* DigitText(u32 player) { return player != 0 ? "1" : "0"; }

// The count says how many of the three texts are passed on. Without a host the command is dropped.
void CallCommand(u32 count, const char* a, const char* b, const char* c)
{
    if (JotViewer* host = JotViewer::Get())
        host->CallMovieFunction(JotCommandBuilder::kFunction, nullptr, nullptr, count, a, b, c);
}

// The plain loader: the description's strings run together, the screen's id with its digit in front.
void JoinDescription(UIScreenDescription description, u32 playerNumber, u32 player)
{
    // For {"<scrn>", "<scrnid>", "MOD", "</scrnid>", "</scrn>"} and player number 1 the text
    // becomes "<scrn><scrnid>1MOD</scrnid></scrn>".
    std::string text;
    bool        screenId = false;
    for (u32 i = 0; description[i]; ++i) {
        const char* piece = description[i];
        // The flag was set by the previous piece. The test for '<' keeps the digit away from a tag
        // that directly follows "<scrnid>".
        if (screenId && piece[0] != '<')
            text += DigitText(playerNumber);
        text += piece;
        screenId = std::strcmp(piece, "<scrnid>") == 0;
        if (std::strcmp(piece, "</scrn>") == 0)
            break;
    }
    CallCommand(3, "LoadWidget", text.c_str(), DigitText(player));
}

// The screen name source of the command builder's focus command.
bool ScreenName(s32 id, char* out, u32 capacity) { return UIScreenManager::GetScreenName(id, out, capacity) != 0; }

// The first entry above 68 ends the list, so a list without its closing 69 would be read past its
// end.
bool InList(const s32* list, s32 id)
{
    for (u32 i = 0; list[i] <= 68; ++i)
        if (list[i] == id)
            return true;
    return false;
}

void CopyName(char* out, u32 capacity, const char* digit, const char* name)
{
    if (!out || capacity == 0)
        return;
    std::string text = std::string(digit) + name;
    // Cuts a long name to leave room for the terminator: capacity 4 turns "0M2U" into "0M2".
    const size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

} // namespace

UIScreenManager::UIScreenManager() : UITarget("UIScreenManager")
{
    EHeap::ConsolidateAll();
    EHeap::AdvanceEpoch();
    RegisterSet(kUnloaded);
    for (const char* mask : kMaskNames)
        shaderRegistry->RegisterById(mask, kMaskShader, name, 0);
    RegisterUpdate(kUpdatePriority);
    gManager = this;
    JotCommandBuilder::SetScreenNameSource(&ScreenName);
}

UIScreenManager::~UIScreenManager()
{
    // Only the current manager clears the shared pointer and the name source; destroying an older
    // one leaves its successor's in place.
    if (gManager == this) {
        gManager = nullptr;
        JotCommandBuilder::SetScreenNameSource(nullptr);
    }
}

UIScreenManager* UIScreenManager::Get() { return gManager; }
void             UIScreenManager::SetDescriptionLoader(DescriptionLoader loader) { gLoader = loader; }
u32              UIScreenManager::GetSerial() { return gSerial; }

const UIScreenRecord* UIScreenManager::FindScreen(s32 id)
{
    for (const UIScreenRecord* record = kUIScreenTable; record->id != kEndId; ++record)
        if (record->id == id)
            return record;
    return nullptr;
}

// A name from a description carries the record's digit, a movie name does not: id 53 gives "1MOD",
// id 3 gives "CGE".
u32 UIScreenManager::GetScreenName(s32 id, char* out, u32 capacity)
{
    const UIScreenRecord* record = FindScreen(id);
    if (record && record->description) {
        for (u32 i = 0; record->description[i]; ++i) {
            const char* piece = record->description[i];
            if (std::strcmp(piece, "</scrn>") == 0)
                return 0;
            if (std::strcmp(piece, "<scrnid>") == 0) {
                const char* value = record->description[i + 1];
                if (!value)
                    return 0;
                CopyName(out, capacity, DigitText(u32(record->player)), value);
                return 1;
            }
        }
        return 0;
    }
    if (record && record->movie) {
        CopyName(out, capacity, "", record->movie);
        return 1;
    }
    CopyName(out, capacity, "", "BOGUS");
    return 0;
}

// Free slots have id 0, so FindSlot(0) returns the first free one. Callers looking for a screen
// rule out id 0 first.
s32 UIScreenManager::FindSlot(s32 id) const
{
    for (u32 i = 0; i < kSlots; ++i)
        if (mSlots[i].id == id)
            return s32(i);
    return -1;
}

u32 UIScreenManager::IsScreenOpen(s32 id) const { return id != 0 && FindSlot(id) >= 0 ? 1 : 0; }

u32 UIScreenManager::IsScreenRemoving(s32 id) const
{
    const s32 slot = id != 0 ? FindSlot(id) : -1;
    return slot >= 0 && mSlots[slot].state == kRemoving ? 1 : 0;
}

void UIScreenManager::Send(const char* verb, const char* screen, const char* value)
{
    CallCommand(value ? 3 : 2, verb, screen, value);
}

void UIScreenManager::Queue(s32 id, u32 player)
{
    // Entries are packed from the front, so the first id 0 is the end. A repeated request keeps
    // the first player, and a request that finds the queue full is dropped.
    for (Pending& entry : mQueue) {
        if (entry.id == id)
            return;
        if (entry.id == 0) {
            entry = {id, player};
            return;
        }
    }
}

void UIScreenManager::RemovePending(u32 index)
{
    // Shifting the later entries down keeps their order and leaves no gap, which the loops that
    // stop at the first id 0 rely on.
    for (u32 i = index; i + 1 < kQueue; ++i)
        mQueue[i] = mQueue[i + 1];
    mQueue[kQueue - 1] = {};
}

u32 UIScreenManager::LoadScreen(s32 id, u32 player)
{
    // A tracked screen in any state, even one being removed, sends the request to the queue.
    if (id != 0 && FindSlot(id) >= 0) {
        Queue(id, player);
        return 0;
    }
    const UIScreenRecord* record = FindScreen(id);
    if (!record)
        return 0;
    u32 serial = 0;
    // The suspension runs before the new screen gets its slot, so the screen cannot suspend
    // itself.
    switch (record->kind) {
    case kSuspendAll: serial = SuspendAll(); break;
    case kSuspendDialogs: serial = SuspendListed(kUIDialogScreens); break;
    case kSuspendAllButOverlays: serial = SuspendListed(UIOverlayExceptions()); break;
    default: break;
    }
    char screen[kNameBytes] = {};
    GetScreenName(id, screen, sizeof screen);
    // A description takes precedence over a movie, and an installed loader over the plain one.
    if (record->description)
        (gLoader ? gLoader : &JoinDescription)(record->description, u32(record->player), player);
    else if (record->movie)
        Send("LoadCustomScreen", record->movie, DigitText(player));
    Send("SetHandlesInput", screen, record->handlesInput ? "1" : "0");
    const s32 free = FindSlot(0);
    if (free >= 0)
        mSlots[free] = {id, kOpen, 0, serial};
    return 1;
}

u32 UIScreenManager::SuspendAll() { return SuspendListed(nullptr); }

// Every open screen, or those of the list.
u32 UIScreenManager::SuspendListed(const s32* list)
{
    const u32 serial = ++gSerial;
    bool      any = false;
    for (Slot& slot : mSlots) {
        // A screen already suspended keeps its earlier serial. If 3, 4 and 5 open in turn from an
        // empty start, 4 suspends 3 with serial 2 and 5 suspends 4 with serial 3; closing 5 then
        // restores only 4.
        if (slot.state != kOpen || (list && !InList(list, slot.id)))
            continue;
        slot.state = kSuspended;
        slot.suspendedBy = serial;
        char screen[kNameBytes] = {};
        GetScreenName(slot.id, screen, sizeof screen);
        Send("SuspendScreen", screen);
        any = true;
    }
    // When nothing was suspended the result is 0, which tells UnloadScreen there is nothing to
    // restore, although the serial has been used up.
    return any ? serial : 0;
}

void UIScreenManager::UnloadScreen(s32 id)
{
    const s32 index = id != 0 ? FindSlot(id) : -1;
    // The first call closes the tracked screen. A call while it is being removed, or while it has
    // no slot, cancels its queued request instead.
    if (index >= 0 && mSlots[index].state != kRemoving) {
        Slot& slot = mSlots[index];
        if (slot.ownSerial != 0) {
            for (Slot& other : mSlots) {
                if (other.id == 0 || other.suspendedBy != slot.ownSerial)
                    continue;
                // A screen already on its way out is not restored; only its link to this
                // suspension is cleared.
                if (other.state != kRemoving) {
                    char screen[kNameBytes] = {};
                    GetScreenName(other.id, screen, sizeof screen);
                    Send("RestoreScreen", screen);
                    other.state = kOpen;
                }
                other.suspendedBy = 0;
            }
            slot.ownSerial = 0;
        }
        char screen[kNameBytes] = {};
        GetScreenName(id, screen, sizeof screen);
        Send("RemoveScreen", screen);
        // The slot stays taken until the movie reports the unload, so a new request for this id
        // waits in the queue until then.
        slot.state = kRemoving;
        return;
    }
    for (u32 i = 0; i < kQueue && mQueue[i].id != 0; ++i) {
        if (mQueue[i].id == id) {
            RemovePending(i);
            return;
        }
    }
}

void UIScreenManager::SetVariable(const char* variable, const char* value)
{
    if (!variable || !value || std::strcmp(variable, kUnloaded) != 0)
        return;
    // The movie reports a name, not an id, so each record's name is built and compared. The digit
    // tells apart records that share a description: "0MOD" is 52 and "1MOD" is 53.
    for (const UIScreenRecord* record = kUIScreenTable; record->id != kEndId; ++record) {
        char screen[kNameBytes] = {};
        GetScreenName(record->id, screen, sizeof screen);
        if (std::strcmp(screen, value) != 0)
            continue;
        const s32 index = FindSlot(record->id);
        if (index >= 0)
            mSlots[index] = {};
        return;
    }
}

void UIScreenManager::Update()
{
    u32 i = 0;
    while (i < kQueue && mQueue[i].id != 0) {
        // Copied because RemovePending overwrites this position. The index then stays put, since
        // the next entry has moved into it.
        const Pending entry = mQueue[i];
        if (FindSlot(entry.id) < 0) {
            RemovePending(i);
            LoadScreen(entry.id, entry.player);
        } else {
            ++i;
        }
    }
}
