// Create-a-character events: their diagnostic lines, and the listener's choice of handler (see cakevents.h).
#include "cak/cakevents.h"

#include "cak/cakdispatcher.h"
#include "text/e_log.h"

void CakEventInitKin::Print() const { ELog("CAK EVENT: CakEventInitKin, male:%d\n", s32(description.isMale)); }

void CakEventResetKin::Print() const { ELog("CAK EVENT: CakEventResetKin, male:%d\n", male); }

void CakEventChangeFocus::Print() const { ELog("CAK EVENT: CakEventChangeFocus, newFocus:%d\n", newFocus); }

void CakEventStoreKin::Print() const { ELog("CAK EVENT: CakEventStoreKin\n"); }

// The line break before "oldIndex" belongs to the line as the editor has always printed it.
void CakEventChangeKin::Print() const
{
    ELog("CAK EVENT: CakEventChangeKin, part:%d, changeType:%d, newIndex:%d\n, oldIndex:%d\n", part, changeType,
         newIndex, oldIndex);
}

void CakEventMorphKin::Print() const { ELog("CAK EVENT: CakEventMorphKin, part:%d, value:%f\n", part, double(value)); }

void CakEventResetKinDraw::Print() const
{
    ELog("CAK EVENT: CakEventResetKinDraw (genderChanged=%d)\n", genderChanged != 0 ? 1 : 0);
}

CakListener::~CakListener()
{
    if (owner)
        owner->RemoveListener(this);
}

// The event's type names its class: every event class sets its own type number as it is made.
void CakListener::OnMessage(const CakEvent& event)
{
    switch (event.type) {
    case kCakEventInitKin:
        OnInitKin(static_cast<const CakEventInitKin&>(event));
        break;
    case kCakEventResetKin:
        OnResetKin(static_cast<const CakEventResetKin&>(event));
        break;
    case kCakEventChangeFocus:
        OnChangeFocus(static_cast<const CakEventChangeFocus&>(event));
        break;
    case kCakEventStoreKin:
        OnStoreKin(static_cast<const CakEventStoreKin&>(event));
        break;
    case kCakEventChangeKin:
        OnChangeKin(static_cast<const CakEventChangeKin&>(event));
        break;
    case kCakEventMorphKin:
        OnMorphKin(static_cast<const CakEventMorphKin&>(event));
        break;
    case kCakEventResetKinDraw:
        OnResetKinDraw(static_cast<const CakEventResetKinDraw&>(event));
        break;
    default:
        break;
    }
}
