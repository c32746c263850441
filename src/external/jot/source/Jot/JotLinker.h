// The loader: turns a request to load movie M into target T into a pending load that waits for M's record
// to be linked, then turns the target into the root instance of the movie (a movie instance, type 18, whose
// instance data holds a reference to the record).
//
// Load clears the target at once and leaves it a placeholder (type 19, no instance data) until the movie is
// there; an empty movie name only clears it. The update runs each frame: the records advance (requests,
// links), then every movie linked since the last update completes the pending loads waiting for it, newest
// first, and the activation list is emptied. A removed instance cancels the load that targets it.
#pragma once

#include "base/e_types.h"

class JotCIH;
class JotLoadedFile;
class JotNativeString;

namespace JotLinker {

void Load(const JotNativeString& movie, const JotNativeString& target);
void Update();
// A movie just linked: kept (one reference) until the update has activated it; at most once.
void Activate(JotLoadedFile* record);
// Drops the first pending load that targets the instance.
void CancelFor(const JotCIH* instance);
// Drops every pending load and the activation list (at reset and shutdown).
void Destroy();

u32  PendingCount();                    // pending loads in the list, done or not
u32  ActivationCount();
// The target path resolved as a script's variable from the root of level 0; null for a path that names
// nothing or names no live instance.
JotCIH* ResolveTarget(const JotNativeString& target);

}   // namespace JotLinker
