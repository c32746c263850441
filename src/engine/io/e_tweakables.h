// Tweakables: program variables bound to keys of a settings file and re-read periodically, for live tuning.
//
// One object, gTweakables, is dormant until SetFile names a settings file. Add binds a variable to a key
// with its type; Reload opens the file, reads every bound key with the variable's current value as the
// default (so a key that is missing leaves the variable alone, except a string, which a missing key
// empties), stores the results and closes the file without saving. Poll, called by the System's frame
// begin, counts the frame time and reloads whenever more than the period has passed; a period of 0 (the
// default) never reloads. A file that cannot be opened leaves every variable as it was.
//
// Bound variables must outlive their binding. Used on the Application thread only; nothing is locked.
#pragma once

#include "base/e_types.h"
#include "containers/e_list.h"
#include "io/e_settingsfile.h"
#include "text/e_string.h"

class ETweakables {
public:
    enum Type : u32 {
        kU8     = 0,    // u8, read as an integer and truncated
        kS32    = 1,
        kF32    = 2,
        kString = 3,    // EString
    };

    ETweakables();
    ~ETweakables();

    int     Poll();                                  // 1 when it reloaded
    void    Reload();
    // Closes the file and takes the name; when a name was set before, every binding is dropped first.
    void    SetFile(const char* name);
    void    SetPeriod(f32 seconds) { mPeriod = seconds; }
    int     Add(void* variable, const char* key, Type type);   // 0 when memory ran out
    void    Remove(void* variable);                  // every binding of the variable
    void    Clear();                                 // every binding

    u32            GetCount() const { return mCount; }
    const EString& GetFile() const { return mFileName; }

    ETweakables(const ETweakables&) = delete;
    ETweakables& operator=(const ETweakables&) = delete;

private:
    struct Binding {
        void*   variable;
        EString key;
        Type    type;
    };

    f32           mTimer;
    f32           mPeriod;
    u32           mCount;
    EList         mBindings;     // Binding* each, owned
    EString       mFileName;     // empty: dormant
    ESettingsFile mFile;
};

extern ETweakables gTweakables;
