// SPDX-License-Identifier: MIT
#include "ApplicationSetup.h"

#include "Form1Design.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

bool ApplicationSetup::apply(QTranslator &translator)
{
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/zndr-32.xpm")));

    QFont::insertSubstitution(Form1Design::FontFace, QStringLiteral("IPAPGothic"));
    // Japanese text in the default font (menus, buttons, boxes) falls back to the same face.
    QFont::insertSubstitution(QGuiApplication::font().family(), QStringLiteral("IPAPGothic"));

    if (!translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(&translator);
    return true;
}
