// SPDX-License-Identifier: MIT
// The library's four entry points and the registration data they hand to the component layer.
#include "ComponentAbi.h"
#include "ComponentServer.h"
#include "ServerRegistration.h"

#include "BuildInfo.h"
#include "ControlFactory.h"
#include "LibraryState.h"
#include "VL_Ver_Cnt.h"

#include <new>

#define VLVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Built at call time: nothing the layer keeps may point into this library.
ServerRegistration registration()
{
    using VLVer::VL_Ver_Cnt;
    ServerRegistration r;
    r.typeLibId = VL_Ver_Cnt::TypeLibId;
    r.typeLibMajor = 1;
    r.typeLibMinor = 0;
    r.typeLibName = QString::fromUtf8("VL_Ver");
    r.typeLibDescription = QString::fromUtf8(VLVER_TYPELIB_DESCRIPTION);
    r.typeLibControl = true;
    r.interfaces = {
        {VL_Ver_Cnt::DefaultInterfaceId, QString::fromUtf8("_VL_Ver_Cnt")},
        {VL_Ver_Cnt::EventInterfaceId, QString::fromUtf8("__VL_Ver_Cnt")},
    };
    ClassRegistration control;
    control.clsid = VL_Ver_Cnt::ClassId;
    control.name = QString::fromUtf8("VL_Ver_Cnt");
    control.progId = QString::fromUtf8("VL_Ver.VL_Ver_Cnt");
    control.threadingModel = QString::fromUtf8("Apartment");
    control.control = true;
    // Recompose on resize, cannot link inside, inside-out, activate when visible,
    // invisible at run time, no user-interface activation, set client site first.
    control.miscStatus = 0x24591;
    control.toolboxBitmap = 30000;
    r.classes = {control};
    return r;
}

} // namespace

VLVER_EXPORT Component::Result DllRegisterServer()
{
    try {
        return ComponentServer::registerServer(registration(), reinterpret_cast<const void *>(&DllRegisterServer));
    } catch (const std::bad_alloc &) {
        return Component::Results::OutOfMemory;
    } catch (...) {
        return Component::Results::Fail;
    }
}

VLVER_EXPORT Component::Result DllUnregisterServer()
{
    try {
        return ComponentServer::unregisterServer(registration());
    } catch (const std::bad_alloc &) {
        return Component::Results::OutOfMemory;
    } catch (...) {
        return Component::Results::Fail;
    }
}

VLVER_EXPORT Component::Result DllGetClassObject(const Component::Guid *clsid, const Component::Guid *iid, void **object)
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
    return VLVer::LibraryState::canUnload() ? Component::Results::Ok : Component::Results::False;
}
