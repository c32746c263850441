// A player's interaction menu (see hudmenucontroller.h).
#include "hudmenu/hudmenucontroller.h"

#include <string>

#include "characters/kininstance.h"
#include "hudpanels/contextmenu.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "interactors/interactormanager.h"
#include "material/e_rshader.h"
#include "registry/gameregistry.h"
#include "registry/interactionmenu.h"
#include "registry/objecttext.h"
#include "registry/playerlotview.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"
#include "text/e_log.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/targets/uitarget.h"

namespace {

// Both tables are indexed by player and shared by the whole process. They hold plain pointers and
// own nothing: RunClose and Reset clear a highlight, while Publish with null or the controller's
// destructor withdraws a controller.
IKinInstance*      sHighlight[HUDMenuController::kPlayers] = {};
HUDMenuController* sHudControllers[HUDMenuController::kPlayers] = {};

// The shader names the icon is bound under (the registry keeps the name pointers).
constexpr const char* kIconShader[HUDMenuController::kPlayers] = {"0CXM_IconShader", "1CXM_IconShader"};
// BindIcons gives both names of a player the same icon, and UnbindIcons withdraws the two
// together.
constexpr const char* kNoticeShader[HUDMenuController::kPlayers] = {"0INT_shader", "1INT_shader"};

// Guards the indexing of the two-entry tables above.
bool ValidPlayer(s32 player) { return player == 0 || player == 1; }

// Menu nodes keep plain owner pointers that do not hold the object alive, so this has to be asked
// before an owner is dereferenced. Without an object module every owner counts as gone.
bool OwnerLives(const WorldObjectImpl* owner) { return owner && gObjectModule && gObjectModule->ContainsObject(owner); }

// The result may be null, with no registry or no menu in the player's view, so callers test it
// before use.
InteractionMenu* MenuContext(s32 player)
{
    return gGameRegistry ? gGameRegistry->GetPlayerLotView(player).menu : nullptr;
}

// Without an interactor manager the answer is -1, which never equals kGrabToolKind, so the menu
// then behaves as it does for ordinary interactions.
s32 ActiveToolKind(s32 player)
{
    InteractorManager* tools = InteractorManager::Instance();
    return tools ? tools->GetActiveKind(player) : -1;
}

// A person's name, or an object's catalogue text.
RefWString OwnerTitle(WorldObjectImpl* owner)
{
    RefWString title;
    ObjectType* type = owner ? owner->GetObjectType() : nullptr;
    if (!type)
        return title;
    if (owner->IsPerson())
        return type->GetNameString();
    // The text is read unit by unit through At and gathered in a terminated string first, because
    // the title is assigned from a plain pointer.
    const PreparedWideText text = type->GetCatalogText();
    std::u16string units;
    for (u32 i = 0; i < text.length; ++i)
        units.push_back(text.At(i));
    title = units.c_str();
    return title;
}

} // namespace

HUDMenuNode::~HUDMenuNode()
{
    // Recursion runs only downwards through firstChild, so its depth follows the nesting of
    // sub-menus and not the number of items in a level.
    delete firstChild;
    // The following siblings go one by one, not by recursion down a long level.
    HUDMenuNode* sibling = next;
    next = nullptr;
    while (sibling) {
        HUDMenuNode* after = sibling->next;
        // The link is cut before the delete; otherwise the sibling's own destructor would free the
        // rest of the chain, which this loop still holds in `after`, and the nodes would be
        // deleted twice.
        sibling->next = nullptr;
        delete sibling;
        sibling = after;
    }
    if (icon)
        icon->Release();
    icon = nullptr;
}

// Reset frees the tree and gives back the controller layer first; then the published entry is
// withdrawn, so that ForPlayer cannot hand out a deleted controller.
HUDMenuController::~HUDMenuController()
{
    Reset();
    for (HUDMenuController*& published : sHudControllers)
        if (published == this)
            published = nullptr;
}

// ---- Building ----

void HUDMenuController::Bind(UITarget* owner, s32 player)
{
    // Open accepts only the Closed state, so Bind has to come before the first Open and again
    // after each Reset.
    mOwnerTarget = owner;
    mPlayer = player;
    mLevels[0] = &mRoot;
    mState = kClosed;
}

// Walks the current level from its first item. An index past the end, or a level that is not set,
// gives null.
HUDMenuNode* HUDMenuController::ItemAt(u32 index) const
{
    const HUDMenuNode* parent = mLevels[mLevel];
    HUDMenuNode* item = parent ? parent->firstChild : nullptr;
    for (u32 i = 0; item && i < index; ++i)
        item = item->next;
    return item;
}

u8 HUDMenuController::CountItems() const
{
    const HUDMenuNode* parent = mLevels[mLevel];
    u32 count = 0;
    for (const HUDMenuNode* item = parent ? parent->firstChild : nullptr; item; item = item->next)
        ++count;
    // The count is held in a byte, so a level of 300 items reports 255 and the cursor stops at
    // index 254.
    return u8(count > 0xFF ? 0xFF : count);
}

namespace {

// Walking the address of each link lets an empty level and a filled one take the same path; the
// new node goes last, which keeps the builder's order.
HUDMenuNode* Append(HUDMenuNode* parent, HUDMenuNode* node)
{
    HUDMenuNode** slot = &parent->firstChild;
    while (*slot)
        slot = &(*slot)->next;
    *slot = node;
    return node;
}

// The node takes its own reference on the icon and its destructor releases it, so the caller
// keeps, and must still release, any reference it held.
HUDMenuNode* NewNode(WorldObjectImpl* owner, const RefWString& label, u32 iconId, ERShader* icon)
{
    HUDMenuNode* node = new HUDMenuNode();
    node->owner = owner;
    node->label = label;
    node->iconId = iconId;
    node->icon = icon;
    if (icon)
        icon->AddRef();
    return node;
}

} // namespace

void HUDMenuController::PushLevel(WorldObjectImpl* owner, const RefWString& name, u32 iconId, ERShader* icon)
{
    if (!mLevels[0])
        mLevels[0] = &mRoot;
    // The deepest level takes no sub-menu: the push is refused and its pop is taken by the count.
    if (mLevel + 1 >= kLevels || !mLevels[mLevel]) {
        // At level 6 a push still succeeds and gives level 7; at level 7 the sum reaches kLevels
        // and it is refused. mLevel then stays put, so items added before the matching pop land in
        // the deepest level.
        ++mRefusedPushes;
        return;
    }
    HUDMenuNode* parent = mLevels[mLevel];
    HUDMenuNode* found = nullptr;
    // Owner and label must both match. A reused node keeps the icon it was first given, and the
    // new one is ignored.
    for (HUDMenuNode* item = parent->firstChild; item && !found; item = item->next)
        if (item->owner == owner && item->label == name)
            found = item;
    if (!found)
        found = Append(parent, NewNode(owner, name, iconId, icon));
    ++mLevel;
    mLevels[mLevel] = found;
}

void HUDMenuController::AddItem(WorldObjectImpl* owner, const Action& action, const RefWString& label, u32 iconId,
                                ERShader* icon, s32 disabled)
{
    if (!mLevels[0])
        mLevels[0] = &mRoot;
    HUDMenuNode* parent = mLevels[mLevel];
    if (!parent)
        return;
    // Unlike PushLevel this looks for no duplicate: the same owner and label added twice give two
    // items.
    HUDMenuNode* node = Append(parent, NewNode(owner, label, iconId, icon));
    node->action = action;
    node->disabled = disabled;
}

void HUDMenuController::PopLevel()
{
    // Refused pushes are the innermost ones, so their pops arrive first and are counted off before
    // any real level is left.
    if (mRefusedPushes > 0) {
        --mRefusedPushes;
        return;
    }
    if (mLevel > 0) {
        // Only the path entry is cleared. The node stays in its parent's list and can be entered
        // again by a later push or by Select.
        mLevels[mLevel] = nullptr;
        --mLevel;
    }
}

bool HUDMenuController::HasOwner(const WorldObjectImpl* object) const
{
    // Nodes can carry a null owner, which a null object would otherwise match.
    if (!object)
        return false;
    // Depth first without recursion: a node's siblings are walked, its children stacked (at most 8 deep).
    const HUDMenuNode* stack[kLevels + 1] = {};
    s32 depth = 0;
    stack[depth++] = mRoot.firstChild;
    while (depth > 0) {
        const HUDMenuNode* node = stack[--depth];
        for (; node; node = node->next) {
            if (node->owner == object)
                return true;
            if (node->firstChild && depth < kLevels + 1)
                stack[depth++] = node->firstChild;
        }
    }
    return false;
}

// ---- Opening and closing ----

bool HUDMenuController::OpenObjectList(const std::vector<IKinInstance*>& models)
{
    if (models.empty())
        return false;
    for (IKinInstance* model : models) {
        // A null model still yields an item, with a null owner; OwnerLives treats that as gone, so
        // the menu closes when the cursor or its window reaches the item.
        WorldObjectImpl* owner = model ? model->GetOwnerObject() : nullptr;
        RefWString name;
        ObjectText::GetCatalogName(owner, name);
        ERShader* icon = nullptr;
        const u32 iconId = ObjectText::GetIconId(owner, &icon);
        AddItem(owner, Action(), name, iconId, icon, 0);
        if (icon)
            icon->Release();   // the menu holds its own reference
    }
    Open();
    return true;
}

bool HUDMenuController::Open()
{
    if (mState != kClosed || CountItems() == 0)
        return false;
    Play(kSoundOpen);
    mState = kOpening;
    mItemCount = CountItems();
    mCursor = 0;
    Refresh();
    if (mState != kOpening)
        return true;   // the first item's owner has gone: the menu closed at once
    LogOpened();
    // The layer is pushed only after Refresh has left the menu open, so a menu that closed at once
    // holds no layer.
    if (EController* controller = EPlayerPorts::GetController(mPlayer)) {
        mFilterLayer = controller->PushFocus(0, kLayerName, kLayerPriority);
        controller->ClaimActions(mFilterLayer, kClaimed, u32(sizeof(kClaimed) / sizeof(kClaimed[0])));
    }
    return true;
}

// The log's line for an opened menu: the player and the labels of its first level, in order.
void HUDMenuController::LogOpened() const
{
    // A level with the item Sit and the sub-menu Talk is logged as "Sit", "Talk" (menu).
    std::string labels;
    for (const HUDMenuNode* item = mLevels[mLevel] ? mLevels[mLevel]->firstChild : nullptr; item; item = item->next) {
        RefString narrow;
        narrow.AssignWide(item->label.CStr());
        labels += labels.empty() ? "\"" : ", \"";
        labels += narrow.CStr();
        labels += item->firstChild ? "\" (menu)" : "\"";
    }
    ELog("HUD: player %d menu opened: %s\n", mPlayer, labels.c_str());
}

void HUDMenuController::Close()
{
    // A pending Select, Back or close request is left alone, since the next Update carries it out.
    if (mState == kOpening || mState == kOpen || mState == kMovingDown || mState == kMovingUp) {
        mState = kCloseRequested;
        RunClose();
    }
}

void HUDMenuController::RunClose()
{
    if (ValidPlayer(mPlayer))
        sHighlight[mPlayer] = nullptr;
    // The first item is read before FreeTree deletes it. With the grab tool active the interaction
    // menu is not told, because the choice did not go through it.
    const HUDMenuNode* first = ItemAt(0);
    if (first && !first->firstChild && ActiveToolKind(mPlayer) != kGrabToolKind)
        if (InteractionMenu* context = MenuContext(mPlayer))
            context->Choose(nullptr, nullptr, 1);   // nothing was chosen: the context closes
    FreeTree();
    // The controller layer stays in place through this state; the next Update pops it and gives
    // Closed.
    mState = kClosing;
}

void HUDMenuController::FreeTree()
{
    // Deleting the first child takes its siblings and all their sub-menus with it. The root is a
    // member and stays, ready as level 0 for the next build.
    delete mRoot.firstChild;
    mRoot.firstChild = nullptr;
    for (s32 i = 0; i < kLevels; ++i) {
        mLevels[i] = nullptr;
        mSavedCursors[i] = 0;
    }
    mLevels[0] = &mRoot;
    mLevel = 0;
    mCursor = 0;
    mItemCount = 0;
    mRefusedPushes = 0;
}

void HUDMenuController::Reset()
{
    // A close already asked for is finished first, so that the interaction menu still hears of it
    // before the tree goes.
    if (mState == kCloseRequested)
        RunClose();
    UnbindIcons();
    if (ValidPlayer(mPlayer))
        sHighlight[mPlayer] = nullptr;
    FreeTree();
    mIconsBound = 0;
    mState = kUnbound;
    // The layer is popped here because no further Update step will do it once the state is
    // Unbound.
    if (mFilterLayer) {
        if (EController* controller = EPlayerPorts::GetController(mPlayer))
            controller->PopFocus(mFilterLayer);
        mFilterLayer = 0;
    }
}

// ---- Per frame ----

void HUDMenuController::Back()
{
    if (CountItems() == 0)
        return;
    Play(kSoundBack);
    mCursor = 0;
    mItemCount = CountItems();
    if (mLevel == 0) {
        if (InteractionMenu* context = MenuContext(mPlayer))
            context->Cancel();
        // The tree is not freed here; the next Update does that through RunClose.
        mState = kCloseRequested;
        return;
    }
    mState = kOpen;
    // Select stored the parent's cursor under the child's level, so it is read before mLevel
    // drops. Entering a sub-menu from item 3 of the top level saves 3 in entry 1, and Back from
    // level 1 restores 3.
    mCursor = mSavedCursors[mLevel];
    mLevels[mLevel] = nullptr;
    --mLevel;
    Refresh();
}

void HUDMenuController::Select()
{
    // Set first so that an empty, disabled or too deep item leaves the menu open and ready for
    // input.
    mState = kOpen;
    HUDMenuNode* item = ItemAt(mCursor);
    if (!item || item->disabled)
        return;
    // Having children is what makes an item a sub-menu here; its own action is then not used.
    if (item->firstChild) {
        if (mLevel + 1 >= kLevels)
            return;
        Play(kSoundSelect);
        ++mLevel;
        mLevels[mLevel] = item;
        mSavedCursors[mLevel] = mCursor;
        mItemCount = CountItems();
        mCursor = 0;
        Refresh();
        return;
    }
    // After an accepted choice the tree lives until the next Update, so `item` stays valid for the
    // calls below.
    mState = kCloseRequested;
    if (!OwnerLives(item->owner)) {
        RunClose();
        return;
    }
    // The grab tool is given the object's id and not the item's action, and the interaction menu
    // is left out.
    if (ActiveToolKind(mPlayer) == kGrabToolKind) {
        Play(kSoundSelect);
        if (InteractorManager* tools = InteractorManager::Instance())
            if (Interactor* grab = tools->GetInteractor(mPlayer, kGrabToolKind))
                grab->ChooseTarget(item->owner->GetObjectId());
        return;
    }
    InteractionMenu* context = MenuContext(mPlayer);
    if (!context || context->Choose(item->owner, &item->action, 1) == 0)
        RunClose();   // refused: the menu closes at once
}

void HUDMenuController::Update()
{
    // One state is handled a call, so a press on one frame only records the move, selection or
    // Back, and the next call performs it. Input is read in Open alone.
    switch (mState) {
    case kOpening:
        mState = kOpen;
        break;
    case kClosing:
        if (mFilterLayer)
            if (EController* controller = EPlayerPorts::GetController(mPlayer))
                controller->PopFocus(mFilterLayer);
        mFilterLayer = 0;
        mState = kClosed;
        break;
    case kOpen: {
        EController* controller = EPlayerPorts::GetController(mPlayer);
        if (!controller)
            break;
        const u32 held = controller->GetDown(mFilterLayer);
        const u32 repeated = controller->GetRepeated(mFilterLayer);
        const u32 pressed = controller->GetPressed(mFilterLayer);
        // Movement uses the repeated buttons, so holding a direction keeps scrolling, while A and
        // B need a fresh press. Down is tested first and wins if both directions are held.
        if (controller->TestAction(kActionDown, repeated, held, false)) {
            if (mItemCount >= 2 && mCursor + 1 < mItemCount) {
                mState = kMovingDown;
                Play(kSoundBrowse);
            }
        } else if (controller->TestAction(kActionUp, repeated, held, false)) {
            if (mItemCount >= 2 && mCursor > 0) {
                mState = kMovingUp;
                Play(kSoundBrowse);
            }
        } else if (controller->TestAction(kActionA, pressed, held, false)) {
            mState = kSelect;
        } else if (controller->TestAction(kActionB, pressed, held, false)) {
            mState = kBack;
        }
        break;
    }
    case kMovingDown:
    case kMovingUp:
        // The bounds are tested again because the step runs one call after the input that asked
        // for it.
        if (mState == kMovingDown && mCursor + 1 < mItemCount)
            ++mCursor;
        else if (mState == kMovingUp && mCursor > 0)
            --mCursor;
        mState = kOpen;
        Refresh();
        break;
    case kSelect:
        Select();
        break;
    case kBack:
        Back();
        break;
    case kCloseRequested:
        RunClose();
        break;
    default:
        break;
    }
}

void HUDMenuController::Refresh()
{
    mItemCount = CountItems();
    if (mItemCount == 0)
        return;
    // With 4 items a cursor of 6 is pulled back to 3.
    if (mCursor >= mItemCount)
        mCursor = u16(mItemCount - 1);
    // Both the window's first item and the cursor item must still be live before either is used.
    const u32 first = mCursor >= 2 ? mCursor - 2u : 0u;
    const HUDMenuNode* top = ItemAt(first);
    const HUDMenuNode* item = ItemAt(mCursor);
    if (!top || !item || !OwnerLives(top->owner) || !OwnerLives(item->owner)) {
        mState = kCloseRequested;
        RunClose();
        return;
    }
    // Set only after the owner check, since it asks the owner for its scene model.
    if (ValidPlayer(mPlayer))
        sHighlight[mPlayer] = item->owner->GetPresentationInstance();
    BindIcons(item);
}

void HUDMenuController::BindIcons(const HUDMenuNode* item)
{
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    if (!shaders || !mOwnerTarget || !ValidPlayer(mPlayer))
        return;
    const char* group = mOwnerTarget->GetName();
    // A texture id takes precedence over the node's shader; the shader is used only when the id is
    // 0.
    if (item->iconId != 0) {
        shaders->RegisterById(kIconShader[mPlayer], item->iconId, group, 0);
        shaders->RegisterById(kNoticeShader[mPlayer], item->iconId, group, 0);
        mIconsBound = 1;
    } else if (item->icon) {
        shaders->RegisterResource(kIconShader[mPlayer], item->icon, group, 0);
        shaders->RegisterResource(kNoticeShader[mPlayer], item->icon, group, 0);
        mIconsBound = 1;
    } else {
        // An item without an icon must drop the previous item's, or that would stay on show under
        // the same names.
        UnbindIcons();
    }
}

void HUDMenuController::UnbindIcons()
{
    // The flag makes repeated calls harmless: names are unregistered only after a bind.
    if (!mIconsBound || !ValidPlayer(mPlayer))
        return;
    if (UIShaderRegistry* shaders = UIShaderRegistry::Get()) {
        shaders->Unregister(kIconShader[mPlayer]);
        shaders->Unregister(kNoticeShader[mPlayer]);
    }
    mIconsBound = 0;
}

void HUDMenuController::Present()
{
    CXMTarget* panel = CXMTarget::ForPlayer(mPlayer);
    // While closing the tree is already freed, so the panel is hidden and no item is read.
    if (mState == kUnbound || mState == kClosed || mState == kClosing) {
        if (panel && panel->IsShown())
            panel->Hide();
        return;
    }
    const u32 count = CountItems();
    // The window starts two items above the cursor. With the cursor at 5 it covers items 3 to 7,
    // of which 4, 5 and 6 give the previous, current and following lines.
    const u32 first = mCursor >= 2 ? mCursor - 2u : 0u;
    RefWString title;
    RefWString previous;
    RefWString current;
    RefWString following;
    HUDMenuNode* item = ItemAt(first);
    for (u32 index = first; item && index < first + kWindow; ++index, item = item->next) {
        // One vanished owner anywhere in the window closes the menu, even where that item's label
        // is not among the three shown.
        if (!OwnerLives(item->owner)) {
            mState = kCloseRequested;
            RunClose();
            return;
        }
        if (index == mCursor) {
            title = OwnerTitle(item->owner);
            current = item->label;
        } else if (index + 1 == mCursor) {
            previous = item->label;
        } else if (index == mCursor + 1u) {
            following = item->label;
        }
    }
    if (!panel)
        return;
    // The last two arguments tell whether items lie beyond the three lines. With 8 items and the
    // cursor at 5, 8 - 5 is 3 and the second is 1; at 6 it is 2 and gives 0.
    panel->Show();
    panel->SetChoices(title, previous, current, following, mCursor >= 2 ? 1 : 0,
                      s32(count) - s32(mCursor) > 2 ? 1 : 0);
}

void HUDMenuController::Play(u32 sound) const
{
    if (UISoundRegistry* sounds = UISoundRegistry::Get())
        sounds->Play(sound);
}

// ---- Process-wide ----

IKinInstance* HUDMenuController::GetHighlight(s32 player) { return ValidPlayer(player) ? sHighlight[player] : nullptr; }

HUDMenuController* HUDMenuController::ForPlayer(s32 player)
{
    return ValidPlayer(player) ? sHudControllers[player] : nullptr;
}

// The table takes no ownership, and a later call for the same player replaces the earlier
// controller.
void HUDMenuController::Publish(s32 player, HUDMenuController* controller)
{
    if (ValidPlayer(player))
        sHudControllers[player] = controller;
}
