// SPDX-License-Identifier: MIT
// The library's four entry points and the registration data they hand to the component layer.
#include "ComponentInterface.h"
#include "ComponentRegistry.h"
#include "VersionControl.h"

#include "BuildInfo.h"
#include "ControlFactory.h"

namespace {

// What registration makes known of the class and its type library, served from `file`.
QJsonObject registration(const QString &file)
{
    const QString clsid = ComponentRegistry::key(VersionControl::ClassId);
    const QString typeLib = ComponentRegistry::key(VersionControl::TypeLibId);
    const QString progId = QStringLiteral("VL_Ver.VL_Ver_Cnt");
    const QString version = QStringLiteral("1.0");
    // Object status: recompose on resize, cannot link inside, inside-out, activate when visible,
    // invisible at run time, no user-interface activation, set client site first.
    const QJsonObject entry{{QStringLiteral("control"), true}, {QStringLiteral("miscStatus"), 0x24591},
                            {QStringLiteral("progId"), progId}, {QStringLiteral("server"), file},
                            {QStringLiteral("threadingModel"), QStringLiteral("Apartment")},
                            {QStringLiteral("toolboxBitmap"), 30000}, {QStringLiteral("typeLib"), typeLib},
                            {QStringLiteral("version"), version}};
    const QJsonObject typeLibEntry{{QStringLiteral("control"), true},
                                   {QStringLiteral("description"), QStringLiteral(VLVER_TYPELIB_DESCRIPTION)},
                                   {QStringLiteral("file"), file}, {QStringLiteral("name"), QStringLiteral("VL_Ver")},
                                   {QStringLiteral("version"), version}};
    return {{QStringLiteral("classes"), QJsonObject{{clsid, entry}}},
            {QStringLiteral("progIds"), QJsonObject{{progId, clsid}}},
            {QStringLiteral("typeLibs"), QJsonObject{{typeLib, typeLibEntry}}}};
}

} // namespace

COMPONENT_EXPORT void DllRegisterServer()
{
    ComponentRegistry::registerServer(registration(ComponentRegistry::libraryFile(reinterpret_cast<const void *>(&DllRegisterServer))));
}

COMPONENT_EXPORT void DllUnregisterServer()
{
    ComponentRegistry::unregisterServer(registration(QString()));
}

COMPONENT_EXPORT Component::Factory *DllGetClassObject(const QUuid &clsid)
{
    static VLVer::ControlFactory factory;
    return clsid == VersionControl::ClassId ? &factory : nullptr;
}

COMPONENT_EXPORT bool DllCanUnloadNow()
{
    return VLVer::ControlFactory::canUnload();
}
