// SPDX-License-Identifier: MIT
// The class factory of VL_Ver_Cnt, and the count of what keeps the library in use.
#pragma once

#include "ComponentInterface.h"

namespace VLVer {

class ControlFactory final : public Component::Factory
{
public:
    static ControlFactory &instance();

    std::unique_ptr<Component::Control> create() override;
    void lock(bool locked) override;

    // Controls and about windows, shown or held.
    static void objectCreated() { ++s_objects; }
    static void objectDestroyed() { --s_objects; }
    static bool canUnload() { return s_objects == 0 && s_locks == 0; }

private:
    static inline int s_objects = 0;
    static inline int s_locks = 0;
};

} // namespace VLVer
