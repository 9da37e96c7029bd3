#pragma once

#include "platform/runtime/ObjCRuntime.h"

#include <memory>

namespace qv {

// Sends a message through the receiver's method table, so replaced implementations take effect:
//   qv::msgSend<void, bool>(browser, "_updateBarItemsAnimated:", true);
// Answers false / nullopt (a message to nil) when the receiver is null, has no such method, or the method has
// another signature than <R, Args...>.
template<class R, class... Args>
SendResult<R> msgSend(NSObject* receiver, const SEL& selector, std::type_identity_t<Args>... args)
{
    if (!receiver)
        return {};
    IMP imp = class_getMethodImplementation(receiver->getClass(), selector);
    return imp.template call<R, Args...>(receiver, selector, std::forward<Args>(args)...);
}

template<class R, class... Args, class T>
SendResult<R> msgSend(const std::shared_ptr<T>& receiver, const SEL& selector, std::type_identity_t<Args>... args)
{
    static_assert(std::is_base_of_v<NSObject, T>);
    return msgSend<R, Args...>(static_cast<NSObject*>(const_cast<std::remove_const_t<T>*>(receiver.get())), selector,
        std::forward<Args>(args)...);
}

// [super selector]: starts the lookup at the given class instead of the receiver's own.
template<class R, class... Args>
SendResult<R> msgSendSuper(
    NSObject* receiver, Class superclass, const SEL& selector, std::type_identity_t<Args>... args)
{
    if (!receiver)
        return {};
    IMP imp = class_getMethodImplementation(superclass, selector);
    return imp.template call<R, Args...>(receiver, selector, std::forward<Args>(args)...);
}

} // namespace qv
