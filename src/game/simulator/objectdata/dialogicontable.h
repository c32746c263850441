// The dialog-icon table of an object type: the object that the object database binds to each type and hands
// to the type's tree source, which reaches the type through it.
//
// Its operations besides the destructor do nothing; the last three answer 0. The abstract base's destructor
// only resets the object's interface pointer.
#pragma once

#include "base/e_types.h"

class ObjectType;

class DialogIconTableBase {
public:
    virtual ~DialogIconTableBase() { mInterface = nullptr; }
    virtual void Reset() = 0;
    virtual void Prepare(s32 value) = 0;
    virtual void Refresh() = 0;
    virtual s32  GetIcon(s32 index) = 0;
    virtual s32  CountIcons() = 0;
    virtual s32  FindIcon(s32 id) = 0;

protected:
    void* mInterface = this;
};

class DialogIconTable : public DialogIconTableBase {
public:
    explicit DialogIconTable(ObjectType* type) : mType(type) {}
    ObjectType* GetType() const { return mType; }

    void Reset() override {}
    void Prepare(s32) override {}
    void Refresh() override {}
    s32  GetIcon(s32) override { return 0; }
    s32  CountIcons() override { return 0; }
    s32  FindIcon(s32) override { return 0; }

private:
    ObjectType* mType;
};
