// Stand-in controller manager (replaced by the controller work).
#include "e_controllermanager.h"

#include "e_stubtrace.h"

namespace {
// Supplies one static controller manager whose Update does nothing; Init and Shutdown leave a
// trace, and Init answers sInitResult, 1 unless changed.
EControllerManager gStubManager;
}

EControllerManager* gControllerManager = &gStubManager;
int EControllerManager::sInitResult = 1;

void EControllerManager::Update() {}

int EControllerManager::Init()
{
    EStubTrace("controller manager Init");
    return sInitResult;
}

void EControllerManager::Shutdown() { EStubTrace("controller manager shutdown"); }
