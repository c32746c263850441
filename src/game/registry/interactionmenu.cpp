// A player's interaction menu (see registry/interactionmenu.h).
#include "registry/interactionmenu.h"

#include <map>
#include <string>
#include <vector>

#include "camera/lotcamera.h"
#include "characters/kininstance.h"
#include "interactors/socialmodetool.h"
#include "material/e_rshader.h"
#include "registry/actioncolour.h"
#include "registry/gameregistry.h"
#include "registry/objecttext.h"
#include "simulator/actionlist.h"
#include "simulator/navigation/routeplanner.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"
#include "ui/base/hudlink.h"
#include "ui/base/uiframework.h"
#include "interactors/interactormanager.h"

namespace {

// An action's flags carry its class in bits 12 to 14 and the flag passed on to the menu item in
// bit 11. Flags of 0x3800 give class 3 with the menu flag set.
constexpr u32 kClassShift = 12;
constexpr u32 kClassMask = 7;
constexpr u32 kMenuFlagBit = 11;
constexpr s16 kTileCentre = 8;

u32 ActionClass(const Action& action) { return (action.flags >> kClassShift) & kClassMask; }

WorldObjectImpl* ImplOf(WorldObject* object) { return object ? object->GetImpl() : nullptr; }

// The name's group: the text before the first '/' after the first unit; the whole name without one.
u32 GroupSplit(const RefWString& name) { return name.Length() > 1 ? name.Find(u'/', 1) : RefWString::npos; }

// Whether the objects are still live in the object module (both seen along its chain).
bool BothLive(const WorldObjectImpl* a, const WorldObjectImpl* b)
{
    // Only addresses are compared with the chain and neither argument is dereferenced, so a
    // pointer to an object already deleted may be passed. Null for either one, or no object
    // module, counts as not live.
    if (!a || !b || !gObjectModule)
        return false;
    bool seenA = false;
    bool seenB = false;
    for (WorldObjectImpl* o = gObjectModule->GetFirstObject(); o && !(seenA && seenB); o = o->GetNextObject()) {
        seenA = seenA || o == a;
        seenB = seenB || o == b;
    }
    return seenA && seenB;
}

// Takes the pointer by reference and clears it, so a second release of the same variable does
// nothing. Null is accepted, which lets callers release whether or not an icon was handed out.
void ReleaseIcon(ERShader*& icon)
{
    if (icon)
        icon->Release();
    icon = nullptr;
}

// A tile is 16 fine units wide: clearing the low four bits gives its edge and adding 8 its middle.
// 37 becomes 32, then 40; a value already at 40 stays there.
s16 SnapToTileCentre(s16 fine) { return s16((fine & ~0xF) | kTileCentre); }

} // namespace

InteractionMenu::InteractionMenu(u32 player) : mPlayer(player) {}

InteractionMenu::~InteractionMenu() = default;

// Asked of the registry on each call and not kept, so the menu follows a change of the player's
// selection. Null means that there is no registry yet or that nobody is selected.
WorldObjectImpl* InteractionMenu::Selection() const
{
    return gGameRegistry ? gGameRegistry->GetPlayerSelection(s32(mPlayer)) : nullptr;
}

WorldObjectImpl* InteractionMenu::GetCursorTarget() const
{
    const Interactor* cursor = InteractorManager::Instance()->GetInteractor(s32(mPlayer), -1);
    return cursor ? cursor->GetTargetObject() : nullptr;
}

// Deletes the marker object that OpenAtCursor created, if the menu still holds it. Passing mTarget
// twice to BothLive tests the one object, and its id is read only after that test has found it
// live.
void InteractionMenu::RemoveTarget()
{
    if (!mTarget)
        return;
    if (BothLive(mTarget, mTarget))
        gObjectModule->KillObject(mTarget->GetObjectId());
    // A target that is no longer live is forgotten too: its address may be reused by a new object, which
    // a later close must not kill.
    mTarget = nullptr;
}

// mClosed works as a request: Cancel and Choose set it just before calling here, and without it
// the call does nothing. It is cleared last, so one request closes the menu once.
void InteractionMenu::Close()
{
    if (!mClosed)
        return;
    RemoveTarget();
    if (LotCamera* camera = LotCamera::ForPlayer(s32(mPlayer)))
        camera->ApplyControlMode(kCloseCameraEvent);
    mClosed = 0;
}

void InteractionMenu::Cancel()
{
    // A social exchange waiting for the player's answer learns that the player backed out.
    if (SocialModeTool* social = ActiveSocialModeTool(s32(mPlayer)))
        social->SubmitChoice(nullptr);
    mClosed = 1;
    Close();
}

// Without an object or an action this is a plain close that returns 1 and plays no sound.
// Otherwise the result is 1 only when the player's cursor accepted the action.
s32 InteractionMenu::Choose(WorldObjectImpl* object, const Action* action, u32 closeAfter)
{
    if (!object || !action) {
        mClosed = 1;
        Close();
        return 1;
    }
    if (!gObjectModule)
        return 0;
    s32 result = 0;
    // The target and the stack object may have been deleted while the menu was open, so both are
    // looked up before the action is submitted. If either is gone, the choice is refused with the
    // refusal sound.
    if (BothLive(ImplOf(action->GetTargetObject()), ImplOf(action->GetStackObject()))) {
        Interactor* cursor = InteractorManager::Instance()->GetInteractor(s32(mPlayer), -1);
        result = cursor && cursor->SubmitAction(*action) ? 1 : 0;
    }
    UIPlaySound(result != 0 ? kSoundChosen : kSoundRefused);
    if (result != 0 && mTarget == object)
        mTarget = nullptr;   // the queued action uses the marker: closing must not remove it
    // Closing does not depend on the result. After a refusal mTarget still holds the marker, so
    // Close deletes it; after an accepted action on the marker it is already null and the marker
    // stays in the world.
    if (closeAfter) {
        mClosed = 1;
        Close();
    }
    return result;
}

// Puts a marker object at the cursor and offers that marker's interactions. 0 means that no marker
// could be placed or that the first action was tried at once; 1 means that the marker is in place,
// even if it offered no action.
s32 InteractionMenu::OpenAtCursor(u32 immediate)
{
    WorldObjectImpl* selection = Selection();
    if (!selection || !gObjectDatabase || !gObjectModule)
        return 0;
    const Interactor* cursor = InteractorManager::Instance()->GetInteractor(s32(mPlayer), -1);
    ObjectType* markerType = gObjectDatabase->FindTypeById(kMarkerTypeId);
    if (!cursor || !markerType)
        return 0;
    // The selection, cursor and marker type are checked before this point, so the early returns
    // above have no object to clean up. An id of 0 is treated as a failed creation.
    const s16 id = gObjectModule->NewObject(markerType, nullptr);
    WorldObjectImpl* marker = id != 0 ? gObjectModule->GetObjectById(id) : nullptr;
    if (!marker)
        return 0;

    // The registry needs no test here: Selection returns null without one, and that case has
    // already returned.
    const f32* origin = gGameRegistry->GetLotOrigin();
    s16 fineX = GameRegistry::CursorToFine(cursor->position[0], origin[0]);
    s16 fineY = GameRegistry::CursorToFine(cursor->position[1], origin[1]);
    const s32 level = selection->GetLevel();
    // A point the selection's route could not end at gives way to the centre of its tile.
    if (!RoutePlanner::CanEndAt(selection, FinePoint{fineY, fineX})) {
        fineX = SnapToTileCentre(fineX);
        fineY = SnapToTileCentre(fineY);
    }
    // mTarget is not set yet, so RemoveTarget would not find this marker; it has to be deleted
    // here by its id.
    if (!marker->CanPlaceAt(FinePoint{fineY, fineX}, level, nullptr, WorldObjectImpl::kNoSlot)) {
        gObjectModule->KillObject(id);
        return 0;
    }
    marker->SetPosition(FinePoint{fineY, fineX}, level);
    mTarget = marker;

    ActionList actions;
    gGameRegistry->CollectInteractions(marker, actions, s32(mPlayer), kMaxInteractions);
    if (actions.Count() == 0)
        return 1;
    // Choose is told not to close, and RemoveTarget then tidies up. If the action was accepted,
    // Choose has let go of the marker and nothing is deleted; if it was refused, the marker goes.
    if (immediate) {
        Choose(marker, &actions.Head()->action, 0);
        RemoveTarget();
        return 0;
    }
    AddMenuEntries(marker, actions);
    return 1;
}

// A single model's interactions go straight into the top level, and the cursor's marker is left
// out. With several models, each owner gets a level of its own and the marker's entries follow.
// With none, OpenAtCursor is asked to run its first action directly.
s32 InteractionMenu::OpenForModels(IKinInstance* const* models, s32 count)
{
    if (!Selection())
        return 0;
    for (s32 i = 0; models && i < count; ++i) {
        WorldObjectImpl* owner = models[i] ? models[i]->GetOwnerObject() : nullptr;
        if (owner)
            AddObjectInteractions(owner, count == 1 ? 1 : 0);
    }
    if (count != 1 && OpenAtCursor(count <= 0 ? 1 : 0) == 0)
        return 0;
    if (gHUDLink)
        gHUDLink->OpenActionMenu(s32(mPlayer));
    return 1;
}

void InteractionMenu::AddObjectInteractions(WorldObjectImpl* object, u32 flat)
{
    if (!gGameRegistry || !object)
        return;
    ActionList actions;
    gGameRegistry->CollectInteractions(object, actions, s32(mPlayer), kMaxInteractions);
    if (actions.Count() == 0)
        return;
    ERShader* icon = nullptr;
    // Decided once and used for both the push and the pop, so the levels stay balanced. An object
    // without interactions has returned before this, so it never leaves an empty level.
    const bool level = !flat && gHUDLink;
    if (level) {
        RefWString name;
        ObjectText::GetCatalogName(object, name);
        const u32 iconId = ObjectText::GetIconId(object, &icon);
        gHUDLink->PushMenuLevel(s32(mPlayer), object, name, iconId, icon);
    }
    AddMenuEntries(object, actions);
    if (level)
        gHUDLink->PopMenuLevel(s32(mPlayer));
    ReleaseIcon(icon);
}

// Every entry is attached to the first action's target, whatever the later ones name. The result
// is false, with nothing added, when the array is missing or empty, that target is null or there
// is no HUD.
bool InteractionMenu::BuildSocial(const Action* actions, s32 count)
{
    WorldObjectImpl* partner = actions && count > 0 ? ImplOf(actions[0].GetTargetObject()) : nullptr;
    if (!partner || !gHUDLink)
        return false;
    ActionList list;
    for (s32 i = 0; i < count; ++i)
        list.PushBackCopy(actions[i]);
    AddMenuEntries(partner, list);
    return true;
}

// Works in two passes: actions are first sorted into groups, then each group is written to the
// HUD. "Talk/Joke", "Sit", "Talk/Gossip" become a level "Talk" holding "Joke" and "Gossip",
// followed by a plain item "Sit".
void InteractionMenu::AddMenuEntries(WorldObjectImpl* object, const ActionList& actions)
{
    if (!gHUDLink)
        return;
    // The groups in the order their first action comes, each with its actions in list order. An action
    // collected for a menu carries no text of its own yet: its interaction's name is taken in here.
    std::vector<std::vector<const Action*>> groups;
    // Maps a group's name to its place in the vector. The map orders itself by key, so the vector
    // is what keeps the order of first appearance.
    std::map<std::u16string, size_t> byName;
    for (ActionList::Node* node = actions.Head(); node; node = node->next) {
        const RefWString& name = node->action.GetName();
        const u32 split = GroupSplit(name);
        const std::u16string key(name.CStr(), split == RefWString::npos ? name.Length() : split);
        auto found = byName.find(key);
        if (found == byName.end()) {
            found = byName.emplace(key, groups.size()).first;
            groups.emplace_back();
        }
        // The groups point into the list's own nodes, so the list must stay unchanged until the
        // second pass is over.
        groups[found->second].push_back(&node->action);
    }

    ERShader* objectIcon = nullptr;
    const u32 objectIconId = ObjectText::GetIconId(object, &objectIcon);
    for (const std::vector<const Action*>& group : groups) {
        // The label gets one class for the whole group: it starts with the first action's and is
        // replaced as ActionClassRanksAbove decides between it and each later one.
        u32 groupClass = ActionClass(*group.front());
        for (size_t i = 1; i < group.size(); ++i)
            if (ActionClassRanksAbove(groupClass, ActionClass(*group[i])))
                groupClass = ActionClass(*group[i]);
        const RefWString& first = group.front()->name;
        const u32 firstSplit = GroupSplit(first);
        // The first action alone decides whether the group gets a level of its own.
        const bool subLevel = firstSplit != RefWString::npos;
        if (subLevel) {
            RefWString label = first.Substr(0, firstSplit);
            ColourActionText(label, groupClass);
            gHUDLink->PushMenuLevel(s32(mPlayer), object, label, objectIconId, objectIcon);
        }
        for (const Action* action : group) {
            const u32 split = GroupSplit(action->name);
            // Only the first separator splits: "Talk/Joke/Long" is shown as "Joke/Long". Each item
            // is then coloured by its own class, not by the group's.
            RefWString text = split == RefWString::npos ? action->name : action->name.Substr(split + 1);
            ColourActionText(text, ActionClass(*action));
            ERShader* itemIcon = nullptr;
            const u32 itemIconId = ObjectText::GetIconId(ImplOf(action->iconObject), &itemIcon);
            gHUDLink->AddMenuItem(s32(mPlayer), object, *action, text, itemIconId, itemIcon, 0,
                                    (action->flags >> kMenuFlagBit) & 1u);
            ReleaseIcon(itemIcon);
        }
        if (subLevel)
            gHUDLink->PopMenuLevel(s32(mPlayer));
    }
    // One object icon served all the group levels, so it is released only after the last of them,
    // while each item's icon is released within its own turn.
    ReleaseIcon(objectIcon);
}
