// Stand-in for the controller manager as the System drives it (the controller work replaces it).
#pragma once

#include "e_types.h"

class EControllerManager {
public:
    virtual ~EControllerManager() {}   // slot 1
    virtual void Update();             // slot 2: the per-frame pad step
    virtual int  Init();               // slot 3
    virtual void Shutdown();           // slot 4

    static int sInitResult;            // test control
};

extern EControllerManager* gControllerManager;
