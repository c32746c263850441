// Light instances (see scene/e_light.h).
#include "scene/e_light.h"

#include <cmath>

#include "io/e_stream.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"
#include "sdk_mtx.h"

// Stores and loads the light instances, keeps their bounding boxes, and answers what the light
// grid asks about direction, range, position and colour. Both read entries load the instance part
// first, wrap their stream in a common reader and call the virtual ReadFields, where each class
// lets its parent read before its own part; WriteFields mirrors that order. Reading fields does
// not refresh the box, which UpdateBounds derives from position and radius. Point lights moved
// through SetPosition compare tile and room and raise the shared sLightsMoved flag on a change. A
// portal light derives its position, radius and intensity from the portal it follows.
E_STORABLE_DEFINE(EILight, EInstance, 0)
E_STORABLE_DEFINE(EIAmbLight, EILight, 0)
E_STORABLE_DEFINE(EIDirLight, EILight, 0)
E_STORABLE_DEFINE(EIPointAmbLight, EILight, 0)
E_STORABLE_DEFINE(EIPointLight, EILight, 0)
E_STORABLE_DEFINE(EIPortalPointLight, EILight, 0)
E_STORABLE_DEFINE(EISpotLight, EILight, 0)

u32 EILight::sLightsMoved = 0;

namespace {

// Stops at the first failed read and may leave the output partly written, so callers pass
// temporaries and not a light's fields.
bool ReadVector(ELightBodyReader& stream, f32* out)
{
    return stream.ReadBEF32(out[0]) && stream.ReadBEF32(out[1]) && stream.ReadBEF32(out[2]);
}

void WriteVector(EStorableStream& stream, const f32* v)
{
    for (u32 i = 0; i < 3; ++i)
        stream.WriteBEF32(v[i]);
}

void Copy3(f32* out, const f32* v)
{
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

void Zero3(f32* out) { out[0] = out[1] = out[2] = 0.0f; }

// Lets one virtual ReadFields serve both stream types, since a virtual method cannot be a
// template. It only refers to the stream, which must outlive it.
template <typename Stream> class StreamReader : public ELightBodyReader {
public:
    explicit StreamReader(Stream& stream) : mStream(stream) {}
    bool ReadU8(u8& value) override { return mStream.ReadU8(value); }
    bool ReadBE32(u32& value) override { return mStream.ReadBE32(value); }
    bool ReadBEF32(f32& value) override { return mStream.ReadBEF32(value); }

private:
    Stream& mStream;
};

bool IsTint(const f32* t, f32 value) { return t[0] == value && t[1] == value && t[2] == value; }

} // namespace

// ---- EILight ------------------------------------------------------------------------------------------

EILight::EILight() { flags |= kLight; }

void EILight::Read(EStorableStream& stream)
{
    // The light's fields follow the instance's: a body whose instance part was not read is not aligned.
    if (!ReadBody(stream, EInstance::sClassRecord.loadedVersion))
        return;
    // The result is dropped: after a short or foreign body the light simply keeps the values it
    // had. The box follows later, when OnLevelLoaded calls UpdateBounds.
    ReadLightBody(stream);
}

void EILight::ReadFromFile(EStream& stream)
{
    if (!ReadBody(stream, EInstance::sClassRecord.loadedVersion))
        return;
    ReadLightBody(stream);
}

bool EILight::ReadLightBody(EStorableStream& stream)
{
    StreamReader<EStorableStream> reader(stream);
    return ReadFields(reader);
}

bool EILight::ReadLightBody(EStream& stream)
{
    StreamReader<EStream> reader(stream);
    return ReadFields(reader);
}

void EILight::Write(EStorableStream& stream) const
{
    EInstance::Write(stream);
    WriteFields(stream);
}

bool EILight::ReadFields(ELightBodyReader& stream)
{
    // The version is tested before any byte is taken, and a false here also stops the derived
    // classes, whose fields come after these.
    if (!Readable(EILight::sClassRecord))
        return false;
    u8 on = 0, a = 0, b = 0;
    f32 value = 0.0f;
    f32 rgb[3] = {};
    u32 c = 0;
    // The operands run left to right, so their order is the stored order and has to match
    // WriteFields.
    if (!stream.ReadU8(on) || !stream.ReadU8(a) || !stream.ReadU8(b) || !stream.ReadBEF32(value) ||
        !ReadVector(stream, rgb) || !stream.ReadBE32(c))
        return false;
    // Any nonzero byte becomes 1; the two flags below keep their byte as it is, so that it can be
    // written back unchanged.
    enabled = on != 0 ? 1 : 0;
    flagA = a;
    flagB = b;
    intensity = value;
    Copy3(colour, rgb);
    wordC = c;
    return true;
}

void EILight::WriteFields(EStorableStream& stream) const
{
    stream.WriteU8(enabled != 0 ? 1 : 0);
    // The flags are stored as one byte each, so only values 0 to 255 survive a round trip.
    stream.WriteU8(u8(flagA));
    stream.WriteU8(u8(flagB));
    stream.WriteBEF32(intensity);
    WriteVector(stream, colour);
    stream.WriteBE32(wordC);
}

void EILight::GetLightParams(f32*, f32*, f32*, f32*) const {}

void EILight::GetLightPosition(f32* out) const { Zero3(out); }

void EILight::SetTint(const f32* rgb)
{
    // The changed flag is raised even when the new tint equals the old one.
    Copy3(tint, rgb);
    tintChanged = 1;
}

void EILight::SetUnboundedBox()
{
    // The corners are the largest finite floats. Compare against them instead of taking the box's
    // width: the difference of two corners overflows to infinity.
    const f32 box[6] = {-kMaxExtent, -kMaxExtent, -kMaxExtent, kMaxExtent, kMaxExtent, kMaxExtent};
    SetBounds(box);
}

void EILight::SetSphereBox(const f32* position, f32 radius, u32 bounded)
{
    // An unbounded light ignores position and radius here.
    if (!bounded) {
        SetUnboundedBox();
        return;
    }
    const f32 box[6] = {position[0] - radius, position[1] - radius, position[2] - radius,
                        position[0] + radius, position[1] + radius, position[2] + radius};
    SetBounds(box);
}

// ---- EIAmbLight, EIDirLight ---------------------------------------------------------------------------

void EIAmbLight::GetLightParams(f32* direction, f32* range, f32* position, f32* rgb) const
{
    Zero3(direction);
    *range = 0.0f;
    Zero3(position);
    // Given whether or not the light is enabled; IsOn answers that separately. GetAmbientColour,
    // in contrast, returns black for a light that is off.
    for (u32 i = 0; i < 3; ++i)
        rgb[i] = colour[i] * intensity;
}

void EIAmbLight::GetAmbientColour(const f32*, f32* out) const
{
    Zero3(out);
    if (IsOn())
        for (u32 i = 0; i < 3; ++i)
            out[i] = colour[i] * intensity;
}

void EIDirLight::GetLightParams(f32* out, f32* range, f32* position, f32* rgb) const
{
    Copy3(out, direction);
    *range = 0.0f;
    Zero3(position);
    for (u32 i = 0; i < 3; ++i)
        rgb[i] = colour[i] * intensity;
}

bool EIDirLight::ReadFields(ELightBodyReader& stream)
{
    f32 d[3];
    // The parent adopts its fields before this part is read. If the direction is missing, the
    // light therefore has its new intensity and colour but its old direction.
    if (!EILight::ReadFields(stream) || !Readable(EIDirLight::sClassRecord) || !ReadVector(stream, d))
        return false;
    Copy3(direction, d);
    return true;
}

void EIDirLight::WriteFields(EStorableStream& stream) const
{
    EILight::WriteFields(stream);
    WriteVector(stream, direction);
}

// ---- Sphere lights: the point-ambient, point and portal lights ---------------------------------------------

namespace {

// The fields a sphere light stores after the base light's: position, inner and outer radius, bounded.
struct Sphere {
    // Defaults for a temporary that is filled by ReadSphere and copied into the light only after
    // the whole part was read.
    f32 position[3] = {0.0f, 0.0f, 0.0f};
    f32 inner = 0.0f;
    f32 outer = 0.0f;
    u32 bounded = 0;
};

bool ReadSphere(ELightBodyReader& stream, Sphere& out)
{
    u8 b = 0;
    if (!ReadVector(stream, out.position) || !stream.ReadBEF32(out.inner) || !stream.ReadBEF32(out.outer) ||
        !stream.ReadU8(b))
        return false;
    // Kept as the stored byte, unlike the enabled field: users test it only for zero or nonzero.
    out.bounded = b;
    return true;
}

void WriteSphere(EStorableStream& stream, const f32* position, f32 inner, f32 outer, u32 bounded)
{
    WriteVector(stream, position);
    stream.WriteBEF32(inner);
    stream.WriteBEF32(outer);
    stream.WriteU8(u8(bounded));
}

} // namespace

// Gives a new light a box matching its default fields: position 0 and radius 20 make -20..20 on
// each axis.
EIPointAmbLight::EIPointAmbLight() { UpdateBounds(); }

bool EIPointAmbLight::ReadFields(ELightBodyReader& stream)
{
    Sphere read;
    if (!EILight::ReadFields(stream) || !Readable(EIPointAmbLight::sClassRecord) || !ReadSphere(stream, read))
        return false;
    Copy3(position, read.position);
    innerRadius = read.inner;
    outerRadius = read.outer;
    bounded = read.bounded;
    return true;
}

void EIPointAmbLight::WriteFields(EStorableStream& stream) const
{
    EILight::WriteFields(stream);
    WriteSphere(stream, position, innerRadius, outerRadius, bounded);
}

EIPointLight::EIPointLight() { UpdateBounds(); }

// Shared by the point and portal lights, whose stored layout is the same but whose versions are
// judged by different class records. The values go to the caller's variables because the two adopt
// the position differently. The parent called is EILight, so the point light's own record is not
// tested for a portal light.
bool EIPointLight::ReadPointFields(ELightBodyReader& stream, const EClassRecord& record, f32* at, f32& inner,
                                   f32& outer, u32& isBounded)
{
    Sphere read;
    if (!EILight::ReadFields(stream) || !Readable(record) || !ReadSphere(stream, read))
        return false;
    Copy3(at, read.position);
    inner = read.inner;
    outer = read.outer;
    isBounded = read.bounded;
    return true;
}

bool EIPointLight::ReadFields(ELightBodyReader& stream)
{
    f32 at[3];
    f32 inner = 0.0f, outer = 0.0f;
    u32 isBounded = 0;
    if (!ReadPointFields(stream, EIPointLight::sClassRecord, at, inner, outer, isBounded))
        return false;
    // Copied straight in, so the tile and room fields do not follow the stored position until
    // SetPosition is called.
    Copy3(position, at);
    innerRadius = inner;
    outerRadius = outer;
    bounded = isBounded;
    return true;
}

void EIPointLight::WriteFields(EStorableStream& stream) const
{
    EILight::WriteFields(stream);
    f32 at[3];
    GetLightPosition(at);
    WriteSphere(stream, at, innerRadius, outerRadius, bounded);
}

void EIPointLight::GetLightPosition(f32* out) const { Copy3(out, position); }

void EIPointLight::GetLightParams(f32* direction, f32* range, f32* at, f32* rgb) const
{
    *range = outerRadius * kRangeScale;
    GetLightPosition(at);
    // The tint is multiplied in per channel below: 0.4 in each channel with tint (1, 0.5, 0.5)
    // gives (0.4, 0.2, 0.2). A black tint has to be left out, as it would put the light out.
    for (u32 i = 0; i < 3; ++i)
        rgb[i] = colour[i] * intensity;
    // White and black tints both mean "no room colour".
    if (!IsTint(tint, 0.0f) && !IsTint(tint, 1.0f))
        for (u32 i = 0; i < 3; ++i)
            rgb[i] *= tint[i];
    Zero3(direction);
}

void EIPointLight::GetIntensityAt(const f32* point, f32* out) const
{
    const f32 dx = point[0] - position[0];
    const f32 dy = point[1] - position[1];
    // Height is ignored, so points above one another get the same answer.
    const f32 d = std::sqrt(dx * dx + dy * dy);
    f32 result = intensity != 0.0f ? intensity : 0.5f;
    // The zero test avoids a division by zero; right at the light the plain intensity counts. With
    // outer radius 20 and intensity 1, distance 10 gives (20 / 40)^2 = 0.25, distance 5 gives 1,
    // and distance 2.5 gives 4, which is held at 1.
    if (d != 0.0f && bounded) {
        const f32 falloff = outerRadius / (4.0f * d);
        result *= falloff * falloff;
    }
    *out = result > 1.0f ? 1.0f : result;
}

void EIPointLight::SetPosition(const f32* at)
{
    Copy3(position, at);
    // Without a locate callback the room counts as 0. As lightRoom starts at -1, a first call that
    // finds room 0 registers as a move even on tile (0, 0).
    s16 floor = 0, where = 0;
    if (locate)
        locate(locateContext, 0, &floor, &where);
    const s32 x = ELightTile(at[0]);
    const s32 y = ELightTile(at[1]);
    // Moving from x 3.2 to 3.9 stays on tile 3 and raises nothing, though the exact position is
    // stored. The box is not rebuilt here.
    if (x != tileX || y != tileY || where != lightRoom) {
        tileX = x;
        tileY = y;
        lightRoom = where;
        sLightsMoved = 1;
    }
}

// Outer radius 20 and intensity 1 give 1 x 5 x 5 = 25.
f32 EIPointLight::GetStrength() const
{
    const f32 r = outerRadius * kRangeScale;
    return intensity * r * r;
}

// ---- EIPortalPointLight -------------------------------------------------------------------------------

namespace {

// Per portal kind (1 door, 2 and 3 the window kinds): outer radius and intensity indoors-facing ([1], the
// light's own side is a room) or outdoors-facing ([0]), and the height the light stands at.
struct PortalKind {
    f32 radius[2];
    f32 height;
    f32 intensity[2];
};

// Indexed by kind - 1, in the order door and then the two window kinds.
constexpr PortalKind kPortalKinds[3] = {
    {{7.0f, 14.0f}, 2.0f, {0.24f, 0.4f}},
    {{6.0f, 8.0f}, 2.5f, {0.22f, 0.4f}},
    {{12.0f, 24.0f}, 1.0f, {0.28f, 0.4f}},
};

constexpr f32 kPortalStandOff = 0.8f;      // how far in front of (side 0) or behind (side 1) the portal

} // namespace

EIPortalPointLight::EIPortalPointLight()
{
    // The same radius and intensity as a door facing outdoors, until a portal is set.
    innerRadius = 0.0f;
    outerRadius = 7.0f;
    intensity = 0.24f;
    bounded = 1;
    enabled = 1;
    const f32 origin[3] = {0.0f, 0.0f, 0.0f};
    SetPosition(origin);
    // The parent's constructor built its box for radius 20; this one brings it to -7..7 around the
    // origin.
    UpdateBounds();
}

void EIPortalPointLight::SetPortal(EInstance* portalInstance, u32 portalSide)
{
    // The portal is not owned, and Update reads through the pointer, so it has to stay alive or be
    // replaced by null first. Setting null leaves the light where it is, with the callbacks it
    // copied earlier.
    portal = portalInstance;
    side = portalSide;
    Update();
}

void EIPortalPointLight::Update()
{
    // A light that no portal carries stays where it is.
    if (!portal)
        return;
    // The callbacks have to be taken before Locate is called below, as the room they report
    // selects the radius and intensity, and SetPosition uses them too.
    if (side == 0) {
        locate = portal->locate;
        locateContext = portal->locateContext;
        locate2 = portal->locate2;
        locate2Context = portal->locate2Context;
    } else {
        // The room behind the wall becomes this light's own.
        locate = portal->locate2;
        locateContext = portal->locate2Context;
        locate2 = portal->locate;
        locate2Context = portal->locateContext;
    }
    EMatrix4 world;
    portal->GetMatrix(world);
    // The offset lies along the portal's own y axis and turns with it. For an unrotated portal at
    // y 5, side 0 stands at 5.8 and side 1 at 4.2.
    const EVector3 local{0.0f, side == 0 ? kPortalStandOff : -kPortalStandOff, 0.0f};
    EVector3 at;
    EMatrix4::TransformPoint(at, local, world);
    s16 floor = 0, where = 0;
    Locate(0, &floor, &where);
    // Room 0 selects the outdoors column, any other room the indoors one.
    const u32 index = where != 0 ? 1 : 0;
    // An unset kind counts as a door. A kind above 3 keeps the current radius and intensity and
    // the height that comes from the matrix.
    const u32 kind = portal->reservedA != 0 ? portal->reservedA : 1;
    if (kind >= 1 && kind <= 3) {
        const PortalKind& k = kPortalKinds[kind - 1];
        outerRadius = k.radius[index];
        intensity = k.intensity[index];
        // Replaces the transformed height instead of adding to it. A door light whose own side is
        // a room gets radius 14, intensity 0.4 and z 2.
        at.z = k.height;
    }
    const f32 position3[3] = {at.x, at.y, at.z};
    SetPosition(position3);
}

void EIPortalPointLight::GetLightParams(f32* direction, f32* range, f32* at, f32* rgb) const
{
    *range = outerRadius * kRangeScale;
    GetLightPosition(at);
    Zero3(direction);
    s16 floor = 0, own = 0, far = 0;
    Locate(0, &floor, &own);
    Locate2(0, &floor, &far);
    // With the same room on both sides the light answers black, though still with its range and
    // position. IsOn makes the same comparison, so keep the two in step. Unlike the point light,
    // the portal light applies no tint.
    if (own == far) {
        Zero3(rgb);
        return;
    }
    for (u32 i = 0; i < 3; ++i)
        rgb[i] = colour[i] * intensity;
}

bool EIPortalPointLight::IsOn() const
{
    s16 floor = 0, own = 0, far = 0;
    Locate(0, &floor, &own);
    Locate2(0, &floor, &far);
    return own != far && enabled != 0;
}

bool EIPortalPointLight::ReadFields(ELightBodyReader& stream)
{
    f32 at[3];
    f32 inner = 0.0f, outer = 0.0f;
    u32 isBounded = 0;
    // The portal light's record sits directly under EILight's: its own version governs these fields.
    if (!ReadPointFields(stream, EIPortalPointLight::sClassRecord, at, inner, outer, isBounded))
        return false;
    // These hold only until Update runs with a portal of a known kind, which sets the outer radius
    // from the table again.
    innerRadius = inner;
    outerRadius = outer;
    bounded = isBounded;
    // Through SetPosition, so that the light's tile and room follow the stored position.
    SetPosition(at);
    return true;
}

void EIPortalPointLight::WriteFields(EStorableStream& stream) const { EIPointLight::WriteFields(stream); }

// ---- EISpotLight --------------------------------------------------------------------------------------

EISpotLight::EISpotLight() { UpdateBounds(); }

void EISpotLight::UpdateBounds()
{
    f32 box[6];
    // Start from the full box; the cone then cuts it per axis. An unbounded light is cut as well,
    // so one pointing straight down still ends at its own height.
    if (bounded) {
        for (u32 i = 0; i < 3; ++i) {
            box[i] = position[i] - outerRadius;
            box[3 + i] = position[i] + outerRadius;
        }
    } else {
        for (u32 i = 0; i < 3; ++i) {
            box[i] = -kMaxExtent;
            box[3 + i] = kMaxExtent;
        }
    }
    // The angle to each axis comes from the normalised direction with the cosine held in -1..1, so that
    // rounding cannot make acos answer NaN; a zero direction has no cone and keeps the whole box.
    Vec d{direction[0], direction[1], direction[2]};
    if (PSVECMag(&d) != 0.0f) {
        PSVECNormalize(&d, &d);
        // Half the cone plus a quarter turn: an axis at least this far from the centre line is not
        // reached by any ray of the cone. At the default 45 degrees the limit is 112.5. Pointing
        // down, the +z axis is 180 degrees away, so the top drops to the light's z, while x and y
        // lie at 90 and stay whole.
        const f32 limit = 1.5707964f + outerAngle * 0.5f;
        const f32 components[3] = {d.x, d.y, d.z};
        for (u32 i = 0; i < 3; ++i) {
            const f32 c = components[i] > 1.0f ? 1.0f : components[i] < -1.0f ? -1.0f : components[i];
            if (std::acos(c) >= limit)
                box[3 + i] = position[i];
            else if (std::acos(-c) >= limit)
                box[i] = position[i];
        }
    }
    SetBounds(box);
    // The stored angles span the full cone, hence the halves. The cosines are computed only here,
    // so a change of angle needs another UpdateBounds.
    cosInnerHalf = std::cos(innerAngle * 0.5f);
    cosOuterHalf = std::cos(outerAngle * 0.5f);
}

bool EISpotLight::ReadFields(ELightBodyReader& stream)
{
    f32 d[3], at[3];
    f32 inner = 0.0f, outer = 0.0f, innerCone = 0.0f, outerCone = 0.0f;
    u8 isBounded = 0;
    // Direction comes before position, and the bounded byte comes last, after both cone angles.
    // The order is tied to WriteFields.
    if (!EILight::ReadFields(stream) || !Readable(EISpotLight::sClassRecord) || !ReadVector(stream, d) ||
        !ReadVector(stream, at) || !stream.ReadBEF32(inner) || !stream.ReadBEF32(outer) ||
        !stream.ReadBEF32(innerCone) || !stream.ReadBEF32(outerCone) || !stream.ReadU8(isBounded))
        return false;
    Copy3(direction, d);
    Copy3(position, at);
    innerRadius = inner;
    outerRadius = outer;
    innerAngle = innerCone;
    outerAngle = outerCone;
    // The box and both cosines still belong to the old values at this point, until UpdateBounds
    // runs.
    bounded = isBounded;
    return true;
}

void EISpotLight::WriteFields(EStorableStream& stream) const
{
    EILight::WriteFields(stream);
    WriteVector(stream, direction);
    WriteVector(stream, position);
    stream.WriteBEF32(innerRadius);
    stream.WriteBEF32(outerRadius);
    stream.WriteBEF32(innerAngle);
    stream.WriteBEF32(outerAngle);
    stream.WriteU8(u8(bounded));
}
