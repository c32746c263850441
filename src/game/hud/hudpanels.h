// The per-player panels of live mode as the HUD and its 2D host drive them that are not built yet (the mode
// and motives panels, the skills and action queue panels, the relationship notice and the context menu are, in src/game/hudpanels; the text bubble
// in hud/textbubble.h), in their least form: each is made
// for a player, keeps the operations the host calls, and writes
// every call down in order ("Show", "OnHudEvent 5", "SetNamesVisible 1"), so that the host's order can be
// read back. Making and destroying a panel is written to one shared trace ("new SKLTarget 0", "delete
// SKLTarget 0"). The panels' movies, variables and drawing come with each panel's own work; until then the
// answers they give are the fields a caller sets (`cancelModeAnswer`, `ready`, `timeLeft`, `lastCancelled`).
// Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"

class Neighbor;

class WorldObjectImpl;
struct DialogSnapshot;

// Every panel made and destroyed, in order, until cleared.
std::vector<std::string>& HUDPanelTrace();

class HUDRecordedPanel {
public:
    HUDRecordedPanel(const char* kind, s32 player);
    virtual ~HUDRecordedPanel();
    HUDRecordedPanel(const HUDRecordedPanel&) = delete;
    HUDRecordedPanel& operator=(const HUDRecordedPanel&) = delete;

    s32 GetPlayer() const { return mPlayer; }
    std::vector<std::string> calls;   // every operation, in order

protected:
    void Record(const char* operation);
    void Record(const char* operation, s32 value);
    void Record(const char* operation, s32 first, s32 second);

private:
    std::string mKind;
    s32         mPlayer;
};

// Wants and fears bar.
class WAFTarget : public HUDRecordedPanel {
public:
    explicit WAFTarget(s32 player) : HUDRecordedPanel("WAFTarget", player) {}
    void Show() { Record("Show"); }
    void Hide() { Record("Hide"); }
    void SetTextVisible(s32 on) { Record("SetTextVisible", on); }
    void Step() { Record("Step"); }
    // One slot from a want or fear of `owner`'s table: its icon and overlay pictures and how it changed (1
    // satisfied, 2 new, else shown at once); the pictures and the owner are kept as the last slot set.
    void SetSlot(s32 slot, u32 iconId, u32 overlayId, s32 kind, const Neighbor* owner)
    {
        Record("SetSlot", slot, kind);
        lastIcon = iconId;
        lastOverlay = overlayId;
        lastOwner = owner;
    }
    u32             lastIcon = 0;
    u32             lastOverlay = 0;
    const Neighbor* lastOwner = nullptr;
};
