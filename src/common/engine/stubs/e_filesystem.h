// Stand-in for the file system's start-up operations (the file-system work replaces it): the disc file
// system is subsystem priority 3 and its Init brings up the disc.
#pragma once

#include "e_subsystem.h"

class EFileSystem : public ESubsystem {
public:
    EFileSystem();
    int Init() override;   // slot 2: subsystem Init
};

class EDiscFileSystem : public EFileSystem {
public:
    int Init(u32 defaultDevice);   // 1
};

extern EDiscFileSystem gFileSystem;
