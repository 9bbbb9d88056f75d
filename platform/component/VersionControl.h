// SPDX-License-Identifier: MIT
// The version-information control as the game and its library both know it.
#pragma once

#include <QUuid>

namespace VersionControl {

inline constexpr QUuid ClassId{0x67A0B1E5, 0xD084, 0x11D1, 0xBA, 0x4F, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
inline constexpr QUuid TypeLibId{0x67A0B1E9, 0xD084, 0x11D1, 0xBA, 0x4F, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
// Version(Title, Version, Modal): two texts and a 16-bit integer.
inline constexpr qint32 VersionMember = 0x60030000;

} // namespace VersionControl
