// SPDX-License-Identifier: MIT
// One copy of the game for the race tests. It plays a game of <clicks> left releases; at the name
// prompt it leaves the marker <folder>/<name>.ready, waits for the other copy's marker
// <folder>/<other>.<ready|done>, then <delay> ms more, and answers <name>. When the game is over
// it leaves <folder>/<name>.done and prints what its window shows: the three record digits
// ('-' for a slot without a picture), a tab and the holder. Any other dialog is printed too.
//
//   zndr-racing-game <clicks> <name> <folder> <other> ready|done <delay>
#include "Form1.h"
#include "GameFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QThread>

#include <cstdio>

namespace {
void leaveMarker(const QString &path)
{
    QFile marker(path);
    if (!marker.open(QIODevice::WriteOnly))
        std::fprintf(stdout, "cannot leave %s\n", qPrintable(path));
}

char shownDigit(const Form1 &form, const QLabel *slot)
{
    const qint64 shown = slot->pixmap().cacheKey();
    for (int digit = 0; digit < 10; ++digit) {
        if (!slot->pixmap().isNull() && shown == form.digits().Img()[digit].cacheKey())
            return char('0' + digit);
    }
    return '-';
}
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: see the file header\n");
        return 64;
    }
    const int clicks = args.at(0).toInt();
    const QString name = args.at(1);
    const QString folder = args.at(2);
    const QString awaited = folder + QLatin1Char('/') + args.at(3) + QLatin1Char('.') + args.at(4);
    const int delay = args.at(5).toInt();

    Game game;
    bool met = true;
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *prompt = qobject_cast<QInputDialog *>(modal);
        if (!prompt) {
            std::fprintf(stdout, "dialog %s\n", qPrintable(modal->windowTitle()));
            modal->close();
            return;
        }
        leaveMarker(folder + QLatin1Char('/') + name + QStringLiteral(".ready"));
        QDeadlineTimer deadline(20000);
        while (!QFileInfo::exists(awaited) && !deadline.hasExpired())
            QThread::usleep(200);
        met = QFileInfo::exists(awaited);
        QThread::msleep(delay);
        prompt->setTextValue(name);
        prompt->accept();
    });
    game.startAndPlay();
    game.release(1, clicks);
    game.clockTicks(10);
    leaveMarker(folder + QLatin1Char('/') + name + QStringLiteral(".done"));

    const Form1 &f = game.form;
    if (!met)
        std::fprintf(stdout, "never met the other copy\n");
    std::fprintf(stdout, "%c%c%c\t%s\n", shownDigit(f, f.R1), shownDigit(f, f.R2), shownDigit(f, f.R3),
                 qPrintable(f.RnkName->text()));
    return 0;
}
