// Installs the shape drawer as the host's shape drawing (ui/framework/host/jotviewershapes.h): every shape of
// the movie (its solid, bitmap and line items, masks and what they cover) and its custom shapes are drawn by
// UIShapeDrawer, and the 3D-view registry's viewports get UI 3D views (made, stepped and deleted with them)
// that "CCR3D" shapes find by name. Unmasked solids keep the look the host's own pass gave them: the drawer's
// white-texture pass doubles its half-scale colours back to full, and applying that pass turns its blend on,
// so translucent panels stay translucent under the no-blend write mode the drawer leaves between items.
#pragma once

void UIInstallShapeDrawing();
void UIRemoveShapeDrawing();
