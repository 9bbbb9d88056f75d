// SPDX-License-Identifier: MIT
// The game program: starts by creating its main window.
#include "FailureApplication.h"
#include "Form1.h"
#include "Form1Design.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QScreen>
#include <QStyle>
#include <QTranslator>

int main(int argc, char *argv[])
{
    FailureApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zndr"));
    QGuiApplication::setApplicationDisplayName(QString());
    QGuiApplication::setDesktopFileName(QStringLiteral(ZNDR_APP_ID));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/pictures/zndr-32.xpm")));

    // The design's Japanese face, from the fonts Debian ships.
    QFont::insertSubstitution(Form1Design::FontFace, QStringLiteral("IPAPGothic"));
    // Japanese text in the default font (menus, buttons, boxes) falls back to the same face.
    QFont::insertSubstitution(QGuiApplication::font().family(), QStringLiteral("IPAPGothic"));

    // The standard buttons read in Japanese like the rest of the program, whatever the locale.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    Form1 form;
    form.Form_Load();
    form.adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        form.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, form.size(),
                                             screen->availableGeometry()));
    }
    form.show();
    return app.exec();
}
