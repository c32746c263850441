// The UI list singletons (see ui/framework/targets/uilists.h).
#include "ui/framework/targets/uilists.h"

namespace {
// Holds five lists behind pointers that start null and are filled by the first accessor call.
// Deleting a list nulls its pointer, so a later accessor call makes a new, empty one. The liveness
// check only compares addresses with the current pointers and does not read through the one it is
// given.
UIHandlerList*       gGetList;
UIHandlerList*       gSetList;
UIHandlerList*       gLocalizableList;
UIFrameCallbackList* gRenderList;
UIFrameCallbackList* gUpdateList;

template <class List> List* GetOrCreate(List*& list, const char* name)
{
    if (!list)
        list = new List(name);
    return list;
}

template <class List> void DeleteList(List*& list)
{
    delete list;
    list = nullptr;
}
} // namespace

UIHandlerList* UIGetVariableHandlers() { return GetOrCreate(gGetList, "UIGetVariableHandlers"); }
UIHandlerList* UISetVariableHandlers() { return GetOrCreate(gSetList, "UISetVariableHandlers"); }
UIHandlerList* UIGetLocalizableHandlers() { return GetOrCreate(gLocalizableList, "UIGetLocalizableHandlers"); }
UIFrameCallbackList* UIRenderCallbacks() { return GetOrCreate(gRenderList, "UIRenderCallbacks"); }
UIFrameCallbackList* UIUpdateCallbacks() { return GetOrCreate(gUpdateList, "UIUpdateCallbacks"); }

bool UIListsExist() { return gGetList || gSetList || gLocalizableList || gRenderList || gUpdateList; }

bool UIListIsLive(const void* list)
{
    return list && (list == gGetList || list == gSetList || list == gLocalizableList || list == gRenderList ||
                    list == gUpdateList);
}

// A list that was never made is skipped, as deleting null does nothing, so a second call in a row
// has no effect.
void UIDeleteLists()
{
    DeleteList(gRenderList);
    DeleteList(gUpdateList);
    DeleteList(gSetList);
    DeleteList(gGetList);
}

void UIDeleteLocalizableHandlers() { DeleteList(gLocalizableList); }
