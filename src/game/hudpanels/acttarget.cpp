// The action queue panel (see acttarget.h).
#include "hudpanels/acttarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hudpanels/panelhost.h"
#include "hudpanels/panelsupport.h"
#include "interactors/interactormanager.h"
#include "material/e_rshader.h"
#include "simulator/action.h"
#include "simulator/objects/worldobject.h"
#include "simulator/people/person.h"
#include "text/e_log.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace {

using hudpanels::kNameBytes;
using hudpanels::kPlayers;

constexpr f32 kColumnBottom = 246.0f;
constexpr f32 kColumnStep = 41.0f;
constexpr s32 kDirectInteractor = 0;
// Flag tested in `CancelSelected`: an action that already carries it is not asked to cancel a
// second time.
constexpr u32 kCancelRequested = 0x100;
// Length of the prefix without its terminator, so `bare + kTweenPrefix` points at the slot number:
// "ACT_item_tween12" leaves "12".
constexpr size_t kTweenPrefix = 14;   // "ACT_item_tween"

// Full names with the player digit, kept in static storage because the registrations made with
// them last longer than any one call.
struct ActNames {
    char target[kNameBytes];
    char exists[kNameBytes];
    char show[kNameBytes];
    char hide[kNameBytes];
    char tweens[ACTTarget::kSlots][kNameBytes];
    char frames[ACTTarget::kSlots][kNameBytes];
    char shaders[ACTTarget::kSlots][kNameBytes];
};

// Builds both players' names on the first call and returns one row. It takes the player as an
// argument because the constructor needs the target name for its base class, before `mPlayer` is
// set.
const ActNames& ActNamesOf(s32 player)
{
    static ActNames names[kPlayers];
    static bool made = false;
    if (!made) {
        for (s32 p = 0; p < kPlayers; ++p) {
            ActNames& n = names[p];
            hudpanels::FormatPlayerName(n.target, p, "ACTTarget", 0);
            hudpanels::FormatPlayerName(n.exists, p, "ACT_exists", 0);
            hudpanels::FormatPlayerName(n.show, p, "ACT_show_callback", 0);
            hudpanels::FormatPlayerName(n.hide, p, "ACT_hide_callback", 0);
            for (s32 i = 0; i < ACTTarget::kSlots; ++i) {
                hudpanels::FormatPlayerName(n.tweens[i], p, "ACT_item_tween%d", i);
                hudpanels::FormatPlayerName(n.frames[i], p, "ACT_frame%d", i);
                hudpanels::FormatPlayerName(n.shaders[i], p, "ACT_shdr%d", i);
            }
        }
        made = true;
    }
    // Nonzero maps to 1, the same rule by which the constructor sets `mPlayer`, so names and panel
    // agree on the player.
    return names[player != 0 ? 1 : 0];
}

// A slot's element name without the player digit (the command builder adds it).
struct SlotName {
    char text[kNameBytes];
    SlotName(const char* pattern, s32 slot) { std::snprintf(text, sizeof text, pattern, int(slot)); }
};

WorldObject* ActorOf(const Action* action) { return action ? action->actor : nullptr; }

// The selection is known by its implementation object while queue entries carry the `WorldObject`,
// so the comparison goes through `GetImpl`. A missing object or an empty selection matches
// nothing.
bool IsSelection(WorldObject* object, s32 player)
{
    WorldObjectImpl* selection = hudpanels::Selection(player);
    return object && selection && object->GetImpl() == selection;
}

} // namespace

// ---- Pending entries ----

ACTTarget::PendingQueueEntry::PendingQueueEntry(WorldObject* stackObject, Action* action, const RefWString& name,
                                                u32 iconId, ERShader* icon, u32 insertBefore)
    : stackObject(stackObject), action(action), actionId(action ? action->uniqueId : 0), name(name), iconId(iconId),
      icon(icon), insertBefore(insertBefore)
{
    // Taken here and given back in the destructor; the deleted copy operations keep that pair
    // balanced.
    if (icon)
        icon->AddRef();
}

ACTTarget::PendingQueueEntry::~PendingQueueEntry()
{
    // `Update` destroys the entry after `FillSlot` has registered the icon, so this reference
    // covers the whole wait and the hand-over.
    if (icon)
        icon->Release();
}

// ---- Construction ----

ACTTarget::ACTTarget(s32 player) : UITarget(ActNamesOf(player).target), mPlayer(player != 0 ? 1 : 0)
{
    const ActNames& names = ActNamesOf(mPlayer);
    // A slot's number is fixed for the panel's life and picks its movie elements and shader name.
    // The display order lives in the links and `layoutIndex` instead.
    for (s32 i = 0; i < kSlots; ++i)
        mSlots[i].number = i;
    RegisterUpdate(kUpdatePriority);
    RegisterGet(names.exists);
    RegisterSet(names.show);
    RegisterSet(names.hide);
    for (const char* name : names.tweens)
        RegisterSet(name);
    // Frames are registered under this target's name as their group, which lets the destructor
    // drop them together with the icons that `FillSlot` adds.
    if (shaderRegistry)
        for (const char* name : names.frames)
            shaderRegistry->RegisterById(name, kFrameTexture, GetName(), 0);
    // Place 0 is the bottom at y 246, place 1 is at 205, and place 6 is at 246 - 6 * 41 = 0, the
    // top of the visible column.
    for (s32 n = 0; n < 7; ++n)
        mPositions[n] = Position{0.0f, kColumnBottom - kColumnStep * f32(n)};
    // The eighth and ninth places lie above the column's mask: entries there wait out of view, their slots
    // still reserved, until earlier ones leave.
    mPositions[7] = Position{0.0f, -kColumnStep};
    // The two hidden places continue the same step above place 6, at y -41 and -82.
    mPositions[8] = Position{0.0f, -2.0f * kColumnStep};
    // Decided once, at construction; `Update` uses it for both the shown and the hidden x of the
    // panel.
    mXOffset = hudpanels::TwoPlayerGame() && mPlayer == 0 ? kTwoPlayerOffset : 0;
    // The screen is loaded after the handlers are registered, so that the movie's question for
    // "ACT_exists" finds this target.
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreens[mPlayer], 0);
}

ACTTarget::~ACTTarget()
{
    // Drops the waiting adds, and with them their icon references, before the screen and the
    // shader group go.
    mPending.clear();
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreens[mPlayer]);
    if (shaderRegistry)
        shaderRegistry->UnregisterGroup(GetName());
    UnregisterAll();
}

// ---- The movie's names ----

char* ACTTarget::GetVariable(const char* name)
{
    // Other names get an empty string rather than null.
    if (std::strcmp(hudpanels::StripDigit(name), "ACT_exists") != 0)
        return hudpanels::Answer("");
    // Opens the gate in `Update`: before this question arrives no panel command is sent and adds
    // stay in `mPending`.
    mLoaded = 1;
    return hudpanels::Answer("loaded");
}

void ACTTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    // The movie reports finished tweens by setting these names; the name alone matters, the value
    // is ignored.
    const char* bare = hudpanels::StripDigit(name);
    if (std::strcmp(bare, "ACT_show_callback") == 0) {
        // `mShown` was already set when the show tween began, so its end just allows the next
        // panel tween.
        mPanelTween = 0;
    } else if (std::strcmp(bare, "ACT_hide_callback") == 0) {
        // The panel counts as shown until its hide tween has ended; clearing `mShown` here is what
        // lets `Update` start a new show.
        mPanelTween = 0;
        mCommands.ReflowVisible("ACT", 0, u32(mPlayer));
        mShown = 0;
    } else if (std::strncmp(bare, "ACT_item_tween", kTweenPrefix) == 0) {
        int n = -1;
        // A missing number or one outside 0 to 17 is dropped, which keeps the index inside
        // `mSlots`.
        if (std::sscanf(bare + kTweenPrefix, "%d", &n) != 1 || n < 0 || n >= kSlots)
            return;
        Slot& slot = mSlots[n];
        slot.tweenRunning = 0;
        // A finished fade gives the slot back to `FindFreeSlot`. A finished entry or move leaves
        // it in use and just lets `ApplySlotMovements` tween it again.
        if (slot.leaving)
            slot.inUse = slot.leaving = 0;
    }
}

char16_t* ACTTarget::GetLocalizable(const char*) { return hudpanels::AnswerWide(u""); }

// ---- Per frame ----

void ACTTarget::Update()
{
    if (!mLoaded)
        return;
    const u32 p = u32(mPlayer);
    InteractorManager* interactors = InteractorManager::Instance();
    if (interactors && interactors->IsInitialized()) {
        // Hides for either reason: the direct interactor is active, or the selected person is
        // engaged.
        const bool hide = interactors->GetActiveKind(mPlayer) == kDirectInteractor ||
                          hudpanels::IsEngaged(hudpanels::Selection(mPlayer));
        if (mShown && hide)
            mWantedVisible = 0;
        else if (!mShown && !hide)
            mWantedVisible = 1;
    } else {
        mWantedVisible = 0;
    }
    // Tested last so that it overrides the choice above: without a host or an active HUD the panel
    // is not wanted.
    if (mWantedVisible && !(gHUDPanelHost && gHUDPanelHost->IsHudActive(mPlayer)))
        mWantedVisible = 0;

    // One panel tween runs at a time. If the wish changes meanwhile, it is acted on in the first
    // frame after the callback has cleared `mPanelTween`.
    if (!mPanelTween) {
        if (!mWantedVisible && mShown) {
            mCommands.BeginTween("ACT", kTweenTime, 0, "ACT_hide_callback", p);
            // For player 0 in a two-player game the panel slides from -320 to -320 + 22 = -298
            // while it fades.
            mCommands.SetX(mXOffset + kHideOffset);
            mCommands.SetAlpha(0);
            mCommands.EndTween();
            mPanelTween = 1;
        } else if (mWantedVisible && !mShown) {
            // The hide callback switched the element off, so it must be made visible before the
            // tween can fade it in.
            mCommands.ReflowVisible("ACT", 1, p);
            mCommands.BeginTween("ACT", kTweenTime, 0, "ACT_show_callback", p);
            mCommands.SetX(mXOffset);
            mCommands.SetAlpha(255);
            mCommands.EndTween();
            mPanelTween = 1;
            // Set at the start of the show, unlike the hide, which clears it at its end.
            mShown = 1;
        }
    }

    // Oldest add first. This runs whether or not the panel is visible, so a hidden panel keeps its
    // column current. With all 18 slots taken, the remaining adds wait for a later frame.
    while (!mPending.empty()) {
        Slot* slot = FindFreeSlot();
        if (!slot)
            break;
        std::unique_ptr<PendingQueueEntry> entry = std::move(mPending.front());
        mPending.pop_front();
        // The selection may have changed during the wait. A dropped entry leaves the slot free,
        // and the next round finds the same one again.
        if (IsSelection(entry->stackObject, mPlayer))
            FillSlot(*slot, *entry);
    }
}

// ---- Entries ----

ACTTarget::Slot* ACTTarget::FindFreeSlot()
{
    // Takes the lowest-numbered free slot, which says nothing about the place in the column. A
    // removed entry still counts as in use while it fades.
    for (Slot& slot : mSlots)
        if (!slot.inUse)
            return &slot;
    return nullptr;
}

void ACTTarget::AddItem(s32 player, const Action* action, const RefWString& name, u32 iconId, ERShader* icon,
                        u32 insertBefore)
{
    // Id 0 is refused because it stands for "no action" in a pending entry and for "append" in
    // `insertBefore`.
    if (!action || action->uniqueId == 0 || player != mPlayer || !IsSelection(ActorOf(action), mPlayer))
        return;
    // An action may be waiting or displayed once. A removed entry is no longer linked, so its
    // action can be added again, in another slot, while the old icon still fades.
    for (const std::unique_ptr<PendingQueueEntry>& entry : mPending)
        if (entry->actionId == action->uniqueId && entry->stackObject == action->actor)
            return;
    for (const Slot* slot = mHead; slot; slot = slot->next)
        if (slot->actionId == action->uniqueId)
            return;
    mPending.push_back(std::make_unique<PendingQueueEntry>(action->actor, const_cast<Action*>(action), name, iconId,
                                                           icon, insertBefore));
    std::string text;
    // The log gets plain ASCII: each UTF-16 unit from 0x80 up becomes '?', so a character stored
    // as a surrogate pair gives two.
    for (const char16_t* c = name.CStr(); c && *c; ++c)
        text += *c < 0x80 ? char(*c) : '?';
    ELog("HUD: player %d queue took \"%s\" (action %u)\n", mPlayer, text.c_str(), unsigned(action->uniqueId));
}

// Turns a waiting add into a displayed entry: registers its icon, links it into the order,
// computes the places, then starts the entry tween. The caller passes a slot that is not in use.
void ACTTarget::FillSlot(Slot& slot, const PendingQueueEntry& entry)
{
    const ActNames& names = ActNamesOf(mPlayer);
    const u32 p = u32(mPlayer);
    slot.action = entry.action;
    // The id is what later searches match on; the action pointer is looked up again through
    // `FindQueuedAction` before it is used.
    slot.actionId = entry.actionId;
    slot.stackObject = entry.stackObject;
    // The shader name belongs to the slot, so a reused slot registers its new icon under the same
    // name. A given resource wins over the icon id.
    if (shaderRegistry) {
        if (entry.icon)
            shaderRegistry->RegisterResource(names.shaders[slot.number], entry.icon, GetName(), 0);
        else
            shaderRegistry->RegisterById(names.shaders[slot.number], entry.iconId, GetName(), 0);
    }
    // Stays null when the id is 0 or is not among the displayed entries, and the entry then goes
    // to the tail.
    Slot* before = nullptr;
    if (entry.insertBefore != 0)
        for (Slot* s = mHead; s; s = s->next)
            if (s->actionId == entry.insertBefore) {
                before = s;
                break;
            }
    slot.next = slot.previous = nullptr;
    if (!mHead) {
        mHead = mTail = &slot;
    } else if (before) {
        // With A and B linked and X to go before B: X points to B and A, A's next becomes X, B's
        // previous becomes X. If B was the head, X becomes the head.
        slot.next = before;
        slot.previous = before->previous;
        if (before->previous)
            before->previous->next = &slot;
        else
            mHead = &slot;
        before->previous = &slot;
    } else {
        slot.previous = mTail;
        mTail->next = &slot;
        mTail = &slot;
    }
    slot.inUse = 1;
    slot.leaving = 0;
    // `LayoutSlots` skips a slot whose place is unchanged. Resetting the index makes it write
    // fresh targets even if a reused slot lands on its former place.
    slot.layoutIndex = -1;
    // Must run before the commands below, which read this slot's targets. Entries pushed along by
    // an insertion get new targets too, and `ApplySlotMovements` tweens those later.
    LayoutSlots();

    const SlotName item("ACT_item%d", slot.number);
    const SlotName frame("ACT_frame%d", slot.number);
    mCommands.BeginReflow();
    mCommands.AddId(item.text, p);
    // Starts 128 to the right and fully transparent, so the tween below slides the icon in while
    // it fades up.
    mCommands.SetX(slot.targetX + kEnterOffset);
    mCommands.SetY(slot.targetY);
    mCommands.SetAlpha(0);
    mCommands.SetVisible(true);
    mCommands.AddId(frame.text, p);
    // The slot's last use may have left the frame red, as a cancelled entry keeps that colour
    // while it leaves.
    mCommands.SetColor(kWhite);
    mCommands.EndReflow();
    const SlotName callback("ACT_item_tween%d", slot.number);
    mCommands.BeginTween(item.text, kTweenTime, 0, callback.text, p);
    mCommands.SetX(slot.targetX);
    mCommands.SetY(slot.targetY);
    mCommands.SetAlpha(255);
    mCommands.EndTween();
    // Marks the target as already sent; otherwise `ApplySlotMovements` would see a difference and
    // tween the entry a second time.
    slot.shownX = slot.targetX;
    slot.shownY = slot.targetY;
    slot.tweenRunning = 1;
}

// Numbers the linked entries from the head and sets their targets. It sends nothing to the movie:
// the difference between target and shown position is the signal to `ApplySlotMovements`.
void ACTTarget::LayoutSlots()
{
    s32 place = 0;
    for (Slot* slot = mHead; slot; slot = slot->next) {
        if (slot->leaving)
            continue;
        if (slot->layoutIndex != place) {
            slot->layoutIndex = place;
            // Places past the last share it: the thirteenth entry has place 12 and uses index 8,
            // at y -82.
            const Position& position = mPositions[place < kPositions ? place : kPositions - 1];
            slot->targetX = s32(position.x);
            slot->targetY = s32(position.y);
        }
        ++place;
    }
}

void ACTTarget::ApplySlotMovements()
{
    const u32 p = u32(mPlayer);
    for (Slot& slot : mSlots) {
        // A slot in mid-tween is passed over, but its target still differs from its shown
        // position, so a later call picks the change up.
        if (slot.tweenRunning || (slot.targetX == slot.shownX && slot.targetY == slot.shownY))
            continue;
        // Holds the position last sent to the movie, not the one the icon has reached.
        slot.shownX = slot.targetX;
        slot.shownY = slot.targetY;
        const SlotName item("ACT_item%d", slot.number);
        const SlotName callback("ACT_item_tween%d", slot.number);
        // The places in the column all have x 0, so a nonzero target x marks an entry on its way
        // out.
        if (slot.targetX != 0 || slot.leaving) {
            mCommands.BeginTween(item.text, kFadeTime, 0, callback.text, p);
            mCommands.SetAlpha(0);
            slot.leaving = 1;
        } else {
            mCommands.BeginTween(item.text, kTweenTime, 0, callback.text, p);
            mCommands.SetAlpha(255);
        }
        mCommands.SetX(slot.targetX);
        mCommands.SetY(slot.targetY);
        mCommands.EndTween();
        slot.tweenRunning = 1;
        // A slot removed during its entry tween is released by that tween's callback; it is
        // claimed again here for the fade.
        slot.inUse = 1;
        if (&slot != mCurrent)
            continue;
        if (slot.leaving) {
            if (slot.next) {
                mPrevious = mCurrent;
                mCurrent = slot.next;
                UpdateSelector();
            } else {
                LeaveCancelMode();
            }
        } else {
            // The selector travels with its entry, offset by 32 and -14: for an entry at y 246 it
            // goes to (32, 232). No state here waits for this tween to end.
            mCommands.BeginTween("ACT_SelectorIcon", kTweenTime, 0, "NO_CALLBACK", p);
            mCommands.SetX(slot.targetX + 32);
            mCommands.SetY(slot.targetY - 14);
            mCommands.EndTween();
        }
    }
}

// Closes the gap around the slot and moves the head or tail if it was at an end. The slot's own
// links are left as they are for the caller to clear.
void ACTTarget::Unlink(Slot& slot)
{
    if (slot.previous)
        slot.previous->next = slot.next;
    else if (mHead == &slot)
        mHead = slot.next;
    if (slot.next)
        slot.next->previous = slot.previous;
    else if (mTail == &slot)
        mTail = slot.previous;
}

void ACTTarget::RemoveItem(s32 player, const Action* action)
{
    (void)player;
    if (!action)
        return;
    // An entry still waiting has no slot, so erasing it is enough; its destructor releases the
    // icon.
    for (auto it = mPending.begin(); it != mPending.end(); ++it)
        if ((*it)->actionId == action->uniqueId && (*it)->stackObject == action->actor) {
            mPending.erase(it);
            ELog("HUD: player %d queue let go of action %u\n", mPlayer, unsigned(action->uniqueId));
            return;
        }
    Slot* found = nullptr;
    for (Slot* slot = mHead; slot; slot = slot->next)
        if (slot->actionId == action->uniqueId && slot->stackObject == action->actor) {
            found = slot;
            break;
        }
    if (!found)
        return;
    ELog("HUD: player %d queue let go of action %u\n", mPlayer, unsigned(action->uniqueId));
    Slot* next = found->next;
    Unlink(*found);
    // The selector must not stay on an unlinked slot. It moves to the following entry, or cancel
    // mode ends if there is none.
    if (found == mCurrent) {
        if (next) {
            mCurrent = next;
            // With no previous entry `UpdateSelector` leaves the removed entry's frame colour
            // alone.
            mPrevious = nullptr;
            UpdateSelector();
        } else {
            LeaveCancelMode();
        }
    }
    // The slot stays reserved while its fade runs; its links are no longer part of the order.
    found->next = found->previous = nullptr;
    found->leaving = 1;
    const Position& position = mPositions[found->layoutIndex >= 0 && found->layoutIndex < kPositions
                                              ? found->layoutIndex : kPositions - 1];
    // Targets become x 0 + 128 = 128 while y stays, so the next `ApplySlotMovements` sees a change
    // and starts the fade.
    found->targetX = s32(position.x) + kEnterOffset;
    // The entries behind the removed one each drop by one place.
    LayoutSlots();
}

void ACTTarget::RemoveAll(s32 player)
{
    // Walks the array, not the links, because `RemoveItem` clears the links of the slot it takes
    // out.
    for (Slot& slot : mSlots) {
        if (!slot.inUse)
            continue;
        // Looked up by id so that `RemoveItem` is not handed a pointer stored earlier.
        slot.action = FindQueuedAction(slot.actionId);
        if (slot.action)
            RemoveItem(player, slot.action);
    }
    if (mCurrent)
        LeaveCancelMode();
}

// Searches the queue of the player's current selection; null if there is no such person or the id
// is not queued there.
Action* ACTTarget::FindQueuedAction(u32 actionId) const
{
    Person* person = hudpanels::PersonOf(hudpanels::Selection(mPlayer));
    if (!person)
        return nullptr;
    const s32 count = person->CountActions(true);
    for (s32 i = 0; i < count; ++i)
        if (Action* action = person->GetQueuedAction(i, true); action && action->uniqueId == actionId)
            return action;
    return nullptr;
}

// ---- Cancel mode ----

s32 ACTTarget::SetCancelMode(s32 on)
{
    // The selector needs a displayed entry to sit on; adds that still wait do not count.
    if ((on && !mHead) || !mWantedVisible)
        return 0;
    mCancelMode = on;
    if (on) {
        mCommands.ReflowVisible("ACT_SelectorIcon", 1, u32(mPlayer));
        // Starts at the head, the lowest icon of the column.
        mCurrent = mHead;
        mPrevious = nullptr;
        UpdateSelector();
    } else {
        LeaveCancelMode();
    }
    return on;
}

void ACTTarget::LeaveCancelMode()
{
    // Passing the selected entry on as the previous one makes `UpdateSelector` turn its frame
    // white without selecting another.
    mPrevious = mCurrent;
    mCurrent = nullptr;
    mCancelMode = 0;
    UpdateSelector();
    mCommands.ReflowVisible("ACT_SelectorIcon", 0, u32(mPlayer));
    if (gHUDPanelHost)
        gHUDPanelHost->EndQueueSelection(mPlayer);
}

// Brings the movie in line with `mCurrent` and `mPrevious` in one reflow; callers set both first.
void ACTTarget::UpdateSelector()
{
    if (!mCurrent && !mPrevious)
        return;
    const u32 p = u32(mPlayer);
    mCommands.BeginReflow();
    if (mCurrent) {
        mCommands.AddId("ACT_SelectorIcon", p);
        mCommands.SetVisible(true);
        // Uses the entry's target, so the selector is already right for an icon that is still
        // sliding.
        mCommands.SetX(mCurrent->targetX + 32);
        mCommands.SetY(mCurrent->targetY - 14);
        const SlotName frame("ACT_frame%d", mCurrent->number);
        mCommands.AddId(frame.text, p);
        mCommands.SetColor(kSelected);
    }
    // White is sent after red, so the two pointers must differ or the selected frame would be
    // given white last.
    if (mPrevious) {
        const SlotName frame("ACT_frame%d", mPrevious->number);
        mCommands.AddId(frame.text, p);
        mCommands.SetColor(kWhite);
    }
    mCommands.EndReflow();
}

void ACTTarget::SelectNext()
{
    if (!mCurrent || !mCurrent->next || mCurrent->next->number > kSelectableSlots)
        return;
    mPrevious = mCurrent;
    mCurrent = mCurrent->next;
    UpdateSelector();
}

void ACTTarget::SelectPrevious()
{
    // At the head the selector stays put; it does not wrap round.
    if (!mCurrent || !mCurrent->previous)
        return;
    mPrevious = mCurrent;
    mCurrent = mCurrent->previous;
    UpdateSelector();
}

void ACTTarget::CancelSelected()
{
    if (!mCurrent || mCurrent->leaving)
        return;
    Slot* cancelled = mCurrent;
    // The action may have left the queue since the slot was filled. If it is not found, nothing is
    // cancelled.
    cancelled->action = FindQueuedAction(cancelled->actionId);
    Action* action = cancelled->action;
    if (!action)
        return;
    if (action->flags & kCancelRequested) {
        hudpanels::PlaySound(kSoundAlreadyCancelled);
        return;
    }
    // The selector moves on first: the person takes a waiting action (and with it its icon) off at once, and
    // that removal must not find the selector on it. Its frame stays red until it has left.
    Slot* target = nullptr;
    if (mCancelMode) {
        // Prefers the following entry and falls back to the one before; a lone entry gives null,
        // which ends cancel mode below.
        target = cancelled->next && cancelled->next->number <= kSelectableSlots ? cancelled->next : cancelled->previous;
        if (target) {
            mCurrent = target;
            mPrevious = nullptr;
        }
    }
    // `action` is not read after this call, since cancelling can remove it at once.
    if (Person* person = hudpanels::PersonOf(action->actor ? action->actor->GetImpl() : nullptr))
        person->CancelAction(cancelled->actionId);
    hudpanels::PlaySound(kSoundCancel);
    // Tested again because the removal can come back through `RemoveItem` within the call above.
    // If the cancelled entry was the only one, that path has already left cancel mode.
    if (!mCancelMode)
        return;
    if (target)
        UpdateSelector();
    else
        LeaveCancelMode();
    mPrevious = nullptr;
}

void ACTTarget::FlashLastEntry()
{
    // An empty queue gives neither the colour nor the sound.
    if (!mTail)
        return;
    const SlotName frame("ACT_frame%d", mTail->number);
    mCommands.BeginReflow();
    mCommands.AddId(frame.text, u32(mPlayer));
    mCommands.SetColor(kSelected);
    mCommands.EndReflow();
    hudpanels::PlaySound(kSoundFlash);
}
