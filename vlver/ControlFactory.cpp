// SPDX-License-Identifier: MIT
// The class factory of VL_Ver_Cnt.
#include "ControlFactory.h"

#include "LibraryState.h"
#include "VL_Ver_Cnt.h"

#include <new>

namespace VLVer {

ControlFactory &ControlFactory::instance()
{
    static ControlFactory factory;
    return factory;
}

Component::Result ControlFactory::queryInterface(const Component::Guid &iid, void **object)
{
    if (!object)
        return Component::Results::InvalidPointer;
    *object = nullptr;
    if (iid != Component::UnknownId && iid != Component::ClassFactoryId)
        return Component::Results::NoInterface;
    *object = static_cast<Component::ClassFactory *>(this);
    addRef();
    return Component::Results::Ok;
}

std::uint32_t ControlFactory::addRef()
{
    LibraryState::objectCreated();
    return 2;
}

std::uint32_t ControlFactory::release()
{
    LibraryState::objectDestroyed();
    return 1;
}

Component::Result ControlFactory::createInstance(Component::Unknown *outer, const Component::Guid &iid, void **object)
{
    if (!object)
        return Component::Results::InvalidPointer;
    *object = nullptr;
    if (outer)
        return Component::Results::NoAggregation;
    auto *control = new (std::nothrow) VL_Ver_Cnt;
    if (!control)
        return Component::Results::OutOfMemory;
    const Component::Result result = control->queryInterface(iid, object);
    control->release();
    return result;
}

Component::Result ControlFactory::lockServer(bool lock)
{
    LibraryState::lockServer(lock);
    return Component::Results::Ok;
}

} // namespace VLVer
