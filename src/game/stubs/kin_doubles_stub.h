// Stand-ins for two pieces the character instance owns or uses whose own work comes later: the face camera
// of a person (`KinFaceCamera`, which draws the face viewport) and the portrait maker (`KinImageMaker`,
// which renders a person's parts into a picture).
//
// Under their real interfaces as far as the instance calls them. Until they are built each records what it
// was given: the face camera its owner and person, how many are alive and the heads it was asked to draw
// (it draws none); the portrait maker its rig, parts, size and the pictures it was asked for (it makes no
// texture: `MakeImage` answers null). Application thread only.
#pragma once

#include "base/e_types.h"

class EIStaticModel;
class ERenderDevice;
class ERTexture;
class KinBody;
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

class KinImageMaker {
public:
    static constexpr u32 kSlots = 26;
    static constexpr u32 kPortraitSlots[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 20, 25};

    KinImageMaker() = default;
    void SetRigIndex(u32 rig) { rigIndex = rig; }
    void SetPart(u32 slot, EIStaticModel* part);          // a slot above 25 is ignored
    void SetPartsFromBody(const KinBody* body);           // the portrait slots; null ignored
    void SetImageSize(u32 w, u32 h, u32 d) { width = w; height = h; depth = d; }
    ERTexture* MakeImage();                               // stand-in: records the request, answers null
    void MakeCapturePortraits();                          // stand-in: records the request

    u32            rigIndex = 0;
    EIStaticModel* parts[kSlots] = {};
    u32            width = 32;
    u32            height = 32;
    u32            depth = 8;

    // Stand-in: what the last maker of each kind was given.
    struct Record {
        u32 rigIndex = 0;
        u32 partCount = 0;
        u32 partMask = 0;   // bit s: slot s had a part
        u32 images = 0;
        u32 captures = 0;
    };
    static Record sLast;
    static u32    sMade;    // makers that rendered something

private:
    void Note();
};
