// SPDX-License-Identifier: MIT
// The application object: its event dispatch is the default failure handling.
#pragma once

#include <QApplication>

#include <exception>

class FailureApplication : public QApplication
{
public:
    FailureApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the message box that names what failed; the program carries on.
    static void reportFailure(const QString &what);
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
