// The five UI lists every screen target registers in, each a singleton made on first use:
//   A `UIGetVariableHandlers`     the names whose reads a target answers (its `GetVariable`);
//   B `UISetVariableHandlers`     the names whose writes a target takes (its `SetVariable`);
//   C `UIGetLocalizableHandlers`  the names whose UTF-16 texts a target answers (its `GetLocalizable`);
//   D `UIRenderCallbacks`         drawing hooks around the movie's drawing;
//   E `UIUpdateCallbacks`         per-frame steps around the movie's step.
// The UI shutdown (`UIDeleteLists`), once the framework's targets are gone, deletes D, E, B and A in this order
// and clears their pointers; C lives until the program ends. Application thread only.
#pragma once

#include "ui/framework/targets/uiframecallbacklist.h"
#include "ui/framework/targets/uihandlerlist.h"

UIHandlerList*       UIGetVariableHandlers();
UIHandlerList*       UISetVariableHandlers();
UIHandlerList*       UIGetLocalizableHandlers();
UIFrameCallbackList* UIRenderCallbacks();
UIFrameCallbackList* UIUpdateCallbacks();

// Whether the list exists yet (the accessors above make it).
bool UIListsExist();
bool UIListIsLive(const void* list);   // whether `list` is one of the five lists as they are now
void UIDeleteLists();
void UIDeleteLocalizableHandlers();   // list C, at the program's end (and between tests)
