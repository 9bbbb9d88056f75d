// SPDX-License-Identifier: MIT
// The per-user settings store: one INI file per application, one group per section.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class SettingsStore
{
public:
    // The stored text, or the empty text when nothing is stored. Throws Failure when the file cannot be read.
    static QString GetSetting(const QString &appName, const QString &section, const QString &key);

    // Stores the texts in one write: after a crash the file holds all or none of them. With
    // `holds`, only when it accepts the text stored under `key` at that moment; no other copy of
    // the game writes between the test and the write. Returns whether it wrote. Throws Failure,
    // naming the file and the reason, when it cannot write within a few seconds.
    static bool SaveSettings(const QString &appName, const QString &section,
                             const QList<std::pair<QString, QString>> &values, const QString &key = QString(),
                             const std::function<bool(const QString &stored)> &holds = nullptr);

    // $XDG_CONFIG_HOME/<appName>.ini, or ~/.config/<appName>.ini when that is unset or relative.
    static QString filePath(const QString &appName);

    // Hears, after the write, that a file the write would have damaged was copied aside first.
    static inline std::function<void(const QString &text)> keptCopyNotice;
};
