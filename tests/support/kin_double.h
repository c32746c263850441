// A person's drawn character for the simulation's tests: it stands where the game's character instance
// stands (kin/kin.h) under the person's character interface, and answers what a test sets: ready once a test
// says so (`ready`), shown or hidden by the person (`visible`), with a shadow beside it that joins a level
// with it; it counts the model refreshes it is asked for and remembers the lot origin it joined with.
//
// A test program that includes this header gives every person the double from its start (the maker is
// installed before the first case runs, and again after every case, so that a case that installs another
// maker or none leaves the next case the double). `Remove` leaves persons without a character. No test
// framework here.
#pragma once

#include "base/e_types.h"
#include "case_reset.h"
#include "scene/e_instance.h"
#include "scene/e_level.h"
#include "simulator/people/person.h"
#include "simulator/people/personkin.h"

class KinDouble : public PersonKin {
public:
    explicit KinDouble(WorldObjectImpl* owner) : PersonKin(owner) { shadow.flags |= EInstance::kShadowCaster; }

    static void Install() { SetMaker([](Person* person) -> PersonKin* { return new KinDouble(person); }); }
    static void Remove() { SetMaker(nullptr); }

    bool       IsReady() const override { return ready; }
    void       SetVisible(bool on) override { visible = on; }
    bool       IsVisible() const override { return visible; }
    EInstance* GetCompanionInstance() override { return &shadow; }
    void       RefreshModel() override { ++refreshes; }
    bool       JoinLevel(ERLevel* to, f32 originY, f32 originX) override
    {
        origin[0] = originY;
        origin[1] = originX;
        if (!to)
            return false;
        if (shadow.GetLevel() != to)
            to->AddInstance(&shadow);
        return level == to || to->AddInstance(this);
    }

    bool           ready = false;
    bool           visible = true;
    u32            refreshes = 0;
    f32            origin[2] = {0.0f, 0.0f};   // the lot's origin (y, x) it last joined with
    EIGameInstance shadow;
};

namespace kindouble {
inline const bool kInstalled = (KinDouble::Install(), casereset::AfterEachCase(&KinDouble::Install));
} // namespace kindouble

// The double behind a person's character (null when the character is another kind, or there is none).
inline KinDouble* KinDoubleOf(PersonKin* kin) { return dynamic_cast<KinDouble*>(kin); }
