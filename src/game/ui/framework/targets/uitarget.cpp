// The screen-target base (see ui/framework/targets/uitarget.h).
#include "ui/framework/targets/uitarget.h"

#include "text/e_log.h"
#include "threads/e_frameclock.h"

#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/targets/ui3dviewregistry.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/targets/uilists.h"

// Ties a screen object to the UI's lists and registries and cuts those ties when it goes.
// Construction only binds delegates and fetches pointers; nothing enters a list until a
// `Register...` helper hands over the address of a delegate member, so a registered target must
// stay where it is in memory. `registered` gates both directions: the helpers answer 0 once it is
// cleared, and the withdrawal runs once. The name is kept by pointer and read again at teardown,
// so its text must outlive the target.
UITarget::UITarget(const char* targetName)
{
    getDelegate.Bind(this, &UITarget::GetVariable);
    setDelegate.Bind(this, &UITarget::SetVariable);
    localizableDelegate.Bind(this, &UITarget::GetLocalizable);
    updateDelegate.Bind(this, &UITarget::Update);
    renderDelegate.Bind(this, &UITarget::Render);
    name = targetName;
    getList = UIGetVariableHandlers();
    setList = UISetVariableHandlers();
    localizableList = UIGetLocalizableHandlers();
    updateList = UIUpdateCallbacks();
    renderList = UIRenderCallbacks();
    renderCallbackRegistry = UIRenderCallbackRegistry::Get();
    shaderRegistry = UIShaderRegistry::Get();
    viewRegistry = UI3DViewRegistry::Get();
    soundRegistry = UISoundRegistry::Get();
    registered = 1;
    ELog("game: screen %s made at frame %u\n", name ? name : "", EFrameClock::sFrameCount);
}

// The lists hold this target's delegates by address: they go before the object does, whichever destructor
// gets here first. A list the UI shutdown has deleted already holds nothing of it.
UITarget::~UITarget()
{
    // The derived part is already gone here, so a delegate still listed would reach only the
    // base's operations; a derived class can withdraw earlier.
    UnregisterAll();
    ELog("game: screen %s destroyed at frame %u\n", name ? name : "", EFrameClock::sFrameCount);
}

void UITarget::UnregisterAll()
{
    if (!registered)
        return;
    // Nothing here sets it back to 1, so a withdrawn target stays withdrawn.
    registered = 0;
    if (UIListIsLive(getList))
        getList->Unregister(&getDelegate);
    if (UIListIsLive(setList))
        setList->Unregister(&setDelegate);
    if (UIListIsLive(localizableList))
        localizableList->Unregister(&localizableDelegate);
    if (updateDelegate.IsBound() && UIListIsLive(updateList))
        updateList->Unregister(&updateDelegate);
    if (renderDelegate.IsBound() && UIListIsLive(renderList))
        renderList->Unregister(&renderDelegate);
    // What the target registered under its name in the registries goes with it.
    if (name) {
        // The name is the group key: entries another target filed under the same name go too.
        renderCallbackRegistry->UnregisterGroup(name);
        viewRegistry->UnregisterGroup(name);
        shaderRegistry->UnregisterGroup(name);
        soundRegistry->UnregisterGroup(name);
    }
}

void      UITarget::SetVariable(const char*, const char*) {}
char*     UITarget::GetVariable(const char*) { return nullptr; }
char16_t* UITarget::GetLocalizable(const char*) { return nullptr; }
void      UITarget::Update() {}
void      UITarget::Render(ERenderDevice*) {}

// After withdrawal the 0 comes back without touching the list, which may be deleted by then.
u32 UITarget::RegisterGet(const char* variable) { return registered ? getList->Register(variable, &getDelegate) : 0; }
u32 UITarget::RegisterSet(const char* variable) { return registered ? setList->Register(variable, &setDelegate) : 0; }

u32 UITarget::RegisterLocalizable(const char* variable)
{
    return registered ? localizableList->Register(variable, &localizableDelegate) : 0;
}

u32 UITarget::RegisterUpdate(s32 priority)
{
    return registered && updateDelegate.IsBound() ? updateList->Register(priority, &updateDelegate, name) : 0;
}

u32 UITarget::RegisterRender(s32 priority)
{
    return registered && renderDelegate.IsBound() ? renderList->Register(priority, &renderDelegate, name) : 0;
}
