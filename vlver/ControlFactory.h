// SPDX-License-Identifier: MIT
// The class factory of VL_Ver_Cnt, and the count of what keeps the library in use.
#pragma once

#include "ComponentInterface.h"
#include "VL_Ver_Cnt.h"

namespace VLVer {

class ControlFactory final : public Component::Factory
{
public:
    std::unique_ptr<Component::Control> create() override { return std::make_unique<VL_Ver_Cnt>(); }
    // An unlock without a lock must not drive the count negative.
    void lock(bool locked) override { s_locks = locked ? s_locks + 1 : qMax(0, s_locks - 1); }

    // Controls and about windows, shown or held.
    static void objectCreated() { ++s_objects; }
    static void objectDestroyed() { --s_objects; }
    static bool canUnload() { return s_objects == 0 && s_locks == 0; }

private:
    static inline int s_objects = 0;
    static inline int s_locks = 0;
};

} // namespace VLVer
