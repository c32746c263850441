// Why a reader of stored bytes refused them, for whoever asked for the read to report.
//
// A reader that refuses what it was given may say why with ENoteRefusal (the resource header's check does).
// A caller that wants the reason opens an ERefusalScope on its own thread around the read and asks it
// afterwards (the Resource Loader does, around every resource it reads). A note goes to the innermost
// scope open on the calling thread and replaces the note before it, so the reason kept is the last one
// given; without a scope on the thread a note is dropped. Notes are cut at kRefusalBytes - 1 characters.
// Scopes of several threads may be open at once; opening, closing and noting are short interrupt-off
// sections.
#pragma once

#include "base/e_types.h"

struct OSThread;

class ERefusalScope {
public:
    static constexpr u32 kRefusalBytes = 160;

    ERefusalScope();                           // the calling thread's innermost scope from now on
    ~ERefusalScope();

    const char* Reason() const { return mReason[0] ? mReason : nullptr; }   // the last note, null for none
    void        Clear() { mReason[0] = '\0'; }

    ERefusalScope(const ERefusalScope&) = delete;
    ERefusalScope& operator=(const ERefusalScope&) = delete;

private:
    friend void ENoteRefusal(const char* format, ...);

    OSThread*      mThread;
    ERefusalScope* mOuter;                     // the scope opened before this one, on any thread
    char           mReason[kRefusalBytes];
};

void ENoteRefusal(const char* format, ...) __attribute__((format(printf, 1, 2)));
