// SPDX-License-Identifier: MIT
#include "FailureApplication.h"

#include "DesktopWindow.h"
#include "Failure.h"

#include <QMessageBox>

#include <new>

FailureApplication::FailureApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool FailureApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

void FailureApplication::reportCurrentException()
{
    try {
        throw;
    } catch (const Failure &failure) {
        reportFailure(failure.message());
    } catch (const std::bad_alloc &) {
        reportFailure(QStringLiteral("メモリが不足しています。"));
    } catch (const std::exception &e) {
        reportFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportFailure(QStringLiteral("原因不明のエラーが発生しました。"));
    }
}

void FailureApplication::reportFailure(const QString &what)
{
    // Above the window whose handler failed, where the player is looking.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("zndr"), what, QMessageBox::Ok, activeWindow());
    box.setObjectName(QStringLiteral("failureBox"));
    DesktopWindow::keepNormal(&box);
    box.exec();
}
