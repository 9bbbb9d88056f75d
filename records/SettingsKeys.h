// SPDX-License-Identifier: MIT
// Every name the game addresses the settings store with.
#pragma once

#include <QString>

namespace SettingsKeys {
inline const QString AppName = QStringLiteral("Velmora");
inline const QString SectionName = QStringLiteral("Zandor");

inline const QString MouseSet = QStringLiteral("MouseSet");
inline const QString BestRecord = QStringLiteral("Rec(1)");
inline const QString BestRecordHolder = QStringLiteral("Rnk(1)");

inline const QString LeftButton = QStringLiteral("Left");
inline const QString RightButton = QStringLiteral("Right");
}
