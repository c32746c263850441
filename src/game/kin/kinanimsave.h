// The part of a person's animation controller that survives a saved game: the attached prop models, where
// an event-counting animate primitive stood, the main animation then running, and the everyday description
// kept while an outfit is worn.
//
// Stored form, through the recon stream (unpacked, least significant byte first), from version 64 on:
//   i16 model count; per model a flag byte and the u32 model id;
//   flag byte: an animate primitive was mid-run; f32 event remainder; u32 main event cursor;
//   u32 running main animation id; u32 events returned;
//   flag byte: a saved description follows, then the description's own stream (read from version 97 on).
// Saves below version 64 hold an older record (two words, five pairs of texts, a counted list of text pairs,
// three texts, a mode word and nine floats) that is read and dropped.
//
// Loading is bounded by the stream: a negative model count reads no model, and the model records and the
// older record's text lists stop once the stream reports that it ran past its data. A model id the models
// set does not know is dropped; the others are fetched (waiting for them) and appended. Application thread
// only.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"

class EResource;
struct KinDescription;
class Recon;

// An attached prop model: its id, the caller's flag (the drawing pass can keep to flagged models) and a
// counted reference on the model of the models set (null while it is not resident).
struct KinAttachedModel {
    u32        id = 0;
    u32        flag = 0;
    EResource* model = nullptr;
};

class KinAnimSaveState {
public:
    static constexpr s32 kFirstVersion = 64;               // older saves hold the dropped record
    static constexpr s32 kDescriptionVersion = 97;         // the saved description is read from here on

    KinAnimSaveState();
    ~KinAnimSaveState();                                   // gives the models back, frees the description
    KinAnimSaveState(const KinAnimSaveState&) = delete;
    KinAnimSaveState& operator=(const KinAnimSaveState&) = delete;

    void Stream(Recon& stream, s32 version);               // loads, saves or measures, by the stream's mode
    void ReleaseModels();                                  // gives every model back and empties the list
    bool AddModel(u32 id, u32 flag);                       // false: the models set does not know the id
    void RemoveModelAt(u32 index);                         // gives the model back; nothing outside the list
    // The outfit comes off for good (the controller goes): the everyday description kept while it was worn
    // is copied back into the person's and freed. Nothing without one or without a person's description.
    void GiveBackDescription(KinDescription* everyday);

    std::vector<KinAttachedModel>   models;
    u32                             animateInProgress = 0;
    s32                             eventsReturned = 0;
    f32                             eventRemainder = 0.0f;
    s32                             mainEventCursor = 0;
    u32                             runningMainAnimId = 0; // saved
    u32                             resumeAnimId = 0;      // loaded: the main animation to resume
    u32                             resumePending = 0;
    u32                             loadedFromSave = 0;    // consumed by the controller's next update
    std::unique_ptr<KinDescription> savedDescription;      // the everyday description while an outfit is worn

private:
    void StreamModels(Recon& stream);
    static void SkipOlderRecord(Recon& stream);
};
