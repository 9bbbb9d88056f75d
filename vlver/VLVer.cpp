// SPDX-License-Identifier: MIT
// The library's four entry points and the registration data they hand to the component layer.
#include "ComponentInterface.h"
#include "ComponentRegistry.h"
#include "VersionControl.h"

#include "BuildInfo.h"
#include "ControlFactory.h"

namespace {

ComponentRegistry::Registration registration()
{
    // Object status: recompose on resize, cannot link inside, inside-out, activate when visible,
    // invisible at run time, no user-interface activation, set client site first.
    return {VersionControl::ClassId,
            QStringLiteral("VL_Ver.VL_Ver_Cnt"),
            {{QStringLiteral("threadingModel"), QStringLiteral("Apartment")},
             {QStringLiteral("control"), true},
             {QStringLiteral("miscStatus"), 0x24591},
             {QStringLiteral("toolboxBitmap"), 30000},
             {QStringLiteral("version"), QStringLiteral("1.0")}},
            VersionControl::TypeLibId,
            {{QStringLiteral("name"), QStringLiteral("VL_Ver")},
             {QStringLiteral("description"), QStringLiteral(VLVER_TYPELIB_DESCRIPTION)},
             {QStringLiteral("version"), QStringLiteral("1.0")},
             {QStringLiteral("control"), true}}};
}

} // namespace

COMPONENT_EXPORT void DllRegisterServer()
{
    ComponentRegistry::registerServer(registration(), reinterpret_cast<const void *>(&DllRegisterServer));
}

COMPONENT_EXPORT void DllUnregisterServer()
{
    ComponentRegistry::unregisterServer(registration());
}

COMPONENT_EXPORT Component::Factory *DllGetClassObject(const QUuid &clsid)
{
    return clsid == VersionControl::ClassId ? &VLVer::ControlFactory::instance() : nullptr;
}

COMPONENT_EXPORT bool DllCanUnloadNow()
{
    return VLVer::ControlFactory::canUnload();
}
