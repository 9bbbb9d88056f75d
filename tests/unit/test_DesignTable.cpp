// SPDX-License-Identifier: MIT
// The one reader of window designs: twips to pixels, stacking, frames, fonts, colours and kinds.
#include "DesignTable.h"

#include <QtTest>

using namespace DesignTable;

namespace {
constexpr Window<8> Sample{"Sample", 3000, 1500, {{
    {"Front", Kind::Label, 0, 0, 1500, 300, "<b>a</b>", rgb(0x123456), Transparent, {15.75, true, true}},
    {"Clock", Kind::Invisible, 0, 0, 0, 0, ""},
    {"Back", Kind::Label, 0, 0, 2000, 600, "", Transparent, rgb(0x000000), DefaultFont, Align::Right},
    {"Frame", Kind::Frame, 300, 300, 2400, 900, "Frame"},
    {"Inner", Kind::OptionButton, 150, 240, 600, 255, "Inner", Transparent, Transparent, DefaultFont, Align::Left,
     Selected, "Frame"},
    line("Rule", 120, 840, 1020, 840, systemColour(15), "Frame"),
    {"Fits", Kind::Label, 10, 20, 29, 44, "Time", Transparent, Transparent, {9, false, false, true}, Align::Centre, AutoSize},
    {"Box", Kind::TextBox, 0, 1200, 1500, 300, "000", rgb(0xFFFF00), rgb(0x000000), DefaultFont, Align::Left,
     Locked | Borderless},
}}};
}

class TestDesignTable : public QObject
{
    Q_OBJECT

private slots:
    void buildsEveryVisibleControl();
};

void TestDesignTable::buildsEveryVisibleControl()
{
    QWidget window;
    const QHash<QString, QWidget *> built = build(&window, Sample.controls);
    QCOMPARE(built.size(), 7);
    QVERIFY(!built.contains(QStringLiteral("Clock")));
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("Clock")));

    // Whole pixels at 15 twips each, cut down, never rounded up into the next control.
    auto *front = qobject_cast<QLabel *>(built.value(QStringLiteral("Front")));
    QVERIFY(front);
    QCOMPARE(front->geometry(), QRect(0, 0, 100, 20));
    QCOMPARE(built.value(QStringLiteral("Fits"))->pos(), QPoint(0, 1));

    // The first row is in front of the rows after it.
    const QObjectList order = window.children();
    QVERIFY(order.indexOf(front) > order.indexOf(built.value(QStringLiteral("Back"))));

    // Captions are shown as written, not as markup; labels wrap unless they size themselves.
    QCOMPARE(front->textFormat(), Qt::PlainText);
    QVERIFY(front->wordWrap());
    QCOMPARE(front->font().family(), QString::fromUtf8(Face));
    QCOMPARE(front->font().pointSizeF(), 15.75);
    QVERIFY(front->font().bold() && front->font().italic() && !front->font().underline());
    QCOMPARE(front->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    QVERIFY(!front->autoFillBackground());

    auto *back = qobject_cast<QLabel *>(built.value(QStringLiteral("Back")));
    QVERIFY(back->autoFillBackground());
    QCOMPARE(back->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(back->alignment(), Qt::AlignRight | Qt::AlignTop);
    QCOMPARE(back->font(), window.font());

    // Controls of a frame sit in it, at positions relative to it.
    QWidget *frame = built.value(QStringLiteral("Frame"));
    auto *inner = qobject_cast<QRadioButton *>(built.value(QStringLiteral("Inner")));
    QCOMPARE(inner->parentWidget(), frame);
    QCOMPARE(inner->pos(), QPoint(10, 16));
    QVERIFY(inner->isChecked());

    // A line includes both of its ends and is one pixel thick, in its system colour.
    QWidget *rule = built.value(QStringLiteral("Rule"));
    QCOMPARE(rule->parentWidget(), frame);
    QCOMPARE(rule->geometry(), QRect(8, 56, 61, 1));
    QCOMPARE(rule->palette().color(QPalette::Window), QGuiApplication::palette().color(QPalette::Button));
    QVERIFY(rule->autoFillBackground());

    auto *fits = qobject_cast<QLabel *>(built.value(QStringLiteral("Fits")));
    QVERIFY(!fits->wordWrap());
    QCOMPARE(fits->size(), fits->sizeHint());
    QVERIFY(fits->font().underline());
    QCOMPARE(fits->alignment(), Qt::AlignHCenter | Qt::AlignTop);

    auto *box = qobject_cast<QLineEdit *>(built.value(QStringLiteral("Box")));
    QVERIFY(box->isReadOnly() && !box->hasFrame());
    QCOMPARE(box->text(), QStringLiteral("000"));
    QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::yellow));
}

QTEST_MAIN(TestDesignTable)
#include "test_DesignTable.moc"
