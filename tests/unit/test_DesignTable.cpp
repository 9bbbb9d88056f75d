// SPDX-License-Identifier: MIT
// The one reader of window designs: twips to pixels, stacking, frames, fonts, colours and kinds.
#include "DesignTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using namespace DesignTable;

Q_DECLARE_METATYPE(QList<DesignTable::Control>)

namespace {
constexpr Window Sample{"Sample", 3000, 1500, {
    {.name = "Front", .kind = Kind::Label, .box = {0, 0, 1500, 300}, .caption = "<b>a</b>", .text = rgb(0x123456),
     .font = {.points = 15.75, .bold = true, .italic = true}},
    {.name = "Clock", .kind = Kind::Invisible},
    {.name = "Back", .kind = Kind::Label, .box = {0, 0, 2000, 600}, .back = rgb(0x000000), .align = Align::Right},
    {.name = "Frame", .kind = Kind::Frame, .box = {300, 300, 2400, 900}, .caption = "Frame"},
    {.name = "Inner", .kind = Kind::OptionButton, .box = {150, 240, 600, 255}, .caption = "Inner", .flags = Selected,
     .container = "Frame"},
    line("Rule", 120, 840, 1020, 840, systemColour(15), "Frame"),
    {.name = "Fits", .kind = Kind::Label, .box = {10, 20, 29, 44}, .caption = "Time", .font = {.points = 9, .underline = true},
     .align = Align::Centre, .flags = AutoSize},
    {.name = "Box", .kind = Kind::TextBox, .box = {0, 1200, 1500, 300}, .caption = "000", .text = rgb(0xFFFF00),
     .back = rgb(0x000000), .flags = Locked | Borderless},
}};
}

class TestDesignTable : public QObject
{
    Q_OBJECT

private slots:
    void buildsEveryVisibleControl();
    void refusesATableItCannotBuild_data();
    void refusesATableItCannotBuild();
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

void TestDesignTable::refusesATableItCannotBuild_data()
{
    // A mistake in a table is reported as a failure that names the control, instead of ending
    // the program or building a control in the wrong place.
    QTest::addColumn<QList<Control>>("rows");
    QTest::addColumn<QString>("named");
    const Control label{.name = "Label", .kind = Kind::Label};
    QTest::newRow("frame after what it holds")
        << QList<Control>{{.name = "Held", .kind = Kind::Label, .container = "Later"}, {.name = "Later", .kind = Kind::Frame}}
        << "Later";
    QTest::newRow("container that is no frame")
        << QList<Control>{label, {.name = "Held", .kind = Kind::Label, .container = "Label"}} << "Label";
    QTest::newRow("no such container")
        << QList<Control>{{.name = "Held", .kind = Kind::Label, .container = "Nowhere"}} << "Nowhere";
    QTest::newRow("name written twice") << QList<Control>{label, label} << "Label";
}

void TestDesignTable::refusesATableItCannotBuild()
{
    QFETCH(QList<Control>, rows);
    QFETCH(QString, named);
    QWidget window;
    try {
        build(&window, rows);
        QFAIL("the table was built");
    } catch (const TableError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(named), error.what());
    }
}

QTEST_MAIN(TestDesignTable)
#include "test_DesignTable.moc"
