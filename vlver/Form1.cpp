// SPDX-License-Identifier: MIT
// The about window, built from its design table.
#include "Form1.h"

#include "BuildInfo.h"
#include "ControlFactory.h"
#include "LinkLabel.h"
#include "Resources.h"
#include "Twips.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

namespace VLVer {

namespace {

// Strings handed to Qt are built at run time: Qt may keep them (font caches, for one) after
// this library has gone, so they must not point into its pages.
QString text(const char *utf8) { return QString::fromUtf8(utf8); }

constexpr int WindowDefault = -1;

// Platform colour indices as the window's design names them, in this desktop's palette.
QColor systemColour(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case 3: return palette.color(QPalette::Mid);        // inactive title bar
    case 9: return palette.color(QPalette::Light);      // title-bar text
    case 12: return palette.color(QPalette::Dark);      // application workspace
    case 13: return palette.color(QPalette::Highlight); // highlight
    case 15: return palette.color(QPalette::Button);    // button face
    default: return palette.color(QPalette::WindowText);
    }
}

// ---- The design, in twips -------------------------------------------------------------

const char *const Caption = "ﾊﾞｰｼﾞｮﾝ情報";
constexpr int ClientWidth = 4455, ClientHeight = 2985;
constexpr int OuterWidth = 4575, OuterHeight = 3345;
constexpr int BackgroundColour = 15;
const char *const FontFace = "ＭＳ Ｐゴシック";
const char *const FontSubstitute = "IPAPGothic";
constexpr QRgb Red = 0xFF0000;
constexpr int HighlightColour = 13;

struct LabelDesign
{
    const char *name;
    int left, top, width, height;
    const char *text;
    qint64 colour; // RGB, or WindowDefault
    double pointSize; // 0: the window's default font
    bool italic, underline;
    Qt::Alignment alignment;
    bool autoSize;
};

const LabelDesign Labels[] = {
    {"Label1", 240, 240, 1455, 255, VLVER_MAKER, 0x0000FF, 12, false, false, Qt::AlignLeft, false},
    {"Label2", 240, 600, 3975, 495, "", 0x400040, 20.25, true, false, Qt::AlignHCenter, false},
    {"Label4", 3000, 1080, 1215, 255, "Ver", 0x0000FF, 12, false, false, Qt::AlignRight, false},
    {"Label3", 600, 1440, 3735, 255, VLVER_COPYRIGHT, WindowDefault, 0, false, false, Qt::AlignLeft, false},
    {"Label5", 1560, 1680, 2610, 180, VLVER_HOME_PAGE, 0x0000FF, 9, false, true, Qt::AlignLeft, true},
    {"Label6", 1560, 1920, 2535, 255, "E-Mail : " VLVER_MAIL_ADDRESS, 0x0000FF, 9, false, true, Qt::AlignLeft, false},
};

struct ButtonDesign
{
    const char *name;
    int left, top, width, height;
    const char *caption;
};

const ButtonDesign Button = {"Command1", 1320, 2520, 1815, 375, "OK"};

struct LineDesign
{
    int x1, y1, x2, y2;
    int colour; // platform colour index
};

const LineDesign Lines[] = {
    {120, 120, 120, 2280, 3},   // Line1
    {120, 120, 4320, 120, 3},   // Line2
    {4320, 120, 4320, 2280, 9}, // Line3
    {120, 2280, 4320, 2280, 9}, // Line4
    {120, 2400, 4320, 2400, 12}, // Line5
    {120, 2420, 4320, 2420, 9}, // Line6
};

const char *const MailScheme = "mailto:";

// ---------------------------------------------------------------------------------------

void setTextColour(QLabel *label, const QColor &colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

QLabel *findLabel(const QWidget *window, const char *name)
{
    return window->findChild<QLabel *>(text(name), Qt::FindDirectChildrenOnly);
}

} // namespace

Form1::Form1()
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
    ControlFactory::objectCreated();
    setObjectName(text("Form1"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the about window must never end the host program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(text(Caption));
    setWindowIcon(Resources::controlIcon());
    setFixedSize(Twips::size(ClientWidth, ClientHeight));

    QPalette background = palette();
    background.setColor(QPalette::Window, systemColour(BackgroundColour));
    setPalette(background);
    setAutoFillBackground(true);

    const QString face = text(FontFace);
    if (!QFont::substitutes(face).contains(text(FontSubstitute), Qt::CaseInsensitive))
        QFont::insertSubstitution(face, text(FontSubstitute));

    for (const LabelDesign &d : Labels) {
        // The two links need mouse handlers of their own.
        const bool link = qstrcmp(d.name, "Label5") == 0 || qstrcmp(d.name, "Label6") == 0;
        QLabel *label = link ? new LinkLabel(this) : new QLabel(this);
        label->setObjectName(text(d.name));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(d.alignment | Qt::AlignTop);
        label->setGeometry(Twips::rect(d.left, d.top, d.width, d.height));
        if (d.pointSize > 0) {
            QFont font(face);
            font.setPointSizeF(d.pointSize);
            font.setItalic(d.italic);
            font.setUnderline(d.underline);
            label->setFont(font);
        }
        if (d.colour != WindowDefault)
            setTextColour(label, QColor(QRgb(d.colour)));
        label->setText(text(d.text));
        if (d.autoSize)
            label->resize(label->sizeHint());
    }
    Label1 = findLabel(this, "Label1");
    Label2 = findLabel(this, "Label2");
    Label3 = findLabel(this, "Label3");
    Label4 = findLabel(this, "Label4");
    Label5 = static_cast<LinkLabel *>(findLabel(this, "Label5"));
    Label6 = static_cast<LinkLabel *>(findLabel(this, "Label6"));

    Command1 = new QPushButton(text(Button.caption), this);
    Command1->setObjectName(text(Button.name));
    Command1->setGeometry(Twips::rect(Button.left, Button.top, Button.width, Button.height));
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

void Form1::moveEvent(QMoveEvent *event)
{
    // The window manager's frame becomes known only after mapping, and arrives as a move.
    QWidget::moveEvent(event);
    Form_Resize();
}

void Form1::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (const LineDesign &line : Lines) {
        painter.setPen(QPen(systemColour(line.colour), 1));
        painter.drawLine(Twips::point(line.x1, line.y1), Twips::point(line.x2, line.y2));
    }
}

void Form1::Form_Resize()
{
    // Hold the outer size; the frame is the window manager's, so the client takes the rest.
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize client = Twips::size(OuterWidth, OuterHeight) - frame;
    if (client.isValid() && (size() != client || minimumSize() != client || maximumSize() != client))
        setFixedSize(client);
}

void Form1::Command1_Click()
{
    close();
}

void Form1::Label5_MouseDown() { setTextColour(Label5, QColor(Red)); }
void Form1::Label5_MouseUp() { setTextColour(Label5, systemColour(HighlightColour)); }
void Form1::Label6_MouseDown() { setTextColour(Label6, QColor(Red)); }
void Form1::Label6_MouseUp() { setTextColour(Label6, systemColour(HighlightColour)); }

void Form1::Label5_Click()
{
    try {
        OpenLink(text(VLVER_HOME_PAGE));
    } catch (...) {
    }
}

void Form1::Label6_Click()
{
    try {
        OpenLink(text(MailScheme) + text(VLVER_MAIL_ADDRESS));
    } catch (...) {
    }
}

void Form1::OpenLink(const QString &document)
{
    // The desktop opens it in its own process; whether it could is not our concern.
    QDesktopServices::openUrl(QUrl(document, QUrl::StrictMode));
}

} // namespace VLVer
