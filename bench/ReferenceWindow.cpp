// SPDX-License-Identifier: MIT
// The reference the game is measured against: a plain main window that draws the game's first
// frame from the game's own design table, reader, face substitution and digit pictures, and
// nothing else: no settings store, translator, help, component layer or failure handling.
//
// Usage: zndr_bench_reference [--record TEXT] [--holder TEXT] [--enabled] [--at X,Y]
// The record and its holder are shown as the game shows what it read from its store. --enabled
// enables the button with a release handler that only counts and sets the count pictures. --at
// places the window there instead of the screen's centre, beside the game.
#include "DesignTable.h"
#include "DigitDisplay.h"
#include "Form1Design.h"
#include "Twips.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption recordOption(QStringLiteral("record"), QStringLiteral("Best record shown."),
                                          QStringLiteral("text"));
    const QCommandLineOption holderOption(QStringLiteral("holder"), QStringLiteral("Its holder."),
                                          QStringLiteral("text"));
    const QCommandLineOption enabledOption(QStringLiteral("enabled"), QStringLiteral("Enable the button."));
    const QCommandLineOption atOption(QStringLiteral("at"), QStringLiteral("Top-left corner of the window."),
                                      QStringLiteral("x,y"));
    parser.addOptions({recordOption, holderOption, enabledOption, atOption});
    parser.process(app);

    DesignTable::substituteFaces();

    QMainWindow window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                                    | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    window.setWindowTitle(QString::fromUtf8(Form1Design::Design.caption));
    auto *client = new QWidget(&window);
    client->setFixedSize(Twips::size(Form1Design::Design.clientWidth, Form1Design::Design.clientHeight));
    window.setCentralWidget(client);
    const QHash<QString, QWidget *> controls = DesignTable::build(client, Form1Design::Design.controls);

    // The game's menu, items without handlers.
    QMenu *game = window.menuBar()->addMenu(QStringLiteral("ｹﾞｰﾑ(&G)"));
    game->addAction(QStringLiteral("ｹﾞｰﾑｽﾀｰﾄ(&G)"));
    game->addAction(QStringLiteral("中断(&S)"));
    game->addSeparator();
    game->addAction(QStringLiteral("終了(&E)"));
    window.menuBar()->addMenu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"))->addAction(QStringLiteral("設定(&S)"));
    QMenu *help = window.menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->addAction(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    help->addSeparator();
    help->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"));
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);

    auto label = [&](const char *name) { return qobject_cast<QLabel *>(controls.value(QString::fromLatin1(name))); };
    QLabel *const c1 = label("C1"), *const c2 = label("C2"), *const c3 = label("C3");
    auto *const button = qobject_cast<QPushButton *>(controls.value(QStringLiteral("Command1")));

    // The game's idle state after start-up: count 000, time 10, the record and its holder.
    const DigitDisplay digits;
    button->setEnabled(parser.isSet(enabledOption));
    digits.ShowDigit(c1, 0);
    digits.ShowDigit(c2, 0);
    digits.ShowDigit(c3, 0);
    digits.ShowDigit(label("T1"), 1);
    digits.ShowDigit(label("T2"), 0);
    label("Label7")->setVisible(false);
    label("RnkName")->setText(parser.value(holderOption));
    digits.ShowDigits3(label("R1"), label("R2"), label("R3"), parser.value(recordOption));

    int count = 0;
    QObject::connect(button, &QPushButton::released, [&] {
        count = (count + 1) % 1000;
        const auto &img = digits.Img();
        c1->setPixmap(img[count / 100]);
        c2->setPixmap(img[count / 10 % 10]);
        c3->setPixmap(img[count % 10]);
    });

    window.adjustSize();
    const QStringList at = parser.value(atOption).split(QLatin1Char(','));
    if (at.size() == 2)
        window.move(at[0].toInt(), at[1].toInt());
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), screen->availableGeometry()));
    window.show();
    return app.exec();
}
