#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

class NSObject;

// A selector is its name, keywords and colons included ("imageEditor:didFinishEdittingWithImage:withSender:").
using SEL = std::string;

namespace qv {

// What a checked call answers: for void, whether the call was made; otherwise the result, or nullopt when the
// call could not be made (no object, no method, or another signature).
template<class R> struct SendResultOf {
    using type = std::optional<R>;
};
template<> struct SendResultOf<void> {
    using type = bool;
};
template<class R> using SendResult = typename SendResultOf<R>::type;

template<class T> constexpr const char* objectCode()
{
    if constexpr (requires { typename T::element_type; })
        return "@"; // shared_ptr / weak_ptr to an object
    else
        return "?";
}

// The one-letter codes the device's type strings use; anything else is "?".
template<class T> constexpr const char* typeCode()
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<U>)
        return "v";
    else if constexpr (std::is_same_v<U, bool>)
        return "B";
    else if constexpr (std::is_same_v<U, char> || std::is_same_v<U, signed char>)
        return "c";
    else if constexpr (std::is_same_v<U, unsigned char>)
        return "C";
    else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>)
        return sizeof(U) == 8 ? "q" : (sizeof(U) == 2 ? "s" : "i");
    else if constexpr (std::is_integral_v<U>)
        return sizeof(U) == 8 ? "Q" : (sizeof(U) == 2 ? "S" : "I");
    else if constexpr (std::is_same_v<U, float>)
        return "f";
    else if constexpr (std::is_same_v<U, double>)
        return "d";
    else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<NSObject, std::remove_pointer_t<U>>)
        return "@";
    else if constexpr (std::is_same_v<U, std::string>)
        return "@";
    else
        return objectCode<U>();
}

template<class R, class... Args> std::string typeEncodingOf()
{
    std::string types = typeCode<R>();
    types += "@:";
    ((types += typeCode<Args>()), ...);
    return types;
}

// The identity of a method's C++ signature: result and decayed parameter types, receiver and selector implied.
template<class R, class... Args> using Signature = R(std::decay_t<Args>...);

} // namespace qv

// A method implementation: a shared, immutable, type-erased callable invoked as (self, selector, arguments...).
// It remembers its C++ signature, so a call with other types is refused instead of misinterpreting arguments.
// Copies share the callable; two IMPs compare equal when they are copies of one another.
class IMP {
public:
    IMP() = default;

    // Wraps a callable taking (NSObject* self, const SEL& cmd, Args...) or (NSObject* self, Args...).
    template<class R, class... Args, class F> static IMP make(F&& fn)
    {
        static_assert(!std::is_reference_v<R>, "methods answer values");
        using Fn = std::function<R(NSObject*, const SEL&, std::decay_t<Args>...)>;
        Fn wrapped;
        if constexpr (std::is_invocable_v<F&, NSObject*, const SEL&, std::decay_t<Args>&&...>) {
            wrapped = std::forward<F>(fn);
        } else {
            static_assert(std::is_invocable_v<F&, NSObject*, std::decay_t<Args>&&...>,
                "the callable must take (NSObject*, [const SEL&,] Args...)");
            wrapped = [f = std::forward<F>(fn)](NSObject* self, const SEL&, std::decay_t<Args>... args) mutable -> R {
                return f(self, std::move(args)...);
            };
        }
        IMP imp;
        imp.m_callable = std::make_shared<const Fn>(std::move(wrapped));
        imp.m_signature = typeid(qv::Signature<R, Args...>);
        imp.m_types = qv::typeEncodingOf<R, Args...>();
        return imp;
    }

    // Binds a C++ member function of T as the implementation. A receiver that is not a T gets no call and the
    // result type's empty value.
    template<class T, class R, class... Args> static IMP method(R (T::*fn)(Args...))
    {
        return make<R, Args...>([fn](NSObject* self, std::decay_t<Args>... args) -> R {
            auto* object = dynamic_cast<T*>(self);
            if (!object) {
                if constexpr (std::is_void_v<R>)
                    return;
                else
                    return R {};
            }
            return (object->*fn)(std::move(args)...);
        });
    }
    template<class T, class R, class... Args> static IMP method(R (T::*fn)(Args...) const)
    {
        return make<R, Args...>([fn](NSObject* self, std::decay_t<Args>... args) -> R {
            auto* object = dynamic_cast<const T*>(self);
            if (!object) {
                if constexpr (std::is_void_v<R>)
                    return;
                else
                    return R {};
            }
            return (object->*fn)(std::move(args)...);
        });
    }

    explicit operator bool() const { return m_callable != nullptr; }
    bool operator==(const IMP& other) const { return m_callable == other.m_callable; }

    // The device's type string, such as "v@:B".
    const std::string& typeEncoding() const { return m_types; }
    std::type_index signature() const { return m_signature; }
    template<class R, class... Args> bool hasSignature() const
    {
        return m_callable && m_signature == std::type_index(typeid(qv::Signature<R, Args...>));
    }

    // Calls the implementation when it has exactly this signature; otherwise answers an empty result.
    template<class R, class... Args>
    qv::SendResult<R> call(NSObject* self, const SEL& cmd, std::type_identity_t<Args>... args) const
    {
        using Fn = std::function<R(NSObject*, const SEL&, std::decay_t<Args>...)>;
        if (!hasSignature<R, Args...>())
            return {};
        const auto& fn = *static_cast<const Fn*>(m_callable.get());
        if constexpr (std::is_void_v<R>) {
            fn(self, cmd, std::forward<Args>(args)...);
            return true;
        } else {
            return std::optional<R>(fn(self, cmd, std::forward<Args>(args)...));
        }
    }

private:
    std::shared_ptr<const void> m_callable;
    std::type_index m_signature { typeid(void) };
    std::string m_types;
};
