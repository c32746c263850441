// Stand-in disc file system (replaced by the file-system work).
#include "e_filesystem.h"

#include "e_stubtrace.h"
#include "sdk_dvd.h"

EDiscFileSystem gFileSystem;

EFileSystem::EFileSystem() { Register(this, 3); }

int EFileSystem::Init()
{
    EStubTrace("subsystem file system");
    return 1;
}

int EDiscFileSystem::Init(u32)
{
    EStubTrace("InitFileSystem");
    DVDInit();
    return 1;
}
