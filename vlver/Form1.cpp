// SPDX-License-Identifier: MIT
// The about window, built from its design table.
#include "Form1.h"

#include "BuildInfo.h"
#include "ControlFactory.h"
#include "LinkLabel.h"
#include "Resources.h"
#include "DesignTable.h"
#include "DesktopWindow.h"
#include "WaylandTitleBar.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

namespace VLVer {

namespace {

// Strings handed to Qt are built at run time: Qt may keep them (font caches, for one) after
// this library has gone, so they must not point into its pages.
QString text(const char *utf8) { return QString::fromUtf8(utf8); }

using namespace DesignTable;

constexpr int OuterWidth = 4575, OuterHeight = 3345;
constexpr Colour Blue = rgb(0x0000FF);
constexpr Font Points12{.points = 12};
constexpr Font Underlined9{.points = 9, .underline = true};

// All labels are transparent.
constexpr Window Design{"ﾊﾞｰｼﾞｮﾝ情報", 4455, 2985, {
    {.name = "Label1", .kind = Kind::Label, .box = {240, 240, 1455, 255}, .caption = VLVER_MAKER, .text = Blue, .font = Points12},
    {.name = "Label2", .kind = Kind::Label, .box = {240, 600, 3975, 495}, .text = rgb(0x400040),
     .font = {.points = 20.25, .italic = true}, .align = Align::Centre},
    {.name = "Label4", .kind = Kind::Label, .box = {3000, 1080, 1215, 255}, .caption = "Ver", .text = Blue, .font = Points12,
     .align = Align::Right},
    {.name = "Label3", .kind = Kind::Label, .box = {600, 1440, 3735, 255}, .caption = VLVER_COPYRIGHT},
    {.name = "Label5", .kind = Kind::Label, .box = {1560, 1680, 2610, 180}, .caption = VLVER_HOME_PAGE, .text = Blue,
     .font = Underlined9, .flags = AutoSize},
    {.name = "Label6", .kind = Kind::Label, .box = {1560, 1920, 2535, 255}, .caption = "E-Mail : " VLVER_MAIL_ADDRESS,
     .text = Blue, .font = Underlined9},
    {.name = "Command1", .kind = Kind::CommandButton, .box = {1320, 2520, 1815, 375}, .caption = "OK"},
    line("Line1", 120, 120, 120, 2280, systemColour(3)),
    line("Line2", 120, 120, 4320, 120, systemColour(3)),
    line("Line3", 4320, 120, 4320, 2280, systemColour(9)),
    line("Line4", 120, 2280, 4320, 2280, systemColour(9)),
    line("Line5", 120, 2400, 4320, 2400, systemColour(12)),
    line("Line6", 120, 2420, 4320, 2420, systemColour(9)),
}};
constexpr Colour Background = systemColour(15);
constexpr Colour Red = rgb(0xFF0000);
constexpr Colour Highlight = systemColour(13);

void setTextColour(QLabel *label, const Colour &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, DesignTable::colour(colour));
    label->setPalette(p);
}

} // namespace

Form1::Form1()
    : HidesAfterFrame(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                   | Qt::MSWindowsFixedSizeDialogHint)
{
    ControlFactory::objectCreated();
    setObjectName(text("Form1"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the about window must never end the host program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(text(Design.caption));
    setWindowIcon(Resources::controlIcon());
    setFixedSize(Twips::size(Design.clientWidth, Design.clientHeight));

    QPalette background = palette();
    background.setColor(QPalette::Window, DesignTable::colour(Background));
    setPalette(background);
    setAutoFillBackground(true);

    DesignTable::substituteFaces();
    const QHash<QString, QWidget *> controls = DesignTable::build(this, Design.controls, [](const Control &design, QWidget *parent) {
        // The two links need mouse handlers of their own.
        const bool link = qstrcmp(design.name, "Label5") == 0 || qstrcmp(design.name, "Label6") == 0;
        return link ? new LinkLabel(parent) : nullptr;
    });
    DesktopWindow::leaveTaskBar(this);
    DesktopWindow::keepNormal(this);
    auto label = [&controls](const char *name) { return qobject_cast<QLabel *>(controls.value(text(name))); };
    Label2 = label("Label2");
    Label4 = label("Label4");
    Label5 = static_cast<LinkLabel *>(label("Label5"));
    Label6 = static_cast<LinkLabel *>(label("Label6"));

    Command1 = qobject_cast<QPushButton *>(controls.value(text("Command1")));
    Command1->setFocus();
    QObject::connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    Label5->onMouseDown = [this] { Label5_MouseDown(); };
    Label5->onMouseUp = [this] { Label5_MouseUp(); };
    Label5->onClick = [this] { Label5_Click(); };
    Label6->onMouseDown = [this] { Label6_MouseDown(); };
    Label6->onMouseUp = [this] { Label6_MouseUp(); };
    Label6->onClick = [this] { Label6_Click(); };
}

void Form1::keyPressEvent(QKeyEvent *event)
{
    // The focused OK button answers Enter as well as Space, as desktop dialogs do.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focusWidget() == Command1) {
        Command1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

Form1::~Form1()
{
    ControlFactory::objectDestroyed();
}

void Form1::showModal()
{
    QPointer<Form1> self(this);
    QEventLoop loop;
    QObject::connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // No owner is passed; the window the user called it from still keeps it in sight.
    DesktopWindow::stayAbove(this, QApplication::activeWindow());
    setWindowModality(Qt::ApplicationModal);
    show();
    loop.exec(QEventLoop::DialogExec);
    // Closed, or the application is leaving its loops: either way the window is released here.
    delete self.data();
}

void Form1::showModeless()
{
    setWindowModality(Qt::NonModal);
    show();
}

void Form1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void Form1::Form_Resize()
{
    // Hold the outer size within the design's own thin frame, one pixel each side under a
    // 20-pixel title bar: a window manager's wider frame must not eat into the client area. On
    // Wayland the window carries its own title bar above that area.
    const QSize client = Twips::size(OuterWidth, OuterHeight) - QSize(2, 21) + QSize(0, WaylandTitleBar::extra(this));
    if (size() != client || minimumSize() != client || maximumSize() != client)
        setFixedSize(client);
}

void Form1::Command1_Click()
{
    close();
}

void Form1::Label5_MouseDown() { setTextColour(Label5, Red); }
void Form1::Label5_MouseUp() { setTextColour(Label5, Highlight); }
void Form1::Label6_MouseDown() { setTextColour(Label6, Red); }
void Form1::Label6_MouseUp() { setTextColour(Label6, Highlight); }

void Form1::Label5_Click() { OpenLink(text(VLVER_HOME_PAGE)); }
void Form1::Label6_Click() { OpenLink(text("mailto:" VLVER_MAIL_ADDRESS)); }

void Form1::OpenLink(const QString &document)
{
    // The desktop opens it in its own process; whether it could, or why not, is not our concern.
    try {
        QDesktopServices::openUrl(QUrl(document, QUrl::StrictMode));
    } catch (...) {
    }
}

} // namespace VLVer
