// SPDX-License-Identifier: MIT
#include "DllSelfRegister.h"

#include "ComponentLibrary.h"

#include <QFile>

#include <dlfcn.h>

#include <cstdint>

namespace {
using EntryPoint = std::int32_t (*)();
}

short DLLSelfRegister(const QByteArray &libraryPath)
{
    if (ComponentLibrary::isTruncatedElf(QFile::decodeName(libraryPath)))
        return SelfRegisterStatus::CannotLoad;
    void *library = dlopen(libraryPath.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return SelfRegisterStatus::CannotLoad;

    short status = SelfRegisterStatus::NoEntryPoint;
    if (auto registerServer = reinterpret_cast<EntryPoint>(dlsym(library, "DllRegisterServer"))) {
        status = registerServer() >= 0 ? SelfRegisterStatus::Ok : SelfRegisterStatus::RegistrationFailed;
    }

    // A library that still has objects alive must stay mapped.
    auto canUnloadNow = reinterpret_cast<EntryPoint>(dlsym(library, "DllCanUnloadNow"));
    if (!canUnloadNow || canUnloadNow() == 0)
        dlclose(library);
    return status;
}
