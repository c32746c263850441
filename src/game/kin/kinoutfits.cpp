// A person's outfits on its animation controller (kin/kinanimcontroller.h): the simulation writes an outfit
// number into person data field 8 and the controller dresses the matching costume (or the career's uniform),
// keeping the person's identity, and brings the everyday clothes back afterwards.
//
// Outfits: 0 everyday; 1 "naked"; 2 a swimsuit drawn each time (Random::Next mod 3); 3 the career level's
// uniform; 4 "marriage"; 5 "PJ"; 6 "workout"; 7 "sci_fi_jumpsuit"; 8 "yeti"; 9 "panda"; 10 "robot"; others
// everyday. The everyday description is kept in `saved.savedDescription` exactly while an outfit is worn.
#include "kin/kinanimcontroller.h"

#include "base/e_endian.h"
#include "description/costumetable.h"
#include "description/kindescription.h"
#include "foundation/random.h"
#include "kin/kin.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/people/person.h"
#include "simulator/world/careermanager.h"

namespace {

constexpr u32 kFieldOutfit = 8;
constexpr u32 kFieldCareer = 56;
constexpr u32 kFieldCareerLevel = 57;
constexpr u32 kLevelOutfitWord = 26;   // the level record's outfit name (its field code 22 tells it is there)
constexpr s32 kCareerOutfit = 3;

KinDescription* DescriptionOf(Person* person)
{
    ObjectType* type = person ? person->GetObjectType() : nullptr;
    return type ? type->GetDescription() : nullptr;
}

// The identity a costume leaves the person: always the names, gender, personality and aspiration; the body,
// skin, head, hair, facial feature, tattoos and morphs too unless the costume has a head of its own.
void KeepIdentity(KinDescription& dressed, const KinDescription& everyday)
{
    const bool ownHead = dressed.head != 0;
    dressed.magic = everyday.magic;
    dressed.version = everyday.version;
    for (u32 i = 0; i < KinDescription::kNameUnits; ++i) {
        dressed.firstName[i] = everyday.firstName[i];
        dressed.lastName[i] = everyday.lastName[i];
    }
    dressed.isMale = everyday.isMale;
    for (u32 i = 0; i < KinDescription::kPersonalityValues; ++i)
        dressed.personality[i] = everyday.personality[i];
    dressed.aspiration = everyday.aspiration;
    if (ownHead)
        return;
    dressed.bodyType = everyday.bodyType;
    dressed.skinColor = everyday.skinColor;
    dressed.head = everyday.head;
    dressed.hair = everyday.hair;
    dressed.hairTexture = everyday.hairTexture;
    dressed.hairStyle = everyday.hairStyle;
    dressed.facialFeature = everyday.facialFeature;
    for (u32 i = 0; i < KinDescription::kTattooRegions; ++i)
        dressed.tattoos[i] = everyday.tattoos[i];
    f32 KinDescription::* const morphs[] = {&KinDescription::morphTorso, &KinDescription::morphArms,
                                            &KinDescription::morphLegs,  &KinDescription::morphHead,
                                            &KinDescription::morphEyes,  &KinDescription::morphNose,
                                            &KinDescription::morphLips,  &KinDescription::morphChin};
    for (f32 KinDescription::* morph : morphs)
        dressed.*morph = everyday.*morph;
}

// The instance may take a new appearance: no rebuild under way and no job pending or running.
bool Idle(const EKin* kin) { return kin && kin->GetRebuildState() == EKin::kRebuildIdle && !kin->IsBusy(); }

} // namespace

const char* KinAnimController::CostumeName(s32 outfit)
{
    static constexpr const char* kSwimsuits[3] = {"swimsuit", "swimsuit2", "swimsuit3"};
    static constexpr const char* kNames[11] = {nullptr, "naked",  nullptr,           nullptr, "marriage", "PJ",
                                               "workout", "sci_fi_jumpsuit", "yeti",  "panda",    "robot"};
    if (outfit == 2)
        return kSwimsuits[Random::Next() % 3];
    return outfit >= 0 && outfit < 11 ? kNames[outfit] : nullptr;
}

void KinAnimController::UpdateOutfit()
{
    Person* person = OwnerPerson();
    if (!person || (sOutfitLock && sOutfitLock(person)))
        return;
    const s32 wanted = person->GetPersonData(kFieldOutfit);
    if (wanted == outfit || !Idle(InstanceKin()))
        return;
    bool dressed = false;
    if (const char* name = wanted != kCareerOutfit ? CostumeName(wanted) : nullptr)
        dressed = ApplyCostume(name);
    else if (wanted == kCareerOutfit)
        dressed = ApplyCareerOutfit();
    else
        dressed = RestoreEverydayClothes();
    if (dressed)
        outfit = wanted;
}

bool KinAnimController::ApplyCostume(const char* name)
{
    EKin* kin = InstanceKin();
    KinDescription* current = DescriptionOf(OwnerPerson());
    if (!sCostumes || !kin || !current)
        return false;
    const KinDescription* costume = sCostumes->Find(kin->GetRigIndex(), name);
    // A table without a "PJ" costume of the gender has nothing to dress: the everyday clothes stay on.
    if (!costume)
        return false;
    if (!saved.savedDescription)
        saved.savedDescription = std::make_unique<KinDescription>(*current);
    *current = *costume;
    KeepIdentity(*current, *saved.savedDescription);
    current->Validate();
    return kin->RequestRebuild();
}

bool KinAnimController::RestoreEverydayClothes()
{
    EKin* kin = InstanceKin();
    if (saved.savedDescription) {
        if (KinDescription* current = DescriptionOf(OwnerPerson())) {
            *current = *saved.savedDescription;
            current->Validate();
        }
        saved.savedDescription.reset();
    }
    return kin && kin->RequestRebuild();
}

bool KinAnimController::ApplyCareerOutfit()
{
    Person* person = OwnerPerson();
    const CareerManager* careers = gCareerManager;
    const u8* career = person && careers ? careers->FindCareer(u32(s32(person->GetPersonData(kFieldCareer)))) : nullptr;
    const u8* level = career ? careers->GetLevel(career, person->GetPersonData(kFieldCareerLevel)) : nullptr;
    u32 length = 0;
    const u8* text = level ? careers->GetText(careers->GetLevelWord(level, kLevelOutfitWord), &length) : nullptr;
    if (!text || length == 0)
        return RestoreEverydayClothes();
    // Costume names are narrow: the low byte of each big-endian unit, as the table compares them.
    char name[KinDescription::kNameUnits];
    u32 n = 0;
    for (; n + 1 < sizeof name && n < length; ++n)
        name[n] = char(u8(EBE::Read16(text + 2 * n)));
    name[n] = 0;
    return ApplyCostume(name);
}

s64 KinAnimController::WaitForOutfit()
{
    EKin* kin = InstanceKin();
    Person* person = OwnerPerson();
    if (!kin)
        return 1;   // no character to dress (a stand-in instance): nothing to wait for
    if (!kin->IsInitialised())
        return 2;
    if (person && sOutfitLock && sOutfitLock(person)) {
        kin->SetRebuildPending(false);
        return 1;
    }
    if (person && person->GetPersonData(kFieldOutfit) == outfit && Idle(kin)) {
        kin->SetRebuildPending(false);
        return 1;
    }
    kin->SetRebuildPending(true);
    return 2;
}
