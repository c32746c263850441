// The wireframe recording both the shape builders' tests and the GX playback tests use: a wire box from
// (-1, -1, -1) to (1, 1, 1) and the axes, recorded into one list by the base recorder.
#pragma once

#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shapes.h"

namespace shapetest {

// The caller deletes the list through the renderer. The recorder's mode is BeginList's argument.
inline ERenderList* RecordWireBoxAndAxes(u32 mode, f32 axisLength)
{
    ERenderer::sPlayList = nullptr;
    ERenderDevice recorder;
    recorder.BeginList(mode);
    const f32 box[6] = {-1, -1, -1, 1, 1, 1};
    EShapes::DrawWireBox(&recorder, box, nullptr);
    EShapes::DrawAxes(&recorder, axisLength);
    recorder.EndList();
    return recorder.TakeList();
}

} // namespace shapetest
