// The drawn balloons of the lot (see drawnballoonlist.h).
#include "drawnballoons/drawnballoonlist.h"

#include "lot/lotlevel.h"

// Owns the drawn balloons as raw pointers and runs them in the order they were made. Removal and
// icon changes only set flags on a balloon; Update acts on them later, after giving resources to
// the whole list, so a balloon is not deleted in the middle of a notification.
DrawnBalloonList::~DrawnBalloonList()
{
    for (DrawnBalloon* balloon : mBalloons)
        delete balloon;
    mBalloons.clear();
}

DrawnBalloon* DrawnBalloonList::Create(WorldObjectImpl* owner)
{
    // The object module's own list has balloons of no owner: there is nothing to float over.
    if (!owner)
        return nullptr;
    if (DrawnBalloon* existing = Find(owner))
        return existing;
    DrawnBalloon* balloon = new DrawnBalloon(owner);
    mBalloons.push_back(balloon);
    return balloon;
}

// Balloons marked for removal are passed over, so Create makes a fresh one for a new owner that
// happens to reuse the old address.
DrawnBalloon* DrawnBalloonList::Find(const WorldObjectImpl* owner) const
{
    for (DrawnBalloon* balloon : mBalloons)
        if (balloon->owner == owner && !balloon->removed)
            return balloon;
    return nullptr;
}

void DrawnBalloonList::MarkOwnerRemoved(const WorldObjectImpl* owner)
{
    for (DrawnBalloon* balloon : mBalloons)
        if (balloon->owner == owner)
            balloon->removed = 1;
}

void DrawnBalloonList::MarkDirty(const WorldObjectImpl* owner)
{
    if (DrawnBalloon* balloon = Find(owner))
        balloon->dirty = 1;
}

void DrawnBalloonList::Update()
{
    for (DrawnBalloon* balloon : mBalloons)
        balloon->EnsureResources();
    // The index moves on only when nothing was erased, since erasing shifts the next balloon into
    // slot i.
    for (size_t i = 0; i < mBalloons.size();) {
        DrawnBalloon* balloon = mBalloons[i];
        if (balloon->removed) {
            mBalloons.erase(mBalloons.begin() + std::ptrdiff_t(i));
            delete balloon;
            continue;
        }
        if (balloon->dirty)
            balloon->Rebuild();
        ++i;
    }
}

void DrawnBalloonList::Place()
{
    if (!gLotLevel)
        return;
    for (DrawnBalloon* balloon : mBalloons)
        balloon->Place(gLotLevel);
}

void DrawnBalloonList::Draw(ERenderDevice* device)
{
    for (DrawnBalloon* balloon : mBalloons)
        balloon->Draw(device);
}
