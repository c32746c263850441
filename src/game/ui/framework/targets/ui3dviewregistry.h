// The 3D views that movies name: a 3D-view shape shows the viewport registered under its name.
//
// A pool of 16 nodes (see uiregistrypool.h), each: the name, the subject (three words saying what the view
// shows, handed to the viewport unchanged), the group (the name of the target that registered it), the
// viewport (owned) and the content word. Registering a name again with the same subject only hands the
// viewport the new content; otherwise the old view goes and a new one is made. The registry steps every
// viewport once a frame from the UI's update list (priority 75, "__3D_UPDATE_"). One registry, made on first
// use and kept until the program ends. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/base/uidelegate.h"
#include "ui/framework/targets/uiregistrypool.h"

class UI3DView;

// The viewport camera of a 3D view as far as the registry sets it up: its subject, its orientation, its two
// pairs of view values, its placement set, its light and its content; it counts its frame steps. The camera
// that draws the subject is the UI's 3D view (ui/framework/drawing/ui3dview.h), which the view hooks a higher
// folder installs make with the viewport, step with it and delete with it; without hooks there is none.
struct alignas(16) UIViewportCamera {
    u32 subject[3] = {};
    f32 orientation[3][3] = {};
    f32 firstPair[2] = {};
    f32 secondPair[2] = {};
    f32 placement[4] = {};
    f32 light[3] = {};
    u32 content = 0;
    u32 updates = 0;
    UI3DView* view = nullptr;   // owned through the hooks

    void SetContent(u32 value) { content = value; }
    void Update() { ++updates; }
};

// Make a subject's 3D view (null: none), step it once a frame, delete it.
struct UI3DViewHooks {
    UI3DView* (*make)(const u32* subject) = nullptr;
    void      (*update)(UI3DView* view) = nullptr;
    void      (*destroy)(UI3DView* view) = nullptr;
};

class UI3DViewRegistry {
public:
    static void SetViewHooks(const UI3DViewHooks& hooks);   // the empty hooks remove them; views made stay

    static constexpr u32 kNodes = 16;
    static constexpr s32 kUpdatePriority = 75;
    static constexpr const char* kUpdateName = "__3D_UPDATE_";

    static UI3DViewRegistry* Get();   // made on first use; its update is in the current update list

    u32               Register(const char* name, u32 subject1, u32 subject2, u32 subject3, const char* group,
                               u32 content);   // 0 when the pool is empty
    u32               Unregister(const char* name);
    u32               UnregisterGroup(const char* group);   // the number removed
    u32               Contains(const char* name) const { return mPool.Peek(name) ? 1 : 0; }
    UIViewportCamera* GetViewport(const char* name);
    u32               Count() const { return mPool.Used(); }

    void Update();   // every viewport, head to tail

private:
    UI3DViewRegistry();
    void Attach();   // into the update list the UI has now, unless it holds the update already

    struct Node {
        Node*             prev;
        Node*             next;
        const char*       name;
        u32               subject[3];
        const char*       group;
        UIViewportCamera* viewport;
        u32               content;
    };
    static void Release(Node* node);

    UIRegistryPool<Node, kNodes> mPool;
    UIDelegate                   mUpdate;
};
