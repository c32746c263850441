// The particle manager and the particle systems, as the System starts and stops them.
//
// The particle manager holds every live effect emitter; the System starts it during its heap set-up and
// stops it at shutdown (Stop answers 0 when it was not started). InitSystems creates the particle pools and
// the named particle systems once, at start-up. These are stand-ins until the effects work provides them.
#pragma once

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
