// The events of a person's animations (see animation/events/animevents.h).
#include "animation/events/animevents.h"

#include <cstring>

#include "anim/e_ranim.h"
#include "animation/animateprimitives.h"
#include "animation/events/animeffects.h"
#include "body/kinbody.h"
#include "characters/animeventwindow.h"
#include "data/e_quickdata.h"
#include "effects/e_reffectsattachment.h"
#include "input/e_controllermanager.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "base/e_endian.h"
#include "registry/gameregistry.h"
#include "registry/settingsblock.h"
#include "resource/e_resourcesets.h"
#include "scene/e_istaticmodel.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/objectlocation.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/soundcontroller.h"
#include "text/e_crc.h"
#include "text/e_format.h"
#include "text/e_scan.h"

namespace AnimEvents {

namespace {

// ShoeOf asks the body for the part in this slot to learn the shoes' model.
constexpr u32 kShoesSlot = 16;
constexpr u32 kHeelModels[] = {0x85247A5A, 0xE7C08848, 0x27CDDD8F, 0xC963D71B};
constexpr s32 kHiddenObjectFlag = 0x2;

// Null both for a controller without an owner and for an owner that is not a Person, so callers
// must check the result.
Person* PersonOf(const KinAnimController& controller)
{
    PersonInterface* owner = controller.GetOwner();
    return owner ? dynamic_cast<Person*>(owner) : nullptr;
}

// Sounds of a controller without a person are queued under object id 0.
s16 OwnerId(const KinAnimController& controller)
{
    const Person* person = PersonOf(controller);
    return person ? person->GetObjectId() : s16(0);
}

// Adapts the controller's hook to DispatchEventWindow by unpacking the window; a null controller
// fires nothing.
void Fire(KinAnimController* controller, const u32* record, const KinEventWindow& window, u32 fx)
{
    if (controller)
        DispatchEventWindow(*controller, record, window.start, window.length, window.backwards, fx);
}

// The id is made from the name just as PrepareAnimEvents makes it, so the sound prepared there is
// the one queued here. Without a sound controller the request is dropped.
void QueueSound(const KinAnimController& controller, const char* name)
{
    if (gSoundController)
        gSoundController->QueueSound(EResourceNameToId(name), OwnerId(controller));
}

// The objects standing on a tile that propose a surface, with their priority (the lowest wins).
struct SurfaceObject {
    u32 typeId;
    s32 surface;
    s32 priority;
};
// Each type id appears once, so the order of the rows does not matter, only the priority. A puddle
// (2) on a carpet (3) sounds like a puddle, whichever object is found first.
constexpr SurfaceObject kSurfaceObjects[] = {
    {0x7F907075, kTrash, 1},  {0x3E7470F6, kPuddle, 2},
    {0x301E9EB1, kCarpet, 3}, {0xF9F00064, kCarpet, 3}, {0xD5A2B52B, kCarpet, 3}, {0x0522C6DC, kCarpet, 3},
    {0x263292AB, kCarpet, 3}, {0x5690F385, kCarpet, 3}, {0x514A105C, kCarpet, 3}, {0x549FBAAC, kCarpet, 3},
    {0x594A30DD, kCarpet, 3}, {0x79FA7E6B, kCarpet, 3},
    {0x51696045, kWood, 4},   {0x51424EBD, kMetal, 5},  {0x63416BA1, kDirt, 6},
};

void StartAttachedEffects(KinAnimController& controller, const REffectsAttachment& attachment)
{
    // Read once for the whole attachment: each effect started here carries the hidden bit when the
    // person is hidden at this moment.
    const u16 hidden = controller.IsPersonHidden() ? KinAttachedEffect::kRequestHidden : 0;
    for (u32 i = 0; i < attachment.records.Count(); ++i) {
        const REffectsAttachment::Record& entry = attachment.records[i];
        // An entry needs an emitter id and a positive b. The byte is read as signed, so 0x80 to
        // 0xFF count as negative and are skipped like 0.
        if (entry.value == 0 || s8(entry.b) <= 0)
            continue;
        controller.ToggleAttachedEffect({s8(entry.b), entry.value, u16(u16(s8(entry.a)) | hidden)}, 0);
    }
}

// The attachment named by the text when it is resident (a load is asked for otherwise); null when not.
REffectsAttachment* TakeAttachment(const char* name, EResource** taken)
{
    *taken = gEffectsAttachmentSet.Get(EResourceNameToId(name));
    REffectsAttachment* attachment = EStorableCast<REffectsAttachment>(*taken);
    // The resource was there but the cast gave no attachment. Its reference is given back here, so
    // the caller owes a release only when the returned pointer is not null, and *taken is null in
    // the other case.
    if (!attachment && *taken) {
        gEffectsAttachmentSet.Release(*taken, true);
        *taken = nullptr;
    }
    return attachment;
}

} // namespace

// Connects three separate places: the controller's event windows reach Fire, effect maps create
// their effects through AttachedEffect::Make, and the animate primitives call PrepareAnimEvents.
// Uninstall must undo the same three.
void Install()
{
    KinAnimController::SetEventHooks({&Fire});
    KinEffectMap::SetMaker(&AttachedEffect::Make);
    animate::SetPrepareEvents(&PrepareAnimEvents);
}

void Uninstall()
{
    KinAnimController::SetEventHooks({});
    KinEffectMap::SetMaker(nullptr);
    animate::SetPrepareEvents(nullptr);
}

// ---- The window and the events ----------------------------------------------------------------------------

void DispatchEventWindow(KinAnimController& controller, const u32* record, s32 from, s32 count, bool backwards,
                         u32 fx)
{
    // A controller may have no animation record for this window; record[0] below is the animation
    // id.
    if (!record)
        return;
    // Only an animation in memory has its events; one still loading fires nothing.
    const ERAnim* anim = EStorableCast<ERAnim>(gAnimationSet.FindById(record[0]));
    if (anim)
        DispatchEvents(controller, *anim, from, count, backwards, fx);
}

void DispatchEvents(KinAnimController& controller, const ERAnim& anim, s32 from, s32 count, bool backwards, u32 fx)
{
    // Set or cleared before the first marker fires, because effects started by the handlers are
    // sorted into the main or the fx map by this flag. Any fx value other than 1 counts as the
    // main animation.
    if (fx == 1)
        controller.flags |= KinAnimController::kFlagFxEvents;
    else
        controller.flags &= ~KinAnimController::kFlagFxEvents;
    AnimEventWindow::ForEach(anim.markers, from, count, backwards, s32(anim.duration),
                             [&controller](const EPooledRecord& marker, s64) {
                                 HandleAnimEvent(controller, s32(marker.word), AnimEventWindow::Text(marker));
                             });
    // The fx animation's mark lasts only while its events fire: an effect the character instance starts or
    // toggles afterwards belongs to the main map, where its toggle finds it again.
    controller.flags &= ~KinAnimController::kFlagFxEvents;
}

void HandleAnimEvent(KinAnimController& controller, s32 type, const char* text)
{
    // Handlers below compare and parse the text directly, so a null must not reach them.
    if (!text)
        text = "";
    switch (type) {
    case kFootstep:
        PlayFootstep(controller, text);
        break;
    case kSound:
        QueueSound(controller, text);
        break;
    case kValue:
        // Stored as u32: a value of -1 is kept as 0xFFFFFFFF, and the reader has to convert it
        // back.
        controller.eventValues.push_back(u32(EAtoi(text)));
        break;
    case kRumble: {
        RumbleRecord record;
        // The record is used only when the look-up succeeds; a missing database is passed on as
        // null, which FindRumbleRecord turns into false.
        if (FindRumbleRecord(gObjectDatabase ? gObjectDatabase->GetObjectsData() : nullptr, text, &record))
            PlayRumble(controller, record);
        break;
    }
    case kSignalTarget: {
        // Without a running action or a target there is nobody to tell: the event is skipped.
        Person* person = PersonOf(controller);
        // The target is asked for only after a running action is confirmed.
        WorldObject* target = person && person->GetRunningAction() ? person->GetRunningTarget() : nullptr;
        if (target)
            target->WakeInModule();
        break;
    }
    case kEffects: {
        EResource* taken = nullptr;
        if (REffectsAttachment* attachment = TakeAttachment(text, &taken)) {
            if (attachment->records.Count() > 0)
                StartAttachedEffects(controller, *attachment);
            // Balances the reference TakeAttachment handed over. It comes after the effects are
            // started because the records are read from this resource.
            gEffectsAttachmentSet.Release(taken, true);
        }
        break;
    }
    case kBloom:
    case kMotionBlur:
    case kDepthOfField:
        // The three types share one handler and are told apart by the type passed on. The person
        // may be null here.
        CameraEffects::ApplyCameraEffect(PersonOf(controller), text, type);
        break;
    default:
        break;
    }
}

// Walks all markers regardless of their time and handles only the two types that need further
// resources. Each reference obtained is released at once, so the caller has nothing to give back.
void PrepareAnimEvents(u32 animId)
{
    const ERAnim* anim = EStorableCast<ERAnim>(gAnimationSet.FindById(animId));
    if (!anim)
        return;
    for (u32 i = 0; i < anim->markers.Count(); ++i) {
        const EPooledRecord& marker = anim->markers[i];
        const char* text = AnimEventWindow::Text(marker);
        if (s32(marker.word) == kSound) {
            if (EResource* sound = gSoundEventSet.Get(EResourceNameToId(text)))
                gSoundEventSet.Release(sound, true);   // kept in memory, ready when the event fires
        } else if (s32(marker.word) == kEffects) {
            EResource* taken = nullptr;
            REffectsAttachment* attachment = TakeAttachment(text, &taken);
            // The emitter ids are stored inside the attachment, so they can be asked for only once
            // it is in memory; the remaining markers are still prepared.
            if (!attachment)
                continue;
            for (u32 e = 0; e < attachment->records.Count(); ++e) {
                const u32 id = attachment->records[e].value;
                if (id == 0)
                    continue;
                if (EResource* emitter = gEmitterSet.Get(id))
                    gEmitterSet.Release(emitter, true);
            }
            gEffectsAttachmentSet.Release(taken, true);
        }
    }
}

// ---- Footsteps --------------------------------------------------------------------------------------------

const char* SurfaceName(s32 surface)
{
    // Indexed by Surface, so the order must follow the enum: 7 is kCarpet and gives "carpet". The
    // words also become part of the sound names built in FootstepName.
    static const char* const kNames[] = {"grass", "trash", "dirt", "sand", "puddle",
                                         "wood", "tile", "carpet", "metal", "concrete"};
    return surface >= 0 && surface < s32(sizeof kNames / sizeof kNames[0]) ? kNames[surface] : nullptr;
}

s32 SurfaceForFloorCategory(s32 category)
{
    // Fourteen categories share ten surfaces: 0 and 9 are both wood, 3 and 4 both grass. A new
    // category has to be added at its own index.
    static const s32 kByCategory[] = {kWood,  kTile, kCarpet, kGrass, kGrass, kTrash,  kDirt,
                                      kSand,  kPuddle, kWood, kTile,  kCarpet, kMetal, kConcrete};
    return category >= 0 && category < s32(sizeof kByCategory / sizeof kByCategory[0]) ? kByCategory[category]
                                                                                       : kNoSurface;
}

// Objects on the tile take precedence over the floor. The person serves only to find the module
// holding the objects; without one, the floor alone decides.
s32 SurfaceOfTile(const WorldObjectImpl* person, const TileLocation& tile)
{
    ObjectModuleImpl* module = person ? person->GetOwnerModule() : nullptr;
    s32 best = kNoSurface, bestPriority = 0;
    if (module) {
        // The chain can hold no more objects than the module, so this bound ends the walk even if
        // the links form a loop.
        s32 guard = module->Count() + 1;
        for (WorldObjectImpl* at = module->GetObjectById(module->GetTileObjectId(tile)); at && guard-- > 0;
             at = at->GetRecordZeroOccupant()) {
            // An object inside another (held, or in a container's slot) is not what the feet touch.
            if (at->GetContainer())
                continue;
            const ObjectType* type = at->GetObjectType();
            const u32 typeId = type ? type->GetTypeId() : 0;
            // Only a strictly lower priority replaces the best so far. With carpet (3), puddle (2)
            // and wood (4) in that order, carpet is taken, puddle replaces it and wood changes
            // nothing. An object without a type has id 0, which matches no row.
            for (const SurfaceObject& proposal : kSurfaceObjects)
                if (proposal.typeId == typeId && (best == kNoSurface || proposal.priority < bestPriority)) {
                    best = proposal.surface;
                    bestPriority = proposal.priority;
                }
        }
    }
    // The room manager is consulted only when no object proposed a surface.
    if (best != kNoSurface)
        return best;
    return gRoomManager ? SurfaceForFloorCategory(gRoomManager->GetFloorCategory(tile)) : kNoSurface;
}

s32 SurfaceUnderPerson(const KinAnimController& controller)
{
    // A negative coordinate lies on no tile, so the step stays silent. It also keeps the rounding
    // below correct, since adding 0.5 and truncating rounds to nearest only for values that are
    // not negative.
    if (controller.positionX < 0.0f || controller.positionY < 0.0f)
        return kNoSurface;
    const Person* person = PersonOf(controller);
    // positionX holds the simulation pair's second coordinate, positionY its first.
    const s32 x = FineToTile(s32(controller.positionX + 0.5f));
    // Rounded to a whole fine unit before the conversion to a tile: 31.6 becomes 32 and 31.4
    // becomes 31.
    const s32 y = FineToTile(s32(controller.positionY + 0.5f));
    return SurfaceOfTile(person, TileLocation(x, y, person ? person->GetLevel() : TileLocation::kGroundLevel));
}

const char* ShoeFor(s32 outfit, u32 shoesModel)
{
    // The outfit is tested first, so heels still on the body in outfit 2 give "bare".
    if (outfit == 1 || outfit == 2 || outfit == 5)
        return "bare";
    for (u32 heel : kHeelModels)
        if (shoesModel == heel)
            return "heel";
    return "shoe";
}

const char* ShoeOf(const KinAnimController& controller)
{
    // Each link may be missing: the instance may not be an EKin, the kin may have no body, the
    // body no shoes. All of these end as model 0, which leaves the choice to the outfit.
    const EKin* kin = dynamic_cast<const EKin*>(controller.GetInstance());
    const KinBody* body = kin ? kin->GetBody() : nullptr;
    const EIStaticModel* shoes = body ? body->GetPart(kShoesSlot) : nullptr;
    return ShoeFor(controller.outfit, shoes ? shoes->GetModelId() : 0);
}

bool FootstepName(char* out, u32 capacity, s32 surface, const char* shoe, const char* stepText)
{
    const char* name = SurfaceName(surface);
    if (!name || !out || capacity == 0)
        return false;
    // Steps "1" and "2" share one sound. Surface 7 with "heel" and "1" gives
    // "footstep_carpet_heel_step"; any other text is used as it stands.
    const char* step = std::strcmp(stepText, "1") == 0 || std::strcmp(stepText, "2") == 0 ? "step" : stepText;
    ESnprintf(out, capacity, "footstep_%s_%s_%s", name, shoe, step);
    return true;
}

void PlayFootstep(KinAnimController& controller, const char* stepText)
{
    char name[kFootstepNameBytes];
    // The name buffer is read only when FootstepName returns true, as it is left unwritten
    // otherwise. A null step text is replaced because FootstepName passes it to strcmp.
    if (FootstepName(name, sizeof name, SurfaceUnderPerson(controller), ShoeOf(controller), stepText ? stepText : ""))
        QueueSound(controller, name);
}

// ---- Rumble -----------------------------------------------------------------------------------------------

bool ReadRumbleRecord(const u8* bytes, u32 size, RumbleRecord* out)
{
    // On failure the output record is left as it was.
    if (!bytes || size < kRumbleRecordBytes)
        return false;
    // The bytes 00 40 00 80 3F 00 00 00 give 64, 128 and 0.5.
    out->first = EBE::Read16(bytes);
    out->second = EBE::Read16(bytes + 2);
    out->third = EBE::ReadF32(bytes + 4);
    return true;
}

bool FindRumbleRecord(const ERQuickData* data, const char* name, RumbleRecord* out)
{
    const u8* element = data ? data->FindElement(kRumbleElement) : nullptr;
    EQuickElement table{};
    // Fetched for its record size, which ReadRumbleRecord checks before reading. The element is
    // non-null only when data is, so data can be used here.
    if (!element || !data->GetElement(element, &table))
        return false;
    const u8* record = static_cast<const u8*>(data->FindRecordInElement(element, name));
    return record && ReadRumbleRecord(record, table.recordSize, out);
}

s32 RumblePortOf(const KinAnimController& controller)
{
    const WorldObjectImpl* person = PersonOf(controller);
    // The null check on the person matters for more than the cast: an empty player selection would
    // otherwise compare equal to a null person and rumble that player's controller.
    if (!gGameRegistry || !person)
        return -1;
    // Selection 1 is tested before 0, which decides the port when both players selected this
    // person.
    if (gGameRegistry->GetPlayerSelection(1) == person)
        return EPlayerPorts::GetPort(1);
    if (gGameRegistry->GetPlayerSelection(0) == person)
        return EPlayerPorts::GetPort(0);
    return -1;
}

void PlayRumble(const KinAnimController& controller, const RumbleRecord& record)
{
    const s32 port = RumblePortOf(controller);
    const SettingsBlock* settings = SettingsBlock::GetCurrent();
    // Written as a negated comparison so that a NaN from the data is rejected along with values at
    // or below the threshold.
    if (port < 0 || !settings || settings->GetRumble() == 0 || !(record.third > kRumbleThreshold))
        return;
    // Only the second value is scaled, from 0..255 to 0..1, so 51 becomes 0.2. The first is passed
    // as its plain number, and the third serves as both of the last two arguments.
    EControllerManager::Rumble(port, f32(record.first), f32(record.second) / 255.0f, record.third, record.third);
}

} // namespace AnimEvents
