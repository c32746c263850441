// The one list of drawn balloons of the lot, kept by the game registry. It is the balloons' presentation
// (balloons/balloon.h): a new `Balloon` makes its owner's drawn balloon here, and an icon change marks it
// for rebuilding. The owner's destruction marks it for removal; the next `Update` deletes it.
//
// Every frame the in-game mode runs `Update` (resources, removals, rebuilds); before each view's level draw
// `Place` queues the shown balloons in the lot level's order table, which draws them; without a lot level
// `Draw` draws them at once. The list owns its drawn balloons. Application thread only.
#pragma once

#include <vector>

#include "balloons/balloon.h"
#include "drawnballoons/drawnballoon.h"

class ERenderDevice;

class DrawnBalloonList : public BalloonPresentation {
public:
    DrawnBalloonList() = default;
    ~DrawnBalloonList() override;   // deletes every drawn balloon
    DrawnBalloonList(const DrawnBalloonList&) = delete;
    DrawnBalloonList& operator=(const DrawnBalloonList&) = delete;

    // The owner's drawn balloon, made and appended when it has none (one per owner); null for no owner.
    DrawnBalloon* Create(WorldObjectImpl* owner);
    DrawnBalloon* Find(const WorldObjectImpl* owner) const;   // the owner's, not marked for removal; or null
    void          MarkOwnerRemoved(const WorldObjectImpl* owner);
    void          MarkDirty(const WorldObjectImpl* owner);
    void          Update();
    void          Place();                  // into the lot level that exists; nothing without one
    void          Draw(ERenderDevice* device);
    u32           Count() const { return u32(mBalloons.size()); }
    DrawnBalloon* At(u32 index) const { return index < mBalloons.size() ? mBalloons[index] : nullptr; }

    void OnBalloonCreated(Balloon& balloon) override { Create(balloon.owner); }
    void OnIconChanged(WorldObjectImpl* owner) override { MarkDirty(owner); }

private:
    std::vector<DrawnBalloon*> mBalloons;   // in the order they were made
};
