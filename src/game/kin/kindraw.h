// A person's draw in the level's draw walk: the lights adjusted for characters, the camera fade, and the
// four order-table records (body, censor, marker, attachments) drawn at once or queued.
//
// An opaque person in an ordinary view draws its body at once and queues its censor record (sorted last by
// its far-away point) and its marker; a faded or special-look person queues body and attachments with the
// scene; a person framed by a scripted camera goes straight into the order table. The record routines find
// their instance through the record's object word and draw only when the instance's draw this frame was
// allowed (not skipped, visible, not busy).
//
// Lights: a character's set holds up to four directional lights (the key light joins the gathered one), more
// than the level's light set, so the records carry no light set of the level's kind (they forget the last
// one sent) and every routine sends its own set to the device as a light block before it draws.
//
// What the draw needs of the view being drawn (the lot camera's eye, zoom and field of view, the camera's
// matrix, the view's selected person, whether its camera director plays a script, the ring's players) comes
// through `KinDrawing::SetViewHook`, which the registry installs; without a hook a person is drawn as in an
// ordinary view with no camera to fade for. Application thread only.
#pragma once

#include "base/e_types.h"
#include "kin/kinlighting.h"
#include "math/e_matrix.h"
#include "scene/e_ordertable.h"

class EKin;
class Person;
class ERenderDevice;

// The view being drawn, as the person's draw sees it.
struct KinDrawView {
    bool          hasLotCamera = false;          // without one there is no camera fade
    f32           eye[3] = {0.0f, 0.0f, 0.0f};
    f32           zoomFraction = 0.0f;
    f32           fieldOfView = 0.0f;            // degrees
    EMatrix4      camera = Identity();           // its rotation part turns the key light into the world
    const Person* selected = nullptr;            // the view's selected person
    const Person* selectedLink = nullptr;        // the person the selected person is linked to
    bool          scriptedCamera = false;        // the view's camera director plays a camera script
    bool          ringShown[2] = {false, false}; // player 1's, player 2's director is not in mode 8
    bool          ringSuppressed = false;        // the registry holds the hover rings back

    static EMatrix4 Identity()
    {
        EMatrix4 m;
        return EMatrix4::SetIdentity(m);
    }
};

// The instance's records and the two light sets they point at. The points stay where the instance is, so a
// record queued in the level's pool still reads them when it draws.
struct KinDrawRecords {
    EOrderRecord body;
    EOrderRecord censor;
    EOrderRecord marker;
    EOrderRecord attachments;
    KinLightSet  lights;                        // adjusted (or the flat set)
    KinLightSet  lightCopy;                     // as gathered (or the flat set)
    f32          position[3] = {0.0f, 0.0f, 0.0f};
    // Set to 2 by the censor update while person data field 30 is not 0: the camera fade then holds.
    u32          censorViewWord = 0;
};

class KinDrawing {
public:
    static constexpr f32 kFarAway = 1e10f;       // the censor record's sort point
    static constexpr f32 kRingLift = 0.01f;

    // Fills the view for the active view index (0 or 1); false: no view (an ordinary one is assumed).
    using ViewHook = bool (*)(s32 view, KinDrawView* out);
    static void     SetViewHook(ViewHook hook) { sViewHook = hook; }
    static ViewHook GetViewHook() { return sViewHook; }
    // What draws the person's selection marker when its record comes up (nothing until one is installed).
    using MarkerRoutine = void (*)(ERenderContext* context, EKin* kin);
    static void SetMarkerRoutine(MarkerRoutine routine) { sMarkerRoutine = routine; }
    // The pass word of the draw context; only pass 0, the ordinary one, lets a scripted camera insert.
    static void SetPass(u32 pass) { sPass = pass; }

    // The instance's draw: nothing before it is initialised or while object data field 34 is set.
    static void Draw(EKin& kin, ERenderContext* context);

    // The record routines, as the level calls them.
    static void BodyRoutine(ERenderContext* context, EOrderRecord* record);
    static void StandAloneRoutine(ERenderContext* context, EOrderRecord* record);
    static void CensorRoutine(ERenderContext* context, EOrderRecord* record);
    static void AttachmentsRoutine(ERenderContext* context, EOrderRecord* record);
    static void MarkerRoutineEntry(ERenderContext* context, EOrderRecord* record);

    // Drawn by the body and stand-alone routines after the body.
    static void DrawChangeEffect(EKin& kin, ERenderDevice* device);
    static void DrawHoverRing(EKin& kin, ERenderDevice* device);

private:
    static void FillRecords(EKin& kin);
    static void LoadLights(ERenderDevice* device, const KinLightSet& lights);
    static void DrawAtOnce(ERenderContext* context, EOrderRecord& record);
    static bool View(KinDrawView* out);

    static inline ViewHook      sViewHook = nullptr;
    static inline MarkerRoutine sMarkerRoutine = nullptr;
    static inline u32           sPass = 0;
};
