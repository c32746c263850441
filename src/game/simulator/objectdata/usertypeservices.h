// What the saves of user-defined person types ask of the layers above the object data: the neighbourhood's
// families (whose family number and member position choose the thumbnail slot of a person's picture) and
// the game registry's relationship table (the two names of a person type that has a record).
//
// The neighbourhood and the registry sit above this library, so each service is a hook that they register
// at start-up (`SetUserTypeServices`). A hook that is not registered answers "none": no family is found, so
// no picture is written, and no relationship record gives names.
#pragma once

#include "base/e_types.h"

class Family;
class RefWString;

struct UserTypeServices {
    // 1 with the family number and the member's position (from 0) of the person with this id, else 0.
    s32     (*findFamilyOfPerson)(u32 personId, s32* familyNumber, s32* member) = nullptr;
    Family* (*getFamilyByNumber)(s32 number) = nullptr;                 // the first family of the number, or null
    s32     (*hasMember)(Family* family, u32 personId) = nullptr;       // 1 when the person is a member
    s32     (*getLot)(Family* family) = nullptr;                        // the family's lot; 0 for none
    // 1 with the two texts of the relationship record of the type id, else 0 and the texts untouched.
    s32     (*getRelationshipNames)(u32 typeId, RefWString& name, RefWString& secondName) = nullptr;
};

const UserTypeServices& GetUserTypeServices();
void                    SetUserTypeServices(const UserTypeServices& services);
