// Light instances: the scene instances a level keeps in its listed instances and hands to the other
// instances through its light grid (scene/e_lightgrid.h).
//
// `EILight` is the base: it is on or off, has an intensity, a colour (0..1 per channel) and a tint, the room
// colour the level applies to every point light of a room. Six classes derive from it:
//   EIAmbLight         ambient light everywhere (kind 1)
//   EIDirLight         directional light, the sun (kind 2)
//   EIPointAmbLight    ambient light within a radius (kind 0: the grid does not take it)
//   EIPointLight       point light with a radius, placed on the lot's tile grid (kind 3)
//   EIPortalPointLight point light a door or window carries on one side of its wall (kind 4)
//   EISpotLight        a cone (kind 0)
// The grid ranks and lights with the range `GetLightParams` gives, a quarter of the outer radius.
//
// Stored body, after the `EInstance` body, big-endian, read only when the class's stored version is 0: u8
// enabled, u8 flag A, u8 flag B, f32 intensity, 3 x f32 colour, u32 word C; then each class's fields in the
// order of its `Write`. A class part of another version, or one cut short, leaves that class's fields and
// those of the classes derived from it as they were; the tint, the tile fields, the room, the side and the portal are not
// stored. Flag A, flag B and word C carry no meaning here: they are kept and written back.
//
// Moving a point light to another tile or room sets the global lights-moved flag, which the level's light
// grid reads and clears on its next update. Application thread only.
#pragma once

#include "base/e_types.h"
#include "scene/e_instance.h"

class EStream;

// The tile a world coordinate lies in (truncated), for any float: positions come from level files, so a
// value past the range of s32 is held at its end and NaN is tile 0 instead of an undefined conversion.
inline s32 ELightTile(f32 v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483520.0f)
        return 2147483520;
    if (v <= -2147483648.0f)
        return -2147483647 - 1;
    return s32(v);
}

// The reads a light body makes, from a storable stream or a plain file stream alike.
class ELightBodyReader {
public:
    virtual ~ELightBodyReader() = default;
    virtual bool ReadU8(u8& value) = 0;
    virtual bool ReadBE32(u32& value) = 0;
    virtual bool ReadBEF32(f32& value) = 0;
};

class EILight : public EInstance {
    E_STORABLE_DECLARE(EILight)

public:
    // The kinds GetLightType answers.
    static constexpr s32 kKindNone = 0;
    static constexpr s32 kKindAmbient = 1;
    static constexpr s32 kKindDirectional = 2;
    static constexpr s32 kKindPoint = 3;
    static constexpr s32 kKindPortal = 4;
    static constexpr f32 kMaxExtent = 3.4028235e38f;    // the unbounded box's corners

    EILight();

    void Read(EStorableStream& stream) override;
    void ReadFromFile(EStream& stream) override;        // the same body from a plain stream
    void Write(EStorableStream& stream) const override;
    void OnLevelLoaded() override { UpdateBounds(); }

    // Outputs of GetLightParams: direction (3), range, position (3), colour (3). A class that has none
    // leaves them alone.
    virtual void GetLightParams(f32* direction, f32* range, f32* position, f32* colour) const;
    virtual void GetIntensityAt(const f32* point, f32* intensity) const { (void)point; (void)intensity; }
    virtual void UpdateBounds() {}
    virtual s32  GetLightType() const { return kKindNone; }
    virtual void GetLightPosition(f32* out) const;      // (0, 0, 0)
    virtual bool IsOn() const { return enabled != 0; }
    virtual f32  GetRange() const { return 0.0f; }

    void SetTint(const f32* rgb);                       // sets the tint-changed flag

    // The light's part of the body (after the instance's): true when every class of the chain read its part.
    bool ReadLightBody(EStorableStream& stream);
    bool ReadLightBody(EStream& stream);

    u32 flagA = 1;
    u32 flagB = 0;
    u32 wordC = 0;
    u32 enabled = 1;
    f32 intensity = 1.0f;
    f32 colour[3] = {1.0f, 1.0f, 1.0f};
    f32 tint[3] = {1.0f, 1.0f, 1.0f};
    u32 tintChanged = 1;

    // Set when a point light changes tile or room; the light grid rebuilds and clears it.
    static u32 sLightsMoved;

protected:
    // Each class reads and writes its own fields after its parent's. ReadFields reads everything into
    // temporaries and adopts them only when all were there; false leaves the light alone.
    virtual bool ReadFields(ELightBodyReader& stream);
    virtual void WriteFields(EStorableStream& stream) const;
    // Whether this class's fields are of the readable version (its class record's loaded version is 0).
    static bool Readable(const EClassRecord& record) { return record.loadedVersion == 0; }

    void SetUnboundedBox();
    void SetSphereBox(const f32* position, f32 radius, u32 bounded);
};

class EIAmbLight : public EILight {
    E_STORABLE_DECLARE(EIAmbLight)

public:
    EIAmbLight() = default;

    void GetLightParams(f32* direction, f32* range, f32* position, f32* colour) const override;
    void UpdateBounds() override { SetUnboundedBox(); }
    s32  GetLightType() const override { return kKindAmbient; }
    // (0, 0, 0), or colour x intensity when on; the point is not used.
    void GetAmbientColour(const f32* point, f32* out) const;
};

class EIDirLight : public EILight {
    E_STORABLE_DECLARE(EIDirLight)

public:
    EIDirLight() = default;

    void GetLightParams(f32* direction, f32* range, f32* position, f32* colour) const override;
    void UpdateBounds() override { SetUnboundedBox(); }
    s32  GetLightType() const override { return kKindDirectional; }

    f32 direction[3] = {0.0f, 0.0f, -1.0f};

protected:
    bool ReadFields(ELightBodyReader& stream) override;
    void WriteFields(EStorableStream& stream) const override;
};

class EIPointAmbLight : public EILight {
    E_STORABLE_DECLARE(EIPointAmbLight)

public:
    EIPointAmbLight();

    void UpdateBounds() override { SetSphereBox(position, outerRadius, bounded); }

    f32 position[3] = {0.0f, 0.0f, 0.0f};
    f32 innerRadius = 10.0f;
    f32 outerRadius = 20.0f;
    u32 bounded = 1;

protected:
    bool ReadFields(ELightBodyReader& stream) override;
    void WriteFields(EStorableStream& stream) const override;
};

class EIPointLight : public EILight {
    E_STORABLE_DECLARE(EIPointLight)

public:
    static constexpr f32 kRangeScale = 0.25f;          // the grid's range is a quarter of the outer radius

    EIPointLight();

    void GetLightParams(f32* direction, f32* range, f32* position, f32* colour) const override;
    // The intensity (0.5 when it is 0) falling with the horizontal distance d as (outer radius / 4d)^2 when
    // bounded, at most 1.0.
    void GetIntensityAt(const f32* point, f32* intensity) const override;
    void UpdateBounds() override { SetSphereBox(position, outerRadius, bounded); }
    s32  GetLightType() const override { return kKindPoint; }
    void GetLightPosition(f32* out) const override;
    f32  GetRange() const override { return outerRadius; }

    // Stores the position and asks `locate` for the room; a change of tile (truncated x, y) or room is
    // stored and sets the lights-moved flag.
    void SetPosition(const f32* at);
    f32  GetStrength() const;                           // intensity x (outer radius / 4)^2

    f32 position[3] = {0.0f, 0.0f, 0.0f};
    s32 tileX = 0;
    s32 tileY = 0;
    s32 lightRoom = -1;
    f32 innerRadius = 10.0f;
    f32 outerRadius = 20.0f;
    u32 bounded = 1;

protected:
    bool ReadFields(ELightBodyReader& stream) override;
    void WriteFields(EStorableStream& stream) const override;
    // The point-light fields after the base's (position, inner and outer radius, bounded), read when
    // `record`'s loaded version is 0.
    bool ReadPointFields(ELightBodyReader& stream, const EClassRecord& record, f32* at, f32& inner, f32& outer,
                         u32& isBounded);
};

class EIPortalPointLight : public EIPointLight {
    E_STORABLE_DECLARE(EIPortalPointLight)

public:
    EIPortalPointLight();

    // Follows the portal: takes its locate callbacks (side 1 swaps them), stands 0.8 in front of or behind
    // it and takes the radius, height and intensity of the portal's kind.
    void Update() override;
    void GetLightParams(f32* direction, f32* range, f32* position, f32* colour) const override;
    s32  GetLightType() const override { return kKindPortal; }
    // Off when both sides report the same room: it would shine into the room it stands in.
    bool IsOn() const override;
    u32  IsPortalLight() const { return 1; }

    void SetPortal(EInstance* portalInstance, u32 portalSide);

    u32        side = 0;
    EInstance* portal = nullptr;

protected:
    bool ReadFields(ELightBodyReader& stream) override;
    void WriteFields(EStorableStream& stream) const override;
};

class EISpotLight : public EILight {
    E_STORABLE_DECLARE(EISpotLight)

public:
    static constexpr f32 kDegrees = 0.017453292f;

    EISpotLight();

    // The sphere box, cut at the light's position on each axis the cone cannot reach.
    void UpdateBounds() override;

    f32 position[3] = {0.0f, 0.0f, 0.0f};
    f32 direction[3] = {0.0f, 0.0f, -1.0f};
    f32 innerRadius = 10.0f;
    f32 outerRadius = 20.0f;
    f32 innerAngle = 30.0f * kDegrees;                  // radians
    f32 outerAngle = 45.0f * kDegrees;
    u32 bounded = 1;
    f32 cosInnerHalf = 0.0f;
    f32 cosOuterHalf = 0.0f;

protected:
    bool ReadFields(ELightBodyReader& stream) override;
    void WriteFields(EStorableStream& stream) const override;
};
