// SPDX-License-Identifier: MIT
#include "frmOption.h"

#include "FailureApplication.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "DesignTable.h"
#include "DesktopWindow.h"
#include "TaskBar.h"

#include <QButtonGroup>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {
using namespace DesignTable;

// Positions inside the frame are relative to it.
constexpr Window<8> Design{"ｵﾌﾟｼｮﾝ", 3465, 2445, {{
    {"Frame1", Kind::Frame, 120, 120, 3135, 1575, "ﾎﾞﾀﾝの選択"},
    {"Label1", Kind::Label, 120, 240, 2895, 375, "Click Me の 左を押して ｶｳﾝﾄ するか 右を押してｶｳﾝﾄ するかの設定です。",
     Transparent, Transparent, DefaultFont, Align::Left, 0, "Frame1"},
    // An etched rule: a dark line over a light one.
    line("Line1", 120, 840, 3000, 840, systemColour(3), "Frame1"),
    line("Line2", 120, 860, 3000, 860, systemColour(5), "Frame1"),
    {"Option1", Kind::OptionButton, 720, 1080, 615, 255, "左", Transparent, Transparent, DefaultFont, Align::Left,
     Selected, "Frame1"},
    {"Option2", Kind::OptionButton, 1800, 1080, 615, 255, "右", Transparent, Transparent, DefaultFont, Align::Left, 0,
     "Frame1"},
    {"Command1", Kind::CommandButton, 360, 1920, 1215, 375, "OK"},
    {"Command2", Kind::CommandButton, 1800, 1920, 1215, 375, "ｷｬﾝｾﾙ"},
}}};
}

frmOption::frmOption()
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QString::fromUtf8(Design.caption));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(Twips::size(Design.clientWidth, Design.clientHeight));

    TaskBar::leaveOff(this);
    DesktopWindow::keepNormal(this);
    const QHash<QString, QWidget *> controls = DesignTable::build(this, Design.controls);
    Option1 = qobject_cast<QRadioButton *>(controls.value(QStringLiteral("Option1")));
    Option2 = qobject_cast<QRadioButton *>(controls.value(QStringLiteral("Option2")));
    Command1 = qobject_cast<QPushButton *>(controls.value(QStringLiteral("Command1")));
    Command2 = qobject_cast<QPushButton *>(controls.value(QStringLiteral("Command2")));
    auto *group = new QButtonGroup(this);
    group->addButton(Option1);
    group->addButton(Option2);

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
        event->accept();
        return;
    }
    // Neither is the default button either; Enter presses the focused one, as Space does.
    auto *focused = qobject_cast<QPushButton *>(focusWidget());
    if (focused && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        focused->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmOption::Form_Load()
{
    AppName = SettingsKeys::AppName;
    SectionName = SettingsKeys::SectionName;
    const QString choice = SettingsStore::GetSetting(AppName, SectionName, SettingsKeys::MouseSet);
    if (choice == SettingsKeys::LeftButton)
        Option1->setChecked(true);
    else if (choice == SettingsKeys::RightButton)
        Option2->setChecked(true);
}

void frmOption::Command1_Click()
{
    SettingsStore::SaveSetting(AppName, SectionName, SettingsKeys::MouseSet,
                               Option1->isChecked() ? SettingsKeys::LeftButton : SettingsKeys::RightButton);
    accept();
}

void frmOption::Command2_Click()
{
    reject();
}
