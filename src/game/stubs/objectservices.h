// Stand-ins for the services of the behaviour layer, people, the game shell and create-a-character that the
// object data calls, until those subsystems are built. Each keeps the interface its callers rely on and does
// the least: what a caller can observe is stated on each.
#pragma once

#include "base/e_types.h"

class ObjectType;
class Recon;
class RefWString;

// One character's look and personality: 292 bytes copied whole; the names are the first two fields.
struct KinDescription {
    static constexpr u32 kBytes = 292;
    static constexpr u32 kNameUnits = 32;
    u8 bytes[kBytes];

    static KinDescription* Create(void* memory);   // zeroed: the defaults come with create-a-character
    // Sets the description to the defaults of a gender (stubs/dbp_kindescription_stub.cpp): until
    // create-a-character gives its defaults, every byte 0 for any gender; the calls are counted.
    static void InitForGender(KinDescription* description, u32 gender);
    // Loads, saves or measures the description through the stream (stubs/dbp_kindescription_stub.cpp).
    static void Serialize(KinDescription* description, Recon& stream, u32 version);
    // The first (0) and second (1) name fields, 32 UTF-16 units each, held most significant byte first.
    void GetName(u32 field, RefWString& out) const;           // up to the first 0 unit
    void SetName(u32 field, const RefWString& text);          // at most 32 units, the rest 0
};
static_assert(sizeof(KinDescription) == KinDescription::kBytes, "a character description is 292 bytes");

// Stand-in only: the `KinDescription::InitForGender` calls and the gender of the last one.
extern u32 sKinDescriptionInitCalls;
extern u32 sKinDescriptionLastGender;

// The game's language index from the console's language: French 2, German 3, Dutch 6, every other 1. The
// quick-data set reads the section of this index.
u32  GameLanguageIndex();
void SelectGameLanguage();   // hands the index to the "quickdatas" set
