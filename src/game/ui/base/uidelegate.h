// One member function bound to one object, called later by code that knows neither.
//
// Every screen target hands its five operations to the UI framework this way, and a dialog's owner hands the
// dialog screen its three answers. A delegate is a plain value of three fields in this order: the member
// (which member function, virtual or not, with the this-adjustment to the class that declares it), the object
// and the invoker (the routine that knows the object's class and the member's signature). A virtual member is
// looked up when the delegate is called, so the override of the object's class at that time runs; a member of
// a base that does not start the object is called with `this` at that base, whether it was named through the
// object's class or through the base.
//
// Holders (the handler lists, the frame-callback lists, the dialog screen) keep the delegate's address, not a
// copy, and compare addresses only: two delegates with equal fields at two addresses are two delegates. So a
// delegate handed to a holder stays where it is until it is withdrawn.
//
// Binding a null object gives an unbound delegate (no member, no object); no holder calls one. Binding and
// calling allocate nothing. The caller of `Call` names the result and argument types exactly as bound; the
// role helpers below (`CallGet`, `CallSet`, ...) fix them for the roles the framework uses.
// Application thread only.
#pragma once

#include <cstring>
#include <type_traits>

#include "base/e_types.h"

class ERenderDevice;

struct UIDelegate {
    // A pointer to a member function of any class fits here (the ABI's pointer and this-adjustment).
    static constexpr u32 kMemberBytes = 16;

    alignas(8) u8 member[kMemberBytes] = {};
    void* object = nullptr;
    void* invoker = nullptr;

    // Binds `member` (declared in `Owner`, which is `T` or a base of it) on `object`. A null object binds
    // nothing: the member is left null, so the delegate is unbound.
    template <class T, class Owner, class R, class... A>
    void Bind(T* target, R (Owner::*function)(A...))
    {
        static_assert(std::is_base_of_v<Owner, T>, "the member must be the object's or a base's");
        using Member = R (T::*)(A...);
        static_assert(sizeof(Member) <= kMemberBytes);
        std::memset(member, 0, sizeof(member));
        object = target;
        if (target) {
            const Member converted = function;   // carries the adjustment to the declaring base
            std::memcpy(member, &converted, sizeof(converted));
        }
        R (*routine)(const UIDelegate&, A...) = &InvokeAs<T, R, A...>;
        invoker = reinterpret_cast<void*>(routine);
    }

    // Binds a member of the base `Base` on the base part of `object`: the invoker is made for the base, so the
    // object is converted to it first (a null object stays null, and the delegate is unbound).
    template <class Base, class T, class R, class... A>
    void BindThroughBase(T* target, R (Base::*function)(A...))
    {
        Bind(static_cast<Base*>(target), function);
    }

    void Clear() { *this = UIDelegate{}; }

    bool IsBound() const
    {
        if (object)
            return true;
        for (u8 byte : member)
            if (byte)
                return true;
        return false;
    }

    // Calls the bound member with the arguments as given; the types must be those it was bound with.
    template <class R, class... A>
    R Call(A... arguments) const
    {
        auto routine = reinterpret_cast<R (*)(const UIDelegate&, A...)>(invoker);
        return routine(*this, arguments...);
    }

    // The framework's roles.
    char*     CallGet(const char* name) const { return Call<char*, const char*>(name); }
    void      CallSet(const char* name, const char* value) const { Call<void, const char*, const char*>(name, value); }
    char16_t* CallGetLocalizable(const char* name) const { return Call<char16_t*, const char*>(name); }
    void      CallUpdate() const { Call<void>(); }
    void      CallRender(ERenderDevice* device) const { Call<void, ERenderDevice*>(device); }

private:
    template <class T, class R, class... A>
    static R InvokeAs(const UIDelegate& delegate, A... arguments)
    {
        R (T::*function)(A...);
        std::memcpy(&function, delegate.member, sizeof(function));
        return (static_cast<T*>(delegate.object)->*function)(arguments...);
    }
};
static_assert(std::is_trivially_copyable_v<UIDelegate>);
