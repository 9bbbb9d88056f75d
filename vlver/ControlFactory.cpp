// SPDX-License-Identifier: MIT
#include "ControlFactory.h"

#include "VL_Ver_Cnt.h"

namespace VLVer {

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
    s_locks = locked ? s_locks + 1 : qMax(0, s_locks - 1);
}

} // namespace VLVer
