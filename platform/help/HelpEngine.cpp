// SPDX-License-Identifier: MIT
#include "HelpEngine.h"

#include "Failure.h"
#include "HelpFile.h"
#include "HelpWindow.h"

#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {
// Answers the Tab command with one shared window: a request for the path already open reuses it,
// another path replaces it. The QPointer turns null once the closed window is deleted, so a later
// request builds a new one.
QPointer<HelpWindow> openWindow;
}

bool WinHelpA(QWidget *owner, const QByteArray &helpFile, unsigned command, quintptr data)
{
    if (command != HelpCommand::Tab)
        return false;

    const QString path = QFile::decodeName(helpFile);
    if (openWindow && openWindow->path() == path) {
        openWindow->showTab(int(data));
        openWindow->raise();
        openWindow->activateWindow();
        return true;
    }

    HelpFile help;
    try {
        // Loaded before the old window is closed, so a failed load leaves that window open.
        help = HelpFile::load(path);
    } catch (const Failure &failure) {
        HidesAfterFrame<QMessageBox> box(QMessageBox::Warning, QStringLiteral("ヘルプ"), failure.message(),
                                         QMessageBox::Ok, owner);
        box.setObjectName(QStringLiteral("helpFailureBox"));
        box.exec();
        return false;
    }
    if (openWindow)
        openWindow->close();
    openWindow = new HelpWindow(path, help);
    openWindow->showTab(int(data));
    openWindow->show();
    return true;
}
