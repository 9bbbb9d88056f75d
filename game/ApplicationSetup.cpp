// SPDX-License-Identifier: MIT
#include "ApplicationSetup.h"

#include "DesignTable.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

bool ApplicationSetup::apply(QTranslator &translator)
{
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/zndr-32.png")));

    // The design face, and Japanese text in the default font (menus, buttons, boxes).
    DesignTable::substituteFaces();

    if (!translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(&translator);
    return true;
}
