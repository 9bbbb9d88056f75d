// SPDX-License-Identifier: MIT
// Fixtures for the fault tests: a game driven through its dispatch, the dialogs it raises,
// and running one test row as an ordinary user when the suite runs as root.
#pragma once

#include "ClickButton.h"
#include "Form1.h"
#include "Form1Design.h"
#include "IntervalTimer.h"
#include "GameFixture.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

namespace Faults {

// Every dialog the game raised: failure boxes (title "zndr") and record prompts.
struct Dialogs
{
    QStringList failureTexts;
    QStringList otherTitles;
    int prompts = 0;
};

// The game fixture, able to play a whole game that answers every dialog it raises.
struct PlayableGame : ::Game
{
    // Plays one game of `clicks` left-button releases; the prompt gets `name` when it comes.
    // Releases go through the button's own signal, so a failure meets the default handling.
    Dialogs play(int clicks, const QString &name = QStringLiteral("Player"))
    {
        Dialogs seen;
        ModalAnswerer answerer([&](QWidget *modal) {
            if (auto *prompt = qobject_cast<QInputDialog *>(modal)) {
                ++seen.prompts;
                prompt->setTextValue(name);
                prompt->accept();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal); box && box->windowTitle() == QLatin1String("zndr")) {
                seen.failureTexts.append(box->text());
                box->accept();
            } else {
                seen.otherTitles.append(modal->windowTitle());
                modal->close();
            }
        });
        startAndPlay();
        for (int i = 0; i < clicks; ++i)
            emit form.Command1->MouseUp(1, 0, 10, 10);
        clockTicks(10);
        return seen;
    }
};

inline QString stored(const QString &storePath, const QString &key)
{
    QSettings settings(storePath, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Zandor"));
    return settings.value(key).toString();
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList keptCopies(const TempHome &home)
{
    return QDir(home.configPath()).entryList({QStringLiteral("Velmora.ini.unreadable-*")}, QDir::Files);
}

} // namespace Faults

// File permissions do not bind root. As root, runs the current test row again in a child
// process as the user nobody, checks its verdict and returns; otherwise does nothing and the
// row runs here. A macro, since QSKIP, QVERIFY and return must act on the test function.
#define ZNDR_RUN_AS_ORDINARY_USER()                                                                         \
    do {                                                                                                    \
        if (::geteuid() != 0)                                                                               \
            break;                                                                                          \
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));                  \
        if (setpriv.isEmpty())                                                                              \
            QSKIP("running as root without setpriv: file permissions cannot be shown to bind");            \
        QProcess child;                                                                                     \
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();                                 \
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));                                                      \
        env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));                                        \
        child.setProcessEnvironment(env);                                                                   \
        child.setProcessChannelMode(QProcess::MergedChannels);                                              \
        const QString row = QString::fromLatin1(QTest::currentTestFunction())                               \
                            + (QTest::currentDataTag() ? QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag()) \
                                                       : QString());                                        \
        child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),              \
                              QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(), row}); \
        QVERIFY(child.waitForFinished(60000));                                                              \
        const QByteArray output = child.readAll();                                                          \
        if (output.contains("setpriv: "))                                                                   \
            QSKIP("setpriv cannot drop to an ordinary user here");                                          \
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());  \
        QVERIFY2(output.contains(" 0 failed, 0 skipped"), output.constData());                             \
        return;                                                                                             \
    } while (false)
