// Small lookups over the running world that the id tables' users need: the game speed, and the removal of
// the special objects a lot must not keep when the neighbourhood takes it over.
#pragma once

#include "base/e_types.h"

class ObjectDatabase;
class ObjectModuleImpl;
class WorldGlobals;

constexpr u32 kSpecialObjectTypeId = 0xF3AAA62Fu;

s16  GetGameSpeed(const WorldGlobals* globals);           // 0 without simulation globals

// Kills every live object of the special type. Each kill runs other code (notifications, nested kills), so
// the walk starts again from the first object after each one; it ends when a whole walk meets none. Nothing
// happens without a module, a database, or the type in the database.
void RemoveSpecialObjects(ObjectModuleImpl* module, ObjectDatabase* database);
