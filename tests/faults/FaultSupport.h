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

// Every dialog the game raised: failure boxes (title "zndr"), warnings that a record was not
// stored, and record prompts.
struct Dialogs
{
    QStringList failureTexts;
    QStringList warningTexts;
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
            } else if (box && box->icon() == QMessageBox::Warning && box->windowTitle() == QString::fromUtf8(Form1Design::Design.caption)) {
                seen.warningTexts.append(box->text());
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

namespace Faults {
// The current test function and row, as the test program takes it on its command line.
inline QString currentRow()
{
    return QString::fromLatin1(QTest::currentTestFunction())
           + (QTest::currentDataTag() ? QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag()) : QString());
}

// Runs the current row again in a child process: `program` with `arguments`, then this test
// program and the row. Returns what the child printed, or nothing when it did not finish.
inline QByteArray runRowInChild(const QString &program, const QStringList &arguments,
                                const QProcessEnvironment &extra = QProcessEnvironment())
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    env.insert(extra);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, arguments + QStringList{QCoreApplication::applicationFilePath(), currentRow()});
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return QByteArray();
    }
    const QByteArray output = child.readAll();
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 ? output : output + "\nchild failed";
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
        const QByteArray output = Faults::runRowInChild(                                                    \
            setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")}); \
        if (output.contains("setpriv: "))                                                                   \
            QSKIP("setpriv cannot drop to an ordinary user here");                                          \
        QVERIFY2(output.contains(" 0 failed, 0 skipped") && !output.endsWith("child failed"), output.constData()); \
        return;                                                                                             \
    } while (false)

// A full or read-only file system needs one of its own. Runs the current row again in a child
// with a private mount namespace (a user namespace too when not root) and a 256 kB tmpfs
// mounted on $ZNDR_OWN_FILESYSTEM, checks its verdict and returns; in that child it does nothing.
#define ZNDR_RUN_ON_OWN_FILESYSTEM()                                                                        \
    do {                                                                                                    \
        if (qEnvironmentVariableIsSet("ZNDR_OWN_FILESYSTEM"))                                               \
            break;                                                                                          \
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));                  \
        if (unshare.isEmpty())                                                                              \
            QSKIP("no unshare: a file system of its own cannot be mounted");                                \
        QTemporaryDir mountPoint;                                                                           \
        QStringList arguments;                                                                              \
        if (::geteuid() != 0)                                                                               \
            arguments << QStringLiteral("--map-root-user");                                                 \
        arguments << QStringLiteral("--mount") << QStringLiteral("sh") << QStringLiteral("-c")             \
                  << QStringLiteral("mount -t tmpfs -o size=256k zndr \"$0\" && exec \"$1\" \"$2\"")      \
                  << mountPoint.path();                                                                     \
        QProcessEnvironment extra;                                                                          \
        extra.insert(QStringLiteral("ZNDR_OWN_FILESYSTEM"), mountPoint.path());                             \
        const QByteArray output = Faults::runRowInChild(unshare, arguments, extra);                         \
        if (!output.contains("********* Start testing"))                                                    \
            QSKIP((QByteArray("no private mount namespace here: ") + output.left(200)).constData());           \
        QVERIFY2(output.contains(" 0 failed, 0 skipped") && !output.endsWith("child failed"), output.constData()); \
        return;                                                                                             \
    } while (false)
