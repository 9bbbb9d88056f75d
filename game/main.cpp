// SPDX-License-Identifier: MIT
// The game program: starts by creating its main window.
#include "ApplicationSetup.h"
#include "DesktopWindow.h"
#include "FailureApplication.h"
#include "Form1.h"

#include <QTranslator>

int main(int argc, char *argv[])
{
    FailureApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zndr"));
    QGuiApplication::setApplicationDisplayName(QString());
    QGuiApplication::setDesktopFileName(QStringLiteral(ZNDR_APP_ID));
    QTranslator qtTranslator;
    ApplicationSetup::apply(qtTranslator);

    Form1 form;
    form.Form_Load();
    form.adjustSize();
    form.centreOnScreen();
    form.show();
    // Only once shown: a native window made earlier would be centred without its frame.
    DesktopWindow::keepNormal(&form);
    return app.exec();
}
