// The person's tree control: the trees of other objects it runs on its own stack, the running action they
// belong to, and the restart that undoes everything that involves an object or the person itself (see
// person.h).
#include "simulator/people/person.h"

#include "foundation/debugstream.h"
#include "interactors/interactormanager.h"
#include "simulator/navigation/door.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/objectlocation.h"
#include "simulator/world/objectmodule.h"
#include "simulator/navigation/roommanager.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"

namespace {

constexpr s32 kObjectField9 = 9;
constexpr u16 kAnimationStateClear = 0x80;   // person data 30: cleared by a restart
constexpr u16 kAnimationStateSuit = 0x1;     // set by a restart in suit 1
constexpr u16 kAnimationStateNoRecord = 0x2; // with it, when the type has no person record flag
constexpr s16 kRestartSuit = 1;

bool Names(WorldObject* held, const WorldObjectImpl* object)
{
    return held && object && held->GetImpl() == object;
}

void ChangeUsers(WorldObject* object, s16 delta)
{
    if (object)
        object->SetObjectData(Person::kObjectFieldUsers, s16(object->GetObjectData(Person::kObjectFieldUsers) + delta));
}

} // namespace

// ---- Trees of other objects ----

bool Person::PushTreeOn(WorldObject* other, const s16* arguments, s16 treeId)
{
    return PushTreeOn(other, arguments, treeId, false);
}

bool Person::PushTreeOn(WorldObject* other, const s16* arguments, s16 treeId, bool iconFlag)
{
    if (!WorldObjectImpl::PushTreeOn(other, arguments, treeId))
        return false;
    if (iconFlag && mRunning != 0)
        mActionQueue.SetEntryIcon(0, other);
    mInteractingWith.push_back({other, u32(GetFrameCount()), iconFlag});
    ChangeUsers(other, 1);
    return true;
}

void Person::RemoveLastInteracting()
{
    ChangeUsers(mInteractingWith.back().object, -1);
    mInteractingWith.pop_back();
}

void Person::AfterInteractingRemoved(bool removed)
{
    if (mInteractingWith.empty()) {
        FinishRunningAction();
        return;
    }
    const Action* head = mActionQueue.GetEntry(0);
    if (removed && head && (head->flags & Action::kFlagAtHead) != 0)
        FinishRunningAction();
}

void Person::OnFramePopped()
{
    if (mInteractingWith.empty())
        return;
    const s64 left = GetFrameCount();
    const s64 last = s64(mInteractingWith.back().depth) - 1;   // frames below the entry's own
    bool removed = false;
    if (left == last) {
        // Exactly the entry's frame went: the icon goes back to the last flagged entry, this one included.
        ChangeUsers(mInteractingWith.back().object, -1);
        for (const InteractingWith& entry : mInteractingWith)
            if (entry.iconFlag && mRunning != 0)
                mActionQueue.SetEntryIcon(0, entry.object);
        mInteractingWith.pop_back();
        removed = true;
    } else if (left < last) {
        RemoveLastInteracting();
        removed = true;
    }
    AfterInteractingRemoved(removed);
}

// ---- The running action ----

bool Person::RunFoundAction(const Action& action)
{
    // A full queue cannot take the action: the person is left as it was rather than running the head that
    // was waiting.
    if (!mActionQueue.InsertAt(action, 0))
        return false;
    mRunning = 1;
    RefreshRunningAction();
    return true;
}

void Person::RefreshRunningAction()
{
    const Action* head = mRunning != 0 ? mActionQueue.GetEntry(0) : nullptr;
    if (head && head->target) {
        mPersonData[kFieldRoute38] = 0;
        mPersonData[kFieldRoute39] = 0;
    }
    mPersonData[kFieldRunningPriority] = s16(head ? head->priority : kEmptyActionPriority);
    mMotiveChanges.clear();
    if (mPersonData[kFieldFootprintStale] != 0) {
        mPersonData[kFieldFootprintStale] = 0;
        ComputeFootprint(*GetPosition(), GetFootprint());
    }
    mPersonData[kFieldNoInterrupt] = 0;
    mPersonData[kFieldRoute72] = 0;
}

void Person::FinishRunningAction()
{
    if (mRunning == 0)
        return;
    // A head marked to pass the turn on keeps the person running with the next head.
    const Action* head = mActionQueue.GetEntry(0);
    mRunning = head && (head->flags & Action::kFlagAtHead) != 0 ? 1 : 0;
    mActionQueue.RemoveAt(0);
    if (mActionQueue.Count() == 0)
        mRunning = 0;
    RefreshRunningAction();
}

bool Person::RemoveAction(const Action* entry)
{
    for (s32 i = 0; i < mActionQueue.Count(); ++i)
        if (mActionQueue.GetEntry(i) == entry)
            return mRules.RemoveAction(i);
    return false;
}

// ---- Restart ----

void Person::Restart(s32 mode)
{
    if (mode == 0)
        Restart(static_cast<WorldObjectImpl*>(nullptr));
}

bool Person::IsInvolvedWith(const WorldObjectImpl* object)
{
    for (InteractingWith& entry : mInteractingWith)
        if (Names(entry.object, object))
            return true;
    if (mRunning != 0 && Names(GetRunningIcon(), object))
        return true;
    for (RouteRequest& request : mRouteStack)
        if (Names(request.target, object))
            return true;
    return false;
}

void Person::Restart(WorldObjectImpl* object)
{
    if (TestFlags(kFlagRestarting)) {
        gDebugStream.Write("already cleaning up ");
        gDebugStream.WriteInt(GetObjectId());
        gDebugStream.Write("-");
        ObjectType* type = GetObjectType();
        gDebugStream.Write(type ? type->GetName() : nullptr);
        gDebugStream.Write("\n");
        return;
    }
    SetFlags(kFlagRestarting, true);
    const bool keep = (object ? object->TestFlags(kFlagKeepInteracting) : TestFlags(kFlagKeepInteracting));
    if (!object || IsInvolvedWith(object))
        RestartInPlace(keep);
    CleanQueueAfterRestart(object);
    SetFlags(kFlagRestarting, false);
}

void Person::RestartInPlace(bool keep)
{
    // Unwind the foreign trees from the last one pushed; each object then restarts too, and every other
    // person lets go of it first.
    while (!mInteractingWith.empty()) {
        const InteractingWith last = mInteractingWith.back();
        const size_t entries = mInteractingWith.size();
        while (mInteractingWith.size() == entries && GetFrameCount() > 0 && s64(GetFrameCount()) > s64(last.depth) - 1) {
            GetStack().Pop();
            OnFramePopped();
        }
        // An entry deeper than the stack now is (no pop can reach its frame) goes as a popped one would;
        // otherwise it would stay, and the unwinding would never end.
        if (mInteractingWith.size() == entries) {
            RemoveLastInteracting();
            AfterInteractingRemoved(true);
        }
        WorldObjectImpl* other = last.object ? last.object->GetImpl() : nullptr;
        if (!keep && other) {
            if (ObjectModuleImpl* module = GetOwnerModule())
                module->NotifyPersonsOfRemoval(other);
            other->Restart(0);
        }
    }

    if (mAnimController) {
        mAnimController->OnSuspend();
        mAnimController->Reset();
        mAnimController->OnResetDone();
    }
    u16 state = u16(mPersonData[kFieldAnimationState] & ~kAnimationStateClear);
    if (mPersonData[kFieldSuit] == kRestartSuit) {
        if (LacksTypeRecordFlag())
            state |= kAnimationStateNoRecord;
        state |= kAnimationStateSuit;
    }
    mPersonData[kFieldAnimationState] = s16(state);
    if (!TestFlags(kFlagRemoving) && mKin)
        mKin->GetAnimPlayer()->StopAllTracks();

    EndSocialModeOnRestart();

    if (!mBalloons.empty())
        mBalloons[0].SetDuration(0);   // hidden
    mRouteStack.clear();
    mPersonData[kFieldNoInterrupt] = 0;
    mPersonData[kFieldRoute72] = 0;

    PlaceAgainOnRestart();

    mPersonData[kField59] = 0;
    mPersonData[kFieldPosture] = 0;
    SetObjectData(ObjectData::kFieldAway, 0);
    SetObjectData(kObjectField9, 0);
    ResetRunnerToMainTree();
    RunEventTree(TypeAttributes::kEventRestart, 0, nullptr);
    FinishRunningAction();
    OnPositionChanged();
    const bool runningAtOnce = PersonActionRules::GetImmediateOwner() == static_cast<ActionQueueOwner*>(this);
    mPersonData[kFieldRunningPriority] = runningAtOnce ? kImmediateRunPriority : 0;
}

void Person::EndSocialModeOnRestart()
{
    const s32 player = GetSelectingPlayer();
    if (player < 0)
        return;
    SetSocialWord2(0);
    SetSocialWord1(0);
    if (mPersonData[kFieldSocialPartner] == 0)
        return;
    if (PersonInterface* partner = GetSocialPartner()) {
        partner->SetSocialWord2(0);
        partner->SetSocialWord1(0);
        partner->SetPersonData(kFieldSocialPartner, 0);
    }
    // The pairing ends even when the partner has gone: an id left behind would keep the person paired with
    // whatever object takes that id next, and no new pairing could start.
    mPersonData[kFieldSocialPartner] = 0;
    InteractorManager::Instance()->RequestInteractor(player, kInteractorDirect);
}

void Person::PlaceAgainOnRestart()
{
    FinePoint point = *GetPosition();
    const s32 level = GetLevel();
    RemoveFromWorld();
    if (TestFlags(kFlagRemoving))
        return;
    if (gRoomManager && gRoomManager->IsOnBorder(TileLocation(FineToTile(point.second), FineToTile(point.first), 1))) {
        // The centre of the lot's middle tile (x over the width: the second coordinate).
        point.first = (gRoomManager->GetHeight() / 2) * 16 + 8;
        point.second = (gRoomManager->GetWidth() / 2) * 16 + 8;
    }
    const bool stays = mPersonData[kFieldPosture] == 0 && mPersonData[kFieldPositionMoved] == 0 &&
                       CanPlaceAt(point, level, nullptr, 0);
    if (!stays) {
        // The nearest free tile in the same room first, then anywhere.
        FreeTileSearch search;
        search.hasPoint = 1;
        search.point = point;
        search.level = level;
        search.sameRoom = 1;
        FinePoint found;
        bool any = FindFreeTileNear(search, &found);
        if (!any) {
            search.sameRoom = 0;
            any = FindFreeTileNear(search, &found);
        }
        if (any)
            point = found;
    }
    PlaceAt(point, level, nullptr, 0);
    OnPositionChanged();
}

void Person::CleanQueueAfterRestart(WorldObjectImpl* object)
{
    if (!object) {
        // A finished head marked to pass the turn on leaves the person running with the next head, which no
        // waiting-entry removal takes: that one goes as a waiting entry once the running flag is cleared.
        while (mActionQueue.Count() > 0) {
            if (mActionQueue.Count() > (mRunning != 0 ? 1 : 0))
                RemoveFirstWaitingAction();
            else
                mRunning = 0;
        }
        return;
    }
    s32 start = 0;
    if (mRunning != 0) {
        const Action* head = mActionQueue.GetEntry(0);
        if (head && Names(head->target, object)) {
            FinishRunningAction();
        } else {
            if (head && Names(head->iconObject, object))
                mActionQueue.SetEntryIcon(0, nullptr);
            start = 1;
        }
    }
    for (s32 i = start; i < mActionQueue.Count();) {
        const Action* entry = mActionQueue.GetEntry(i);
        if (Names(entry->target, object) || Names(entry->iconObject, object))
            mActionQueue.RemoveAt(i);
        else
            ++i;
    }
    if (object->GetCategory() == kCategoryPerson)
        for (RouteRequest& request : mRouteStack)
            if (Names(request.askedPerson, object)) {
                request.askedPerson = nullptr;
                request.askedPersonMoved = 1;
                request.stepAsideId = 0;
            }
}

void Person::ForgetObjectHistory(WorldObjectImpl* deleted)
{
    if (!deleted || deleted == this)
        return;
    Restart(deleted);
    // What a restart in progress skipped must not outlive the object.
    if (Names(mPendingWord, deleted))
        mPendingWord = nullptr;
    for (InteractingWith& entry : mInteractingWith)
        if (Names(entry.object, deleted))
            entry.object = nullptr;
    for (s32 i = mActionQueue.Count(); i-- > 0;) {
        Action* entry = mActionQueue.GetEntry(i);
        if (Names(entry->actor, deleted))
            entry->actor = nullptr;
        if (Names(entry->target, deleted))
            entry->target = nullptr;
        if (Names(entry->iconObject, deleted))
            mActionQueue.SetEntryIcon(i, nullptr);
    }
    for (RouteRequest& request : mRouteStack) {
        if (Names(request.target, deleted))
            request.target = nullptr;
        if (Names(request.askedPerson, deleted))
            request.askedPerson = nullptr;
        // The door the request passes would otherwise be blocked or compared after it is gone.
        if (request.door && Names(request.door->GetDoor(), deleted))
            request.door = nullptr;
    }
}
