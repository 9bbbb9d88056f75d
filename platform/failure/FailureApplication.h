// SPDX-License-Identifier: MIT
// The application object: its event dispatch is the default failure handling.
#pragma once

#include <QApplication>

class FailureApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the message box that names the failure being handled; the program carries on.
    static void reportCurrentException();
};

// Runs one handler and hands any failure it raises to the default failure handling,
// so that no exception has to travel through Qt's own frames.
template<typename Handler>
void dispatchHandler(Handler &&handler)
{
    try {
        handler();
    } catch (...) {
        FailureApplication::reportCurrentException();
    }
}
