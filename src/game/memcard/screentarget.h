// The plain UI screen targets the game builds itself (the logo screen, the memory-card dialog) on the screen-
// target base (ui/framework/targets/uitarget.h): a plain target holding widget groups, the widget group and
// the widget with its stored position and size, and the dialog widget's dirty mark.
//
// A widget keeps its position and size as set; changing the size clears its layout-done bit, and reading
// the size first runs the widget's layout, so a size read after a change sees the laid-out value. A plain
// target registers its groups while it is active and unregisters them when it is deactivated or destroyed.
// Application thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/e_types.h"
#include "ui/framework/targets/uitarget.h"

class ERenderDevice;

class UIWidget {
public:
    static constexpr u32 kLayoutDone = 1u << 2;

    virtual ~UIWidget() = default;
    virtual void MarkForLayout() { needsLayout = 1; }
    virtual void SetPosition(f32 x, f32 y) { mX = x; mY = y; }
    virtual void GetPosition(f32* x, f32* y) const { *x = mX; *y = mY; }
    virtual void SetX(f32 x) { mX = x; }
    virtual f32  GetX() const { return mX; }
    virtual void SetY(f32 y) { mY = y; }
    virtual f32  GetY() const { return mY; }
    virtual void SetSize(f32 width, f32 height) { mWidth = width; mHeight = height; flags &= ~kLayoutDone; }
    virtual void SetWidth(f32 width) { mWidth = width; flags &= ~kLayoutDone; }
    virtual void SetHeight(f32 height) { mHeight = height; flags &= ~kLayoutDone; }
    virtual void GetSize(f32* width, f32* height) { Layout(); *width = mWidth; *height = mHeight; }
    virtual f32  GetWidth() { Layout(); return mWidth; }
    virtual f32  GetHeight() { Layout(); return mHeight; }
    // Lays the widget out; the default only records that the layout is done.
    virtual void Layout() { flags |= kLayoutDone; }
    virtual void NoOp() {}                         // the button widgets' destructor calls it

    u32 flags = 0;
    u32 needsLayout = 0;

protected:
    f32 mX = 0.0f, mY = 0.0f, mWidth = 0.0f, mHeight = 0.0f;
};

class DialogWidget : public UIWidget {
public:
    static constexpr u32 kDirty = 0x10000000u;
    void MarkDirty() { dialogFlags |= kDirty; }    // a new layout and redraw is needed
    u32  dialogFlags = 0;
};

class UIWidgetGroup {
public:
    virtual ~UIWidgetGroup() { CleanUp(); }
    virtual void CleanUp() {}
    void Add(std::unique_ptr<UIWidget> widget) { mWidgets.push_back(std::move(widget)); }
    u32  GetWidgetCount() const { return u32(mWidgets.size()); }
    UIWidget* WidgetAt(u32 index) const { return index < mWidgets.size() ? mWidgets[index].get() : nullptr; }

    void* shader = nullptr;
    bool  registered = false;

private:
    std::vector<std::unique_ptr<UIWidget>> mWidgets;
};

class PlainScreenTarget : public UITarget {
public:
    explicit PlainScreenTarget(const char* name = "") : UITarget(""), mName(name ? name : "") { this->name = mName.c_str(); }
    ~PlainScreenTarget() override { Deactivate(); }

    void Activate();                               // the groups registered
    void Deactivate();                             // the groups unregistered
    bool IsActive() const { return mActive; }
    UIWidgetGroup* AddGroup(std::unique_ptr<UIWidgetGroup> group);
    u32  GetGroupCount() const { return u32(mGroups.size()); }
    UIWidgetGroup* GroupAt(u32 index) const { return index < mGroups.size() ? mGroups[index].get() : nullptr; }
    const std::string& GetName() const { return mName; }

private:
    std::string mName;
    std::vector<std::unique_ptr<UIWidgetGroup>> mGroups;
    bool mActive = false;
};
