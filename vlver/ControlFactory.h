// SPDX-License-Identifier: MIT
// The class factory of VL_Ver_Cnt, and the count of what keeps the library loaded.
#pragma once

#include "ComponentAbi.h"

namespace VLVer {

class ControlFactory final : public Component::ClassFactory
{
public:
    static ControlFactory &instance();

    Component::Result queryInterface(const QUuid &iid, void **object) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;
    Component::Result createInstance(Component::Unknown *outer, const QUuid &iid, void **object) override;
    Component::Result lockServer(bool lock) override;

    // Controls, references to the factory and about windows, shown or held.
    static void objectCreated();
    static void objectDestroyed();
    // Unloading with any of them alive, or a lock held, would leave Qt holding code that is gone.
    static bool canUnload();

private:
    ControlFactory() = default;
};

} // namespace VLVer
