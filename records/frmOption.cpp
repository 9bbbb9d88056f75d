// SPDX-License-Identifier: MIT
#include "frmOption.h"

#include "FailureApplication.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "Twips.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {
// The design, in twips; positions inside the frame are relative to it.
struct OptionDesign
{
    int clientWidth = 3465, clientHeight = 2445;
    QRect frame1 = Twips::rect(120, 120, 3135, 1575);
    QRect label1 = Twips::rect(120, 240, 2895, 375);
    QRect line1 = Twips::rect(120, 840, 3000 - 120, Twips::PerPixel);
    QRect line2 = Twips::rect(120, 860, 3000 - 120, Twips::PerPixel);
    QRect option1 = Twips::rect(720, 1080, 615, 255);
    QRect option2 = Twips::rect(1800, 1080, 615, 255);
    QRect command1 = Twips::rect(360, 1920, 1215, 375);
    QRect command2 = Twips::rect(1800, 1920, 1215, 375);
};

const QString Caption = QStringLiteral("ｵﾌﾟｼｮﾝ");
const QString Frame1Caption = QStringLiteral("ﾎﾞﾀﾝの選択");
const QString Label1Caption = QStringLiteral("Click Me の 左を押して ｶｳﾝﾄ するか 右を押してｶｳﾝﾄ するかの設定です。");
const QString Option1Caption = QStringLiteral("左");
const QString Option2Caption = QStringLiteral("右");
const QString Command1Caption = QStringLiteral("OK");
const QString Command2Caption = QStringLiteral("ｷｬﾝｾﾙ");

QFrame *makeLine(QWidget *parent, const QRect &geometry, QPalette::ColorRole role)
{
    auto *line = new QFrame(parent);
    line->setGeometry(geometry.x(), geometry.y(), geometry.width(), 1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, palette.color(role));
    line->setPalette(palette);
    return line;
}
}

frmOption::frmOption()
    : QDialog(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    const OptionDesign design;
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(Caption);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(Twips::size(design.clientWidth, design.clientHeight));

    auto *frame1 = new QGroupBox(Frame1Caption, this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(design.frame1);

    auto *label1 = new QLabel(Label1Caption, frame1);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(design.label1);
    label1->setWordWrap(true);
    label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // An etched rule: a dark line over a light one.
    makeLine(frame1, design.line1, QPalette::Dark)->setObjectName(QStringLiteral("Line1"));
    makeLine(frame1, design.line2, QPalette::Base)->setObjectName(QStringLiteral("Line2"));

    Option1 = new QRadioButton(Option1Caption, frame1);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setGeometry(design.option1);
    Option1->setChecked(true);
    Option2 = new QRadioButton(Option2Caption, frame1);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setGeometry(design.option2);
    auto *group = new QButtonGroup(this);
    group->addButton(Option1);
    group->addButton(Option2);

    Command1 = new QPushButton(Command1Caption, this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(design.command1);
    Command2 = new QPushButton(Command2Caption, this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(design.command2);
    for (QPushButton *button : {Command1, Command2}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    setTabOrder(Option1, Option2);
    setTabOrder(Option2, Command1);
    setTabOrder(Command1, Command2);

    connect(Command1, &QPushButton::clicked, this, [this] { dispatchHandler([this] { Command1_Click(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { dispatchHandler([this] { Command2_Click(); }); });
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
