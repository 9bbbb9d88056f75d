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
    short status = SelfRegisterStatus::CannotLoad;
    try {
        ComponentLibrary library(path);
        status = SelfRegisterStatus::RegistrationFailed;
        library.registerServer();
        return SelfRegisterStatus::Ok;
    } catch (const std::exception &) {
        return status;
    }
}
