// SPDX-License-Identifier: MIT
#include "ApplicationSetup.h"

#include "DesignTable.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QStyle>
#include <QTranslator>

bool ApplicationSetup::apply(QTranslator &translator)
{
    // Every embedded size, so that task bars and switchers pick a sharp one at any scale.
    QIcon icon;
    for (const QString &name : QDir(QStringLiteral(":/pictures"), QStringLiteral("zndr-*.png")).entryList())
        icon.addFile(QStringLiteral(":/pictures/") + name);
    QApplication::setWindowIcon(icon);

    // The designs are drawn on the light face in the 9-point interface font: a theme's dark face
    // would sink their fixed text colours, and a larger font would cut their captions.
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));

    // The design face, and Japanese text in the default font (menus, buttons, boxes).
    DesignTable::substituteFaces();

    if (!translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QApplication::installTranslator(&translator);
    return true;
}
