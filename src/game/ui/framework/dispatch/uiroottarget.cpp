// The root dispatcher (see ui/framework/dispatch/uiroottarget.h).
#include "ui/framework/dispatch/uiroottarget.h"

#include <cstring>

#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uihandlerlist.h"
#include "ui/framework/targets/uilists.h"

namespace {

// Routes each variable a movie reads or writes to the handler list that serves it. RootLookup
// reduces the name to a lookup key, and the list gets both that key and the full name. Live roots
// form a chain from this pointer through `mPrevious`, newest first, which the constructor extends
// and the destructor repairs.
UIRootTarget* gNewestRoot;

// The lookup name of a read or a write: a routed prefix, or the name cut to 63 characters.
const char* RootLookup(const char* name, char (&buffer)[UIRootTarget::kLookupBytes], bool write)
{
    if (write) {
        if (std::strncmp(name, "uidb", 4) == 0)
            return "uidb:";
        if (std::strncmp(name, "audio:", 6) == 0)
            return "audio:";
    } else {
        if (std::strncmp(name, "qd:", 3) == 0)
            return "qd:";
        if (std::strncmp(name, "uidb:", 5) == 0)
            return "uidb:";
    }
    // strncpy adds no terminator when the name fills the 63 characters, so the next line sets it.
    std::strncpy(buffer, name, UIRootTarget::kLookupBytes - 1);
    buffer[UIRootTarget::kLookupBytes - 1] = '\0';
    return buffer;
}

} // namespace

UIRootTarget::UIRootTarget() : UITarget(kName)
{
    // The base part registers nothing under its name: the root only routes names to the lists.
    registered = 0;
    gets = UIGetVariableHandlers();
    sets = UISetVariableHandlers();
    if (JotViewer* host = JotViewer::Get())
        host->AddVariableListener(this);
    mPrevious = gNewestRoot;
    gNewestRoot = this;
}

UIRootTarget::~UIRootTarget()
{
    // The host is fetched again because it may be gone by now.
    if (JotViewer* host = JotViewer::Get())
        host->RemoveVariableListener(this);
    if (gNewestRoot == this) {
        gNewestRoot = mPrevious;
    } else {
        // Roots may die out of order. With A, B and C made in turn, deleting B finds C and points
        // it at A, so the chain never leads to a dead root.
        for (UIRootTarget* r = gNewestRoot; r; r = r->mPrevious)
            if (r->mPrevious == this) {
                r->mPrevious = mPrevious;
                break;
            }
    }
}

UIRootTarget* UIRootTarget::Newest() { return gNewestRoot; }

char* UIRootTarget::GetVariable(const char* name)
{
    // The root holds plain pointers to the lists, so their liveness is checked before each use.
    if (!name || !name[0] || !UIListIsLive(gets))
        return nullptr;
    char buffer[kLookupBytes];
    // The key may point into the local buffer, so it is valid just for the duration of this call.
    return gets->DispatchGet(RootLookup(name, buffer, false), name);
}

void UIRootTarget::SetVariable(const char* name, const char* value)
{
    if (!name || !name[0] || !UIListIsLive(sets))
        return;
    char buffer[kLookupBytes];
    sets->DispatchSet(RootLookup(name, buffer, true), name, value);
}
