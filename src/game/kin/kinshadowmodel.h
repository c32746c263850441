// The shadow model of a character: a static model placed in the level beside the character instance (with
// the shadow-caster flag), posed by the instance's animation player and standing under the person's body
// centre. The instance makes and deletes it.
#pragma once

#include "scene/e_istaticmodel.h"

class Person;

class KinShadowModel : public EIStaticModel {
public:
    explicit KinShadowModel(Person* person) : mPerson(person) {}
    ~KinShadowModel() override { mPerson = nullptr; }
    KinShadowModel(const KinShadowModel&) = delete;
    KinShadowModel& operator=(const KinShadowModel&) = delete;

    // Where the shadow falls: tracked point 2 of the person's animation controller (the body centre) at z 0.
    void    GetShadowCenter(f32* out) const override;
    // The model's shadow, then the flagged props of the person's animation controller in the same pass.
    void    DrawShadow(ERenderContext* context) override;
    Person* GetPerson() const { return mPerson; }

    u32 stateWord = 0;   // set to 1 by the instance that makes it

private:
    Person* mPerson;
};
