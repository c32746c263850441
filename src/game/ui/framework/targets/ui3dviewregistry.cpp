// The 3D-view registry (see ui/framework/targets/ui3dviewregistry.h).
#include "ui/framework/targets/ui3dviewregistry.h"

#include "ui/framework/targets/uiframecallbacklist.h"
#include "ui/framework/targets/uilists.h"

namespace ui3dviewregistry {

// Each hook may be null and is tested before its call; without them viewports still exist but have
// no view made for them.
UI3DViewHooks gHooks;

}   // namespace ui3dviewregistry

void UI3DViewRegistry::SetViewHooks(const UI3DViewHooks& hooks) { ui3dviewregistry::gHooks = hooks; }

// Binds the delegate once; Attach later hands its address to the list, so the registry must stay
// where it is.
UI3DViewRegistry::UI3DViewRegistry() { mUpdate.Bind(this, &UI3DViewRegistry::Update); }

UI3DViewRegistry* UI3DViewRegistry::Get()
{
    // Made on the first call and never deleted, which keeps the delegate's address valid.
    // Attaching on every call puts the update back after the lists have been remade.
    static UI3DViewRegistry* registry = new UI3DViewRegistry();
    registry->Attach();
    return registry;
}

// The UI's lists go with its shutdown and come back with its next start-up (perhaps at the same address):
// the update follows them. The list refuses a delegate it holds already.
void UI3DViewRegistry::Attach()
{
    UIUpdateCallbacks()->Register(kUpdatePriority, &mUpdate, kUpdateName);
}

u32 UI3DViewRegistry::Register(const char* name, u32 subject1, u32 subject2, u32 subject3, const char* group,
                               u32 content)
{
    if (!name)
        return 0;
    if (Node* node = mPool.Find(name)) {
        // The same name with the same three subjects keeps its viewport and changes only the
        // content. Different subjects replace the whole entry.
        if (node->subject[0] == subject1 && node->subject[1] == subject2 && node->subject[2] == subject3) {
            node->content = content;
            node->viewport->SetContent(content);
            return 1;
        }
        // Release comes first because it needs the node's viewport, which must be freed before the
        // pool takes the node back.
        Release(node);
        mPool.Remove(node);
    }
    // When the pool gives no node the result is 0, and an entry replaced just above is already
    // gone.
    Node* node = mPool.Add();
    if (!node)
        return 0;
    node->name = name;
    node->subject[0] = subject1;
    node->subject[1] = subject2;
    node->subject[2] = subject3;
    node->group = group;
    node->content = content;
    UIViewportCamera* view = new UIViewportCamera();
    view->subject[0] = subject1;
    view->subject[1] = subject2;
    view->subject[2] = subject3;
    view->orientation[2][2] = -0.05235988f;   // the first two rows stay (0, 0, 0)
    view->firstPair[0] = view->firstPair[1] = 0.4f;
    view->secondPair[0] = view->secondPair[1] = 0.6f;
    const f32 placement[4] = {0.0f, 0.95f, 0.99f, 0.99f};
    for (u32 i = 0; i < 4; ++i)
        view->placement[i] = placement[i];
    view->light[0] = view->light[1] = view->light[2] = 0.25f;
    view->SetContent(content);
    // The hook receives the subjects, so they are filled in before this call.
    if (ui3dviewregistry::gHooks.make)
        view->view = ui3dviewregistry::gHooks.make(view->subject);
    node->viewport = view;
    return 1;
}

void UI3DViewRegistry::Release(Node* node)
{
    // The view is reached through the viewport, so it must be destroyed before the viewport is
    // deleted.
    if (node->viewport && node->viewport->view && ui3dviewregistry::gHooks.destroy)
        ui3dviewregistry::gHooks.destroy(node->viewport->view);
    delete node->viewport;
    node->viewport = nullptr;
}

// The pool is given Release so that a removed node's view and viewport can go with it.
u32 UI3DViewRegistry::Unregister(const char* name) { return mPool.RemoveName(name, &Release); }

u32 UI3DViewRegistry::UnregisterGroup(const char* group) { return mPool.RemoveGroup(group, &Release); }

// Null for an unknown name. The registry keeps ownership, and the pointer dies when the name is
// unregistered or registered again with other subjects.
UIViewportCamera* UI3DViewRegistry::GetViewport(const char* name)
{
    Node* node = mPool.Find(name);
    return node ? node->viewport : nullptr;
}

void UI3DViewRegistry::Update()
{
    for (Node* node = mPool.Head(); node; node = node->next)
        if (node->viewport) {
            // The viewport updates before the hook handles its view.
            node->viewport->Update();
            if (node->viewport->view && ui3dviewregistry::gHooks.update)
                ui3dviewregistry::gHooks.update(node->viewport->view);
        }
}
