// SPDX-License-Identifier: MIT
#include "DllSelfRegister.h"

#include "ComponentLibrary.h"

#include <QFile>

short DLLSelfRegister(const QByteArray &libraryPath)
{
    // A name that does not survive decoding would name another file, or none.
    const QString path = QFile::decodeName(libraryPath);
    if (QFile::encodeName(path) != libraryPath)
        return SelfRegisterStatus::CannotLoad;
    try {
        ComponentLibrary library(path);
        try {
            library.registerServer();
        } catch (const std::exception &) {
            return SelfRegisterStatus::RegistrationFailed;
        }
    } catch (const std::exception &) {
        return SelfRegisterStatus::CannotLoad;
    }
    return SelfRegisterStatus::Ok;
}
