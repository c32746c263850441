// The per-player panels of live mode as the HUD and its 2D host drive them that are not built yet (the mode
// and motives panels, the skills and action queue panels, the relationship notice and the context menu are, in src/game/hudpanels; the text bubble
// in hud/textbubble.h), in their least form: each is made
// for a player (the reward display for a kind and value), keeps the operations the host calls, and writes
// every call down in order ("Show", "OnHudEvent 5", "SetNamesVisible 1"), so that the host's order can be
// read back. Making and destroying a panel is written to one shared trace ("new SKLTarget 0", "delete
// SKLTarget 0"). The panels' movies, variables and drawing come with each panel's own work; until then the
// answers they give are the fields a caller sets (`cancelModeAnswer`, `ready`, `timeLeft`, `lastCancelled`).
// Application thread only.
#pragma once

#include <string>
#include <vector>

#include "base/e_types.h"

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

// Reward display: one notice of a kind and value, shown full-screen until it reports its end to the host.
class RMDTarget : public HUDRecordedPanel {
public:
    RMDTarget(s32 kind, s32 value) : HUDRecordedPanel("RMDTarget", 0), kind(kind), value(value) {}
    s32 kind;
    s32 value;
};
