/*
 * Keeps one program-wide set of hooks, which each registration replaces whole.
 */
#include "simulator/objectdata/typeservices.h"

namespace {

TypeServices gTypeServices;

} // namespace

const TypeServices& GetTypeServices() { return gTypeServices; }

void SetTypeServices(const TypeServices& services) { gTypeServices = services; }
