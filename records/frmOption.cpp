// SPDX-License-Identifier: MIT
#include "frmOption.h"

#include "FailureApplication.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "DesignTable.h"
#include "DesktopWindow.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {
using namespace DesignTable;

// Positions inside the frame are relative to it.
constexpr Window Design{"ｵﾌﾟｼｮﾝ", 3465, 2445, {
    {.name = "Frame1", .kind = Kind::Frame, .box = {120, 120, 3135, 1575}, .caption = "ﾎﾞﾀﾝの選択"},
    {.name = "Label1", .kind = Kind::Label, .box = {120, 240, 2895, 375},
     .caption = "Click Me の 左を押して ｶｳﾝﾄ するか 右を押してｶｳﾝﾄ するかの設定です。", .container = "Frame1"},
    // An etched rule: a dark line over a light one.
    line("Line1", 120, 840, 3000, 840, systemColour(3), "Frame1"),
    line("Line2", 120, 860, 3000, 860, systemColour(5), "Frame1"),
    {.name = "Option1", .kind = Kind::OptionButton, .box = {720, 1080, 615, 255}, .caption = "左", .flags = Selected,
     .container = "Frame1"},
    {.name = "Option2", .kind = Kind::OptionButton, .box = {1800, 1080, 615, 255}, .caption = "右", .container = "Frame1"},
    {.name = "Command1", .kind = Kind::CommandButton, .box = {360, 1920, 1215, 375}, .caption = "OK"},
    {.name = "Command2", .kind = Kind::CommandButton, .box = {1800, 1920, 1215, 375}, .caption = "ｷｬﾝｾﾙ"},
}};
}

// The window flags ask for a tool window with a title and a close box and name no minimise or
// maximise button. The controls come from the table, so the steps below depend on build() having
// run.
frmOption::frmOption()
    : HidesAfterFrame(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QString::fromUtf8(Design.caption));
    setFixedSize(Twips::size(Design.clientWidth, Design.clientHeight));

    // The hash is keyed by the names in the table. A name or type that differs from the lookups
    // below gives a null pointer, and the tab order and click connections would then be made on
    // null.
    const QHash<QString, QWidget *> controls = DesignTable::build(this, Design.controls);
    DesktopWindow::leaveTaskBar(this);
    DesktopWindow::keepNormal(this);
    Option1 = qobject_cast<QRadioButton *>(controls.value(QStringLiteral("Option1")));
    Option2 = qobject_cast<QRadioButton *>(controls.value(QStringLiteral("Option2")));
    Command1 = qobject_cast<QPushButton *>(controls.value(QStringLiteral("Command1")));
    Command2 = qobject_cast<QPushButton *>(controls.value(QStringLiteral("Command2")));

    // Each call places its second widget right after its first, so the pairs must run in chain
    // order to give Option1, Option2, Command1, Command2.
    setTabOrder(Option1, Option2);
    setTabOrder(Option2, Command1);
    setTabOrder(Command1, Command2);

    connect(Command1, &QPushButton::clicked, this, [this] { dispatchHandler([this] { Command1_Click(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { dispatchHandler([this] { Command2_Click(); }); });
}

void frmOption::keyPressEvent(QKeyEvent *event)
{
    // Neither button is the window's cancel button, so Escape closes nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog's own handler would reject the dialog on Escape, so the key must stop here.
        event->accept();
        return;
    }
    // Neither is the default button either; Enter presses the focused one, as Space does.
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    // With an option button focused the cast gives null, and the key goes on to QDialog.
    if (focused && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        focused->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmOption::Form_Load()
{
    // Command1_Click saves under these two names, and they are empty until this handler has run.
    AppName = SettingsKeys::AppName;
    SectionName = SettingsKeys::SectionName;
    // A stored value that matches neither constant leaves both buttons as they are, which on a
    // first load is the table's selection, Option1.
    const QString choice = SettingsStore::GetSetting(AppName, SectionName, SettingsKeys::MouseSet);
    if (choice == SettingsKeys::LeftButton)
        Option1->setChecked(true);
    else if (choice == SettingsKeys::RightButton)
        Option2->setChecked(true);
}

void frmOption::Command1_Click()
{
    // The write comes before accept(), so code that reacts to the accepted dialog already reads
    // the new choice. Whenever Option1 is not checked, the right button is stored.
    SettingsStore::SaveSettings(AppName, SectionName,
                                {{SettingsKeys::MouseSet, Option1->isChecked() ? SettingsKeys::LeftButton : SettingsKeys::RightButton}});
    accept();
}

void frmOption::Command2_Click()
{
    // Nothing is written, so the stored choice survives whatever was clicked.
    reject();
}
