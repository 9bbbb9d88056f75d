// SPDX-License-Identifier: MIT
// The class factory of VL_Ver_Cnt; one per process, its references count as live objects.
#pragma once

#include "ComponentAbi.h"

namespace VLVer {

class ControlFactory final : public Component::ClassFactory
{
public:
    static ControlFactory &instance();

    Component::Result queryInterface(const Component::Guid &iid, void **object) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;
    Component::Result createInstance(Component::Unknown *outer, const Component::Guid &iid, void **object) override;
    Component::Result lockServer(bool lock) override;

private:
    ControlFactory() = default;
};

} // namespace VLVer
