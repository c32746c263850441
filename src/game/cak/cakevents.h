// Create-a-character events and their listeners.
//
// The editor's screens, its 3D stage, the previews and the edit controller talk to each other only by events:
// a poster builds a `CakEvent` (usually on its stack) and hands it to the editor's `CakEventDispatcher`
// (cakdispatcher.h), which delivers it to every registered `CakListener`. An event lives only for that one
// delivery; each prints its one diagnostic line ("CAK EVENT: ...") to the log as it is posted.
//
// A listener overrides the handlers of the event types it cares about; the base `OnMessage` picks the
// handler by the event's type number (0..6) and ignores any other type. A listener's owner is the
// dispatcher it is registered with, non-null exactly while it is registered; one destroyed while registered
// leaves its dispatcher, which would otherwise keep a pointer to it. Application thread only.
#pragma once

#include "base/e_types.h"
#include "description/kindescription.h"

class CakEventDispatcher;

// The event type numbers, the first word of every event.
enum CakEventType : s32 {
    kCakEventInitKin = 0,
    kCakEventResetKin = 1,
    kCakEventChangeFocus = 2,
    kCakEventStoreKin = 3,
    kCakEventChangeKin = 4,
    kCakEventMorphKin = 5,
    kCakEventResetKinDraw = 6,
};

// The change types of `CakEventChangeKin`: step the edit part to its next or previous choice, or set it.
enum CakChangeType : s32 {
    kCakChangeNext = 0,
    kCakChangePrevious = 1,
    kCakChangeSet = 2,
};

class CakEvent {
public:
    explicit CakEvent(s32 eventType) : type(eventType) {}
    virtual ~CakEvent() = default;
    virtual void Print() const = 0;     // the event's diagnostic line

    const s32 type;     // fixed by the class: `CakListener::OnMessage` picks the handler by it
};

// A whole description to start editing from.
class CakEventInitKin : public CakEvent {
public:
    explicit CakEventInitKin(const KinDescription& kin) : CakEvent(kCakEventInitKin), description(kin) {}
    void Print() const override;

    KinDescription description;
};

// Back to the stored description; `male` is the gender the screen shows (1 male, 0 female).
class CakEventResetKin : public CakEvent {
public:
    explicit CakEventResetKin(s32 isMale) : CakEvent(kCakEventResetKin), male(isMale) {}
    void Print() const override;

    s32 male;
};

// The screen's focus moved: its focus number and the focused control's number, then two words of the
// posting screen's own that no listener reads.
class CakEventChangeFocus : public CakEvent {
public:
    CakEventChangeFocus(s32 focus, s32 focusControl, u32 word0 = 0, u32 word1 = 0)
        : CakEvent(kCakEventChangeFocus), newFocus(focus), control(focusControl), screenWords{word0, word1}
    {
    }
    void Print() const override;

    s32 newFocus;
    s32 control;
    u32 screenWords[2];
};

// The description being edited becomes the one a reset returns to.
class CakEventStoreKin : public CakEvent {
public:
    CakEventStoreKin() : CakEvent(kCakEventStoreKin) {}
    void Print() const override;
};

// One edit part (cakeditcontroller.h) stepped or set; a set carries the value applied and the one before.
class CakEventChangeKin : public CakEvent {
public:
    CakEventChangeKin(s32 editPart, s32 change, s32 newValue, s32 oldValue)
        : CakEvent(kCakEventChangeKin), part(editPart), changeType(change), newIndex(newValue), oldIndex(oldValue)
    {
    }
    void Print() const override;

    s32 part;
    s32 changeType;     // CakChangeType
    s32 newIndex;       // a set uses its low byte
    s32 oldIndex;
};

// One of the eight shape morphs (0 torso, 1 arms, 2 head, 3 legs, 4 eyes, 5 nose, 6 lips, 7 chin) moved.
class CakEventMorphKin : public CakEvent {
public:
    CakEventMorphKin(s32 morphPart, f32 morphValue) : CakEvent(kCakEventMorphKin), part(morphPart), value(morphValue) {}
    void Print() const override;

    s32 part;
    f32 value;
};

// The description was reset: whoever draws it rebuilds it whole, the gender perhaps changed.
class CakEventResetKinDraw : public CakEvent {
public:
    explicit CakEventResetKinDraw(s32 changed) : CakEvent(kCakEventResetKinDraw), genderChanged(changed) {}
    void Print() const override;

    s32 genderChanged;
};

class CakListener {
public:
    CakListener() = default;
    virtual ~CakListener();                              // leaves its dispatcher if still registered
    CakListener(const CakListener&) = delete;
    CakListener& operator=(const CakListener&) = delete;

    virtual void OnMessage(const CakEvent& event);          // the handler of the event's type; others ignored
    virtual void SetOwner(CakEventDispatcher* dispatcher) { owner = dispatcher; }
    virtual void OnChangeFocus(const CakEventChangeFocus&) {}
    virtual void OnChangeKin(const CakEventChangeKin&) {}
    virtual void OnInitKin(const CakEventInitKin&) {}
    virtual void OnResetKin(const CakEventResetKin&) {}
    virtual void OnStoreKin(const CakEventStoreKin&) {}
    virtual void OnMorphKin(const CakEventMorphKin&) {}
    virtual void OnResetKinDraw(const CakEventResetKinDraw&) {}

    CakEventDispatcher* GetOwner() const { return owner; }

protected:
    CakEventDispatcher* owner = nullptr;
};
