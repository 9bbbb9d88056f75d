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
    // Stores the text and syncs at once. Throws Failure when it cannot be stored.
    static void SaveSetting(const QString &appName, const QString &section, const QString &key,
                            const QString &value);

    // Stores several texts of one section in one write: after a crash the file holds all or none of them.
    // A failure names the file and the system's reason.
    static void SaveSettings(const QString &appName, const QString &section,
                             const QList<std::pair<QString, QString>> &keysAndValues);
    // As SaveSettings, but only when `holds` accepts the text stored under `key` at the moment of
    // the write: the reading, the test and the write are one step under the store's write lock, so
    // another program's write cannot land between them. Returns whether it wrote.
    static bool SaveSettingsIf(const QString &appName, const QString &section, const QString &key,
                               const std::function<bool(const QString &stored)> &holds,
                               const QList<std::pair<QString, QString>> &keysAndValues);

    // $XDG_CONFIG_HOME/<appName>.ini, or ~/.config/<appName>.ini.
    static QString filePath(const QString &appName);
    // True when rewriting the file would drop some of what it holds.
    static bool holdsUnreadableContent(const QByteArray &content);
};
