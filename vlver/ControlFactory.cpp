// SPDX-License-Identifier: MIT
// The class factory of VL_Ver_Cnt.
#include "ControlFactory.h"

#include "VL_Ver_Cnt.h"

#include <new>

namespace VLVer {

namespace {
long g_objects = 0;
long g_locks = 0;
} // namespace

ControlFactory &ControlFactory::instance()
{
    static ControlFactory factory;
    return factory;
}

void ControlFactory::objectCreated() { ++g_objects; }
void ControlFactory::objectDestroyed() { --g_objects; }
bool ControlFactory::canUnload() { return g_objects == 0 && g_locks == 0; }

Component::Result ControlFactory::queryInterface(const QUuid &iid, void **object)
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
    objectCreated();
    return 2;
}

std::uint32_t ControlFactory::release()
{
    objectDestroyed();
    return 1;
}

Component::Result ControlFactory::createInstance(Component::Unknown *outer, const QUuid &iid, void **object)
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
    // An unlock without a lock must not drive the count negative.
    if (lock)
        ++g_locks;
    else if (g_locks > 0)
        --g_locks;
    return Component::Results::Ok;
}

} // namespace VLVer
