// SPDX-License-Identifier: MIT
// The installer's self-registration routine: loads a library file and runs its DllRegisterServer,
// unless the same library registered itself last and neither it nor the registry has changed since.
#pragma once

#include <QByteArray>

namespace SelfRegisterStatus {
constexpr short Ok = 0;
constexpr short CannotLoad = 1;
constexpr short RegistrationFailed = 3;
}

// The path is in the system's narrow encoding, as the file system takes it.
short DLLSelfRegister(const QByteArray &libraryPath);
