// The steps the live-mode cursor tools share: leaving a tool (its controller bindings and the player's
// selection marker), whether the player may change the selected person now, the player's lit models for the
// interaction menu, and the marker's emitters that show while the simulation stands still. Application
// thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class Beacon;
class IKinInstance;
class Interactor;

namespace livetools {

// The tool's controller bindings go, when the player's input record is still bound to it.
void    UnbindInput(Interactor* tool);
// Leaving a live tool: the player's live-tool preference becomes `preference`, the bindings go, and the
// player's selection marker (returned; null without one) flies again.
Beacon* LeaveLiveTool(Interactor* tool, u8 preference);
// A camera director mode in which the live tools may switch tools and select people (0 and 8); -1, no
// director, counts as free.
bool    IsFreeDirectorMode(s32 mode);
// Y and its previous-person twin may change the player's selection: the camera director is in a free mode
// (none counts as free), or it holds a shot, which then ends; and there is a HUD.
bool    MayChangeSelection(s32 player);
// The lot's models that carry the highlight bit, in list order, with the held model (when lit) first.
void    LitModels(u32 bit, IKinInstance* held, std::vector<IKinInstance*>* out);
// The marker's emitters shown while the simulation is halted and hidden while it runs; `shown` keeps the last
// state given, so only a change is applied.
void    ShowMarkerEmitters(Beacon* marker, bool halted, u32* shown);

} // namespace livetools
