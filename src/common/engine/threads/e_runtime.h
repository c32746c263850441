// Stand-ins for the per-frame arenas, the tweakables, the Background worker, the particle manager and the
// particle systems, as the System drives them (each replaced by its own work).
#pragma once

#include "base/e_subsystem.h"

class EFrameArenas : public ESubsystem {
public:
    EFrameArenas();
    int  Init() override;
    void Flip();
};

extern EFrameArenas gFrameArenas;

class ETweakables {
public:
    static int Poll();   // 0: no file is bound
};

class EBackgroundWorker {
public:
    int  Start();
    void Stop();
    void FrameHook() {}
};

extern EBackgroundWorker* gBackgroundWorker;

class EParticleManager {
public:
    void Start();
    int  Stop();
};

extern EParticleManager* gParticleManager;

class EParticleSystem {
public:
    static void InitSystems();
};
