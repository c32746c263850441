// What the build tools' cursor visuals share: their model set in the cursor visuals (made when the tool is
// made, gone when it goes) and a model of it drawn at a point, turned about the vertical. Application thread
// only; drawing only inside a draw callback of the cursor visuals.
#pragma once

#include <initializer_list>

#include "base/e_types.h"

class CursorVisuals;
class Interactor;

namespace BuildToolVisuals {

// The tool's set with the models, when the interactor manager has cursor visuals and the tool no set yet.
void Attach(const Interactor* tool, std::initializer_list<u32> models);
void Detach(const Interactor* tool);
void DrawModel(CursorVisuals* visuals, const Interactor* tool, u32 model, const f32 at[3], f32 turn,
               const f32 colour[3]);

} // namespace BuildToolVisuals
