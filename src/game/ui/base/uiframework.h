// What the game below the UI framework calls of it: the game registry's UI start-up and shutdown make and take
// down the host of the vector-UI player and the UI lists, which live in the framework above the registry.
// The framework's host library fills this record (`UIInstallFramework`, ui/framework/host/uihostinstall.h,
// and `UIInstallDispatch`, ui/framework/dispatch/uidispatchinstall.h) before the registry starts the UI; an entry left null does nothing (a test of the registry alone, without
// the framework, then sees no host). Application thread only.
#pragma once

#include "base/e_types.h"

class JotViewer;
class UIMessageBox;
class UITarget;

// The framework's own targets the registry makes at the UI start-up.
enum class UIFrameworkTarget : u32 { kRoot, kDatabase, kAudio, kAnalog, kStringTables };

struct UIFramework {
    JotViewer* (*startHost)();                                           // made, started, filters off
    void (*loadRootMovie)(JotViewer* host, const char* name, u32 waitForReady);
    void (*deleteLists)();                                               // after the framework's targets
    void (*destroyHost)(JotViewer* host);
    UITarget* (*makeTarget)(UIFrameworkTarget which);
    void (*deleteTarget)(UITarget* target);                              // null ignored
    // A write through the root dispatcher, as a movie's write travels (the road of flow requests).
    void (*setRootVariable)(const char* name, const char* value);
    void (*setUpIconSet)();      // the inline icon set of marked-up texts, made once
    void (*shutdownIconSet)();
    UITarget* (*makeScreenManager)();   // the one screen manager; taken down through deleteTarget
    UITarget* (*makeDialogScreen)();    // the one dialog screen (ui/base/uidialogdata.h); likewise
    UIMessageBox* (*makeMessageBox)();  // the HUD host's message box (ui/base/uimessagebox.h); deleted by it
    // The UI's shader and sound registries (kept until the program ends): made at the UI start-up, a shader
    // bound to a name under a group (1, or 0 when the registry is full), a UI sound played, the UI voices
    // stepped once a frame.
    void (*makeRegistries)();
    u32 (*registerShader)(const char* name, u32 shaderId, const char* group, u32 variant);
    void (*playSound)(u32 soundId);
    void (*updateSounds)();
};

UIFramework&       UIFrameworkHooks();   // to fill
const UIFramework& UIFrameworkCalls();

// The UI sound of the id, played through the framework's sound registry; nothing while none is installed.
void UIPlaySound(u32 soundId);

// What the UI framework reads of the game shell above it, installed by the shell at start-up. An entry left
// null answers its default.
struct UIShell {
    s32 (*languageCode)();   // the game's language (English 1, French 2, German 3, Italian 4, Spanish 5,
                             // Dutch 6, Japanese 14); null: English
};

UIShell&       UIShellHooks();   // to fill
const UIShell& UIShellCalls();
