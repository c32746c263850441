// Stand-in for a piece the character instance owns whose own work comes later: the face camera of a person
// (`KinFaceCamera`, which draws the face viewport).
//
// Under its real interface as far as the instance calls it. Until it is built it records what it was given:
// its owner and person, how many are alive and the heads it was asked to draw (it draws none). Application
// thread only.
#pragma once

#include "base/e_types.h"

class ERenderDevice;
class Person;

class KinFaceCamera {
public:
    explicit KinFaceCamera(void* owner);
    ~KinFaceCamera();
    KinFaceCamera(const KinFaceCamera&) = delete;
    KinFaceCamera& operator=(const KinFaceCamera&) = delete;

    void SetPerson(Person* person) { mPerson = person; }
    // Draws the person's face into the box of a UI callback shape. Stand-in: counts the request and keeps
    // its argument, draws nothing.
    void Draw(ERenderDevice* device, const void* drawArgument)
    {
        (void)device;
        lastDrawArgument = drawArgument;
        ++draws;
    }
    const void* lastDrawArgument = nullptr;
    u32         draws = 0;

    void*   GetOwner() const { return mOwner; }
    Person* GetPerson() const { return mPerson; }
    static s32 sAlive;   // stand-in: cameras made and not yet deleted

private:
    void*   mOwner;
    Person* mPerson = nullptr;
};
