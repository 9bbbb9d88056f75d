// SPDX-License-Identifier: MIT
#include "ApplicationSetup.h"

#include "DesignTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

bool ApplicationSetup::apply(QTranslator &translator)
{
    // Every embedded size, so that task bars and switchers pick a sharp one at any scale.
    QIcon icon;
    for (const QString &name : QDir(QStringLiteral(":/pictures"), QStringLiteral("zndr-*.png")).entryList())
        icon.addFile(QStringLiteral(":/pictures/") + name);
    QGuiApplication::setWindowIcon(icon);

    // The design face, and Japanese text in the default font (menus, buttons, boxes).
    DesignTable::substituteFaces();

    if (!translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(&translator);
    return true;
}
