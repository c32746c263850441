// The shapes of the player's movies as the host hands them on: the player's RenderGeometry (with its mask
// operation) and RenderShape (custom shapes by kind and instance path) go to the shape drawing installed here
// (ui/framework/drawing/uishapedrawing.h, a folder above this one), with the 2D matrix and colour transform
// the walk last gave and the device of the frame. `beginFrame` runs as the movie's drawing starts, so that
// masks never outlive a frame. Without a drawing the host draws the solid triangles of unmasked shapes itself
// (JotViewerDrawShape) and nothing else. Application thread only.
#pragma once

class ERenderDevice;
struct UIShapeRecord;

struct JotViewerShapeDrawing {
    void (*beginFrame)(ERenderDevice* device) = nullptr;
    void (*draw)(ERenderDevice* device, const UIShapeRecord& shape, int maskOperation, const float* view,
                 const float* colour) = nullptr;
    void (*custom)(ERenderDevice* device, const char* kind, const char* instancePath, const UIShapeRecord* shape,
                   const float* view, const float* colour) = nullptr;
};

void JotViewerSetShapeDrawing(const JotViewerShapeDrawing& drawing);   // the empty drawing removes it
const JotViewerShapeDrawing& JotViewerGetShapeDrawing();
