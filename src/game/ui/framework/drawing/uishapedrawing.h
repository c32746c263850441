// Installs the shape drawer as the host's shape drawing (ui/framework/host/jotviewershapes.h): the movie's
// masks, bitmap and line items and its custom shapes are drawn by UIShapeDrawer, and the 3D-view registry's
// viewports get UI 3D views (made, stepped and deleted with them) that "CCR3D" shapes find by name. Solid items outside every
// mask are still drawn by the host's own pass (blended by their alpha at full colour scale), since this
// device's untextured stage does not double the drawer's half-scale colours and its no-blend write mode
// would make the movies' translucent panels opaque.
#pragma once

void UIInstallShapeDrawing();
void UIRemoveShapeDrawing();
