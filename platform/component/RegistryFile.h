// SPDX-License-Identifier: MIT
// One layer of the component registry: a text file of named sections holding key=value lines.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class RegistryFile
{
public:
    using Values = QMap<QString, QString>;

    // An absent file reads as an empty registry; a damaged one throws Failure naming file and line.
    static RegistryFile load(const QString &path);
    static RegistryFile parse(const QByteArray &bytes, const QString &origin);

    // Replaces the file atomically, creating its folder when needed.
    void save(const QString &path) const;
    QByteArray serialise() const;

    bool hasSection(const QString &section) const { return m_sections.contains(section); }
    QStringList sections() const { return m_sections.keys(); }
    Values values(const QString &section) const { return m_sections.value(section); }
    QString value(const QString &section, const QString &key) const;

    // Both throw Failure for a section or key name the format cannot hold.
    void setValue(const QString &section, const QString &key, const QString &value);
    void setSection(const QString &section, const Values &values);
    bool removeSection(const QString &section);

    bool operator==(const RegistryFile &other) const { return m_sections == other.m_sections; }

private:
    QMap<QString, Values> m_sections;
};
