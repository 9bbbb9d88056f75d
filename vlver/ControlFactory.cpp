// SPDX-License-Identifier: MIT
// The class factory of VL_Ver_Cnt.
#include "ControlFactory.h"

#include "VL_Ver_Cnt.h"

namespace VLVer {

namespace {
int g_objects = 0;
int g_locks = 0;
} // namespace

ControlFactory &ControlFactory::instance()
{
    static ControlFactory factory;
    return factory;
}

std::unique_ptr<Component::Control> ControlFactory::create()
{
    return std::make_unique<VL_Ver_Cnt>();
}

void ControlFactory::lock(bool locked)
{
    // An unlock without a lock must not drive the count negative.
    if (locked)
        ++g_locks;
    else if (g_locks > 0)
        --g_locks;
}

void ControlFactory::objectCreated() { ++g_objects; }
void ControlFactory::objectDestroyed() { --g_objects; }
bool ControlFactory::canUnload() { return g_objects == 0 && g_locks == 0; }

} // namespace VLVer
