// The root state machines (see states/rootstatemachinelist.h).
#include "states/rootstatemachinelist.h"

#include <algorithm>
#include <vector>

#include "states/gamestatemachine.h"

namespace {

// Keeps an ordered list of machine pointers in one heap vector, where a null vector pointer means
// that no list exists. Create has to run before Add, which otherwise drops the machine silently.
// The update and draw passes then walk the vector in the order of adding. A machine's onRootList
// flag follows its membership: Add sets it and Destroy clears it.
std::vector<GameStateMachine*>* gRootMachines;

} // namespace

void RootStateMachineList::Create()
{
    if (!gRootMachines)
        gRootMachines = new std::vector<GameStateMachine*>();
}

void RootStateMachineList::Destroy()
{
    if (!gRootMachines)
        return;
    // Writes through every stored pointer, so the listed machines must still be alive here.
    for (GameStateMachine* machine : *gRootMachines)
        machine->onRootList = false;
    delete gRootMachines;
    gRootMachines = nullptr;
}

bool RootStateMachineList::Exists() { return gRootMachines != nullptr; }

u32 RootStateMachineList::Count() { return gRootMachines ? u32(gRootMachines->size()) : 0; }

// Count is 0 without a list, so the index test also guards the dereference.
GameStateMachine* RootStateMachineList::At(u32 index) { return index < Count() ? (*gRootMachines)[index] : nullptr; }

void RootStateMachineList::Add(GameStateMachine* machine)
{
    // The linear search keeps a machine from being updated and drawn twice per pass.
    if (!gRootMachines || !machine || Contains(machine))
        return;
    gRootMachines->push_back(machine);
    machine->onRootList = true;
}

bool RootStateMachineList::Contains(const GameStateMachine* machine)
{
    return gRootMachines && std::find(gRootMachines->begin(), gRootMachines->end(), machine) != gRootMachines->end();
}

GameStateMachine* RootStateMachineList::FindByTag(u32 tag)
{
    if (!gRootMachines)
        return nullptr;
    for (GameStateMachine* machine : *gRootMachines)
        if (machine->tag == tag)
            return machine;
    return nullptr;
}

void RootStateMachineList::UpdateAll(f32 dt)
{
    // Update must not reach Add or Destroy: either can invalidate the iterators of this loop.
    if (gRootMachines)
        for (GameStateMachine* machine : *gRootMachines)
            machine->Update(dt);
}

void RootStateMachineList::DrawAll(ERenderDevice* device)
{
    if (gRootMachines)
        for (GameStateMachine* machine : *gRootMachines)
            machine->Draw(device);
}

void RootStateMachineList::DrawTopmostAll(ERenderDevice* device)
{
    if (gRootMachines)
        for (GameStateMachine* machine : *gRootMachines)
            machine->DrawTopmost(device);
}
