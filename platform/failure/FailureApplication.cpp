// SPDX-License-Identifier: MIT
#include "FailureApplication.h"

#include "DesktopWindow.h"
#include "Failure.h"
#include "HidesAfterFrame.h"

#include <QMessageBox>

#include <new>

// Runs each event delivery through dispatchHandler, so an exception from a handler ends in a
// message box instead of passing through Qt; the event then counts as not handled.
bool FailureApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    dispatchHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void FailureApplication::reportCurrentException()
{
    QString what;
    try {
        // Rethrows the exception being handled to sort it by type, so call this only from within a
        // catch block: with none active, throw ends the program.
        throw;
    } catch (const Failure &failure) {
        what = failure.message();
    } catch (const std::bad_alloc &) {
        what = QStringLiteral("メモリが不足しています。");
    } catch (const std::exception &e) {
        what = QString::fromLocal8Bit(e.what());
    } catch (...) {
        what = QStringLiteral("原因不明のエラーが発生しました。");
    }
    // Above the window whose handler failed, where the player is looking.
    HidesAfterFrame<QMessageBox> box(QMessageBox::Critical, QStringLiteral("zndr"), what, QMessageBox::Ok, activeWindow());
    box.setObjectName(QStringLiteral("failureBox"));
    DesktopWindow::keepNormal(&box);
    box.exec();
}
