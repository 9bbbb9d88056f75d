// SPDX-License-Identifier: MIT
// The library's four entry points and the registration data they hand to the component layer.
#include "ComponentAbi.h"
#include "ComponentRegistry.h"
#include "ServerRegistration.h"

#include "BuildInfo.h"
#include "ControlFactory.h"
#include "VL_Ver_Cnt.h"

#define VLVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

ServerRegistration registration()
{
    using VLVer::VL_Ver_Cnt;
    ServerRegistration r;
    r.clsid = VL_Ver_Cnt::ClassId;
    r.progId = QStringLiteral("VL_Ver.VL_Ver_Cnt");
    r.threadingModel = QStringLiteral("Apartment");
    r.control = true;
    // Recompose on resize, cannot link inside, inside-out, activate when visible,
    // invisible at run time, no user-interface activation, set client site first.
    r.miscStatus = 0x24591;
    r.toolboxBitmap = 30000;
    r.typeLibId = VL_Ver_Cnt::TypeLibId;
    r.typeLibVersion = QStringLiteral("1.0");
    r.typeLibName = QStringLiteral("VL_Ver");
    r.typeLibDescription = QStringLiteral(VLVER_TYPELIB_DESCRIPTION);
    return r;
}

} // namespace

VLVER_EXPORT Component::Result DllRegisterServer()
{
    return ComponentRegistry::registerLibrary(registration(), reinterpret_cast<const void *>(&DllRegisterServer));
}

VLVER_EXPORT Component::Result DllUnregisterServer()
{
    return ComponentRegistry::unregisterLibrary(registration());
}

VLVER_EXPORT Component::Result DllGetClassObject(const QUuid *clsid, const QUuid *iid, void **object)
{
    if (!object)
        return Component::Results::InvalidPointer;
    *object = nullptr;
    if (!clsid || !iid)
        return Component::Results::InvalidPointer;
    if (*clsid != VLVer::VL_Ver_Cnt::ClassId)
        return Component::Results::ClassNotAvailable;
    return VLVer::ControlFactory::instance().queryInterface(*iid, object);
}

VLVER_EXPORT Component::Result DllCanUnloadNow()
{
    return VLVer::ControlFactory::canUnload() ? Component::Results::Ok : Component::Results::False;
}
