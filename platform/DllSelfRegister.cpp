// SPDX-License-Identifier: MIT
#include "DllSelfRegister.h"

#include "ComponentAbi.h"
#include "ComponentLibrary.h"
#include "Failure.h"

#include <QFile>

short DLLSelfRegister(const QByteArray &libraryPath)
{
    QFunctionPointer entry = nullptr;
    try {
        ComponentLibrary library(QFile::decodeName(libraryPath));
        try {
            entry = library.entryPoint("DllRegisterServer");
        } catch (const Failure &) {
            return SelfRegisterStatus::NoEntryPoint;
        }
    } catch (const Failure &) {
        return SelfRegisterStatus::CannotLoad;
    }
    // The library stays loaded: the control it registers is created from it.
    const auto registerServer = reinterpret_cast<Component::RegisterServerFunction>(entry);
    return Component::succeeded(registerServer()) ? SelfRegisterStatus::Ok : SelfRegisterStatus::RegistrationFailed;
}
