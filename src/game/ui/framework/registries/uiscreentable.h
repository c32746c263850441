// The screen manager's compiled-in table and the lists its suspending kinds read.
#pragma once

#include "ui/framework/registries/uiscreenmanager.h"

extern const UIScreenRecord kUIScreenTable[];   // ended by a record of id 69
extern const s32            kUIDialogScreens[];  // what a kind-3 screen suspends, ended by 69
const s32*                  UIOverlayExceptions();   // what a kind-4 screen suspends, ended by 69
