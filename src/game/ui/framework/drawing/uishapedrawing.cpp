// The shape drawer as the host's shape drawing (see uishapedrawing.h).
#include "ui/framework/drawing/uishapedrawing.h"

#include "graphics/e_renderer.h"
#include "ui/framework/drawing/ui3dview.h"
#include "ui/framework/drawing/uishapedrawer.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/jotviewershapes.h"
#include "ui/framework/host/uimovieloader.h"
#include "ui/framework/host/uishapegeometry.h"
#include "ui/framework/targets/ui3dviewregistry.h"

namespace uishapedrawing {

EShaderPass* MaterialOf(u32 entry)
{
    const UIMovieLoader::BitmapEntry* bitmap = UIMovieLoader::GetBitmap(entry);
    return bitmap && bitmap->id == 1 ? bitmap->material : nullptr;
}

// The host's camera shows the movie's whole stage over the whole display, whatever their sizes (a 640 x 448
// stage over a 640 x 512 display is stretched only upright), so custom shapes' rectangles are scaled the same
// way on each axis.
void BeginFrame(ERenderDevice* device)
{
    UIShapeDrawer& drawer = UIShapeDrawer::Get();
    drawer.SetDevice(device);
    drawer.BeginFrame();
    s32 width = 0, height = 0;
    if (JotViewer::GetPlayerEntries().getMovieSize)
        JotViewer::GetPlayerEntries().getMovieSize(&width, &height);
    const f32 screenWidth = gRenderer ? f32(gRenderer->GetWidth()) : f32(JotViewer::kStageWidth);
    const f32 screenHeight = gRenderer ? f32(gRenderer->GetHeight()) : f32(JotViewer::kStageHeight);
    const bool stretched = width > 0 && height > 0;
    drawer.SetScreen(stretched ? screenWidth / f32(width) : 1.0f, stretched ? screenHeight / f32(height) : 1.0f,
                     screenWidth, screenHeight);
}

void Draw(ERenderDevice* device, const UIShapeRecord& shape, int maskOperation, const f32* view, const f32* colour)
{
    UIShapeDrawer& drawer = UIShapeDrawer::Get();
    drawer.SetDevice(device);
    drawer.SetViewTransform(view);
    drawer.SetColourTransform(colour);
    drawer.DrawShape(&shape, maskOperation);
}

void Custom(ERenderDevice* device, const char* kind, const char* instancePath, const UIShapeRecord* shape,
            const f32* view, const f32* colour)
{
    UIShapeDrawer& drawer = UIShapeDrawer::Get();
    drawer.SetDevice(device);
    drawer.SetViewTransform(view);
    drawer.SetColourTransform(colour);
    drawer.DrawCustomShape(kind, instancePath, shape);
}

// The registry's viewports are drawn by UI 3D views showing the registered subject (its three words are the
// character's description).
UI3DView* MakeView(const u32* subject)
{
    UI3DView* view = new UI3DView();
    view->ShowCharacter(UI3DView::Description{subject[0], subject[1], subject[2]}, nullptr, nullptr, nullptr);
    return view;
}

void UpdateView(UI3DView* view) { view->Update(); }
void DestroyView(UI3DView* view) { delete view; }

UI3DView* FindView(const char* name)
{
    UIViewportCamera* viewport = UI3DViewRegistry::Get()->GetViewport(name);
    return viewport ? viewport->view : nullptr;
}

}   // namespace uishapedrawing

void UIInstallShapeDrawing()
{
    UIShapeDrawer::Get().SetMaterialLookup(uishapedrawing::MaterialOf);
    JotViewerShapeDrawing drawing;
    drawing.beginFrame = uishapedrawing::BeginFrame;
    drawing.draw = uishapedrawing::Draw;
    drawing.custom = uishapedrawing::Custom;
    JotViewerSetShapeDrawing(drawing);
    UI3DViewHooks hooks;
    hooks.make = uishapedrawing::MakeView;
    hooks.update = uishapedrawing::UpdateView;
    hooks.destroy = uishapedrawing::DestroyView;
    UI3DViewRegistry::SetViewHooks(hooks);
    UI3DView::SetLookup(uishapedrawing::FindView);
}

void UIRemoveShapeDrawing()
{
    JotViewerSetShapeDrawing(JotViewerShapeDrawing{});
    UIShapeDrawer::Get().SetDevice(nullptr);
    UIShapeDrawer::Get().ReleaseDeviceObjects();
    UI3DView::SetLookup(nullptr);   // the registry keeps its hooks: the views it holds are deleted through them
}
