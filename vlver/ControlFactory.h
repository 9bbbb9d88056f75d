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
    static void objectCreated();
    static void objectDestroyed();
    static bool canUnload();
};

} // namespace VLVer
