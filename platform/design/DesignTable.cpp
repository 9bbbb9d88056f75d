// SPDX-License-Identifier: MIT
#include "DesignTable.h"

#include "DesignFrame.h"

#include <QAbstractButton>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>

namespace DesignTable {

namespace {

// Turns the rows of a design table into Qt widgets. The build step makes one pass over the rows,
// choosing a parent, creating the widget, then applying font, geometry, text and colours through
// the small helpers here. Widgets are recorded by name as they are made, which is how a later row
// finds its container. Stacking order is settled last, once every widget exists. A table that
// breaks the naming or container rules ends in a TableError.
QFont font(const Font &design, const QFont &fallback)
{
    // Without a size the fallback is returned whole, so bold, italic and underline have no effect
    // then.
    if (design.points <= 0)
        return fallback;
    QFont result(QString::fromUtf8(Face));
    result.setPointSizeF(design.points);
    result.setWeight(design.bold ? QFont::Bold : QFont::Normal);
    result.setItalic(design.italic);
    result.setUnderline(design.underline);
    return result;
}

void setColour(QWidget *widget, QPalette::ColorRole role, const Colour &design)
{
    // Leaves the palette untouched, so the widget goes on inheriting this role from its parent or
    // the application.
    if (design.from == Colour::From::Transparent)
        return;
    QPalette palette = widget->palette();
    palette.setColor(role, colour(design));
    widget->setPalette(palette);
}

Qt::Alignment alignment(Align align)
{
    switch (align) {
    case Align::Centre: return Qt::AlignHCenter | Qt::AlignTop;
    case Align::Right: return Qt::AlignRight | Qt::AlignTop;
    case Align::Left: break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

QWidget *makeOfKind(Kind kind, QWidget *parent)
{
    switch (kind) {
    case Kind::Label:
    case Kind::Picture: return new QLabel(parent);
    case Kind::TextBox: return new QLineEdit(parent);
    case Kind::CommandButton: return new QPushButton(parent);
    case Kind::OptionButton: return new QRadioButton(parent);
    case Kind::Frame: return new DesignFrame(parent);
    case Kind::Line: return new QFrame(parent);
    case Kind::Invisible: break;
    }
    return nullptr;
}

} // namespace

// Checks before inserting, so repeated calls, or a default family equal to the design face, add no
// second entry.
void substituteFaces()
{
    const QString substitute = QString::fromUtf8(SubstituteFace);
    for (const QString &family : {QString::fromUtf8(Face), QGuiApplication::font().family()}) {
        if (!QFont::substitutes(family).contains(substitute, Qt::CaseInsensitive))
            QFont::insertSubstitution(family, substitute);
    }
}

QColor colour(const Colour &colour)
{
    // The value is read as 0xRRGGBB: 0x0000FF gives blue.
    if (colour.from == Colour::From::Rgb)
        return QColor::fromRgb(QRgb(0xFF000000u | colour.value));
    const QPalette palette = QGuiApplication::palette();
    switch (colour.value) {
    case 3: return palette.color(QPalette::Mid);        // inactive title bar
    case 5: return palette.color(QPalette::Base);       // window background
    case 9: return palette.color(QPalette::Light);      // title-bar text
    case 12: return palette.color(QPalette::Dark);      // application workspace
    case 13: return palette.color(QPalette::Highlight); // highlight
    case 15: return palette.color(QPalette::Button);    // button face
    default: return palette.color(QPalette::WindowText);
    }
}

QHash<QString, QWidget *> build(QWidget *client, std::span<const Control> controls, const Maker &make)
{
    QHash<QString, QWidget *> built;
    // Keeps the row order, which the hash loses and the raising at the end needs.
    QList<QWidget *> frontToBack;
    for (const Control &design : controls) {
        if (design.kind == Kind::Invisible)
            continue;
        const QString name = QString::fromUtf8(design.name);
        if (built.contains(name))
            throw TableError("design table: " + name.toStdString() + " is written twice");
        QWidget *parent = client;
        if (design.container) {
            // An unknown name yields null and a widget of another class fails the cast, so both
            // end in the error below.
            parent = qobject_cast<QGroupBox *>(built.value(QString::fromUtf8(design.container)));
            if (!parent)
                throw TableError("design table: the container " + std::string(design.container) + " of "
                                 + name.toStdString() + " is not a frame written before it");
        }
        // The maker may decline with nullptr. What it returns is set up below by its widget class,
        // not by the row's kind.
        QWidget *widget = make ? make(design, parent) : nullptr;
        if (!widget)
            widget = makeOfKind(design.kind, parent);
        const QString caption = QString::fromUtf8(design.caption);
        widget->setObjectName(name);
        widget->setFont(font(design.font, widget->font()));
        // Each number is cut to whole pixels separately: left 25 and width 25 give 1 and 1, a
        // right edge at 2, though 50 twips make 3.
        widget->setGeometry(Twips::rect(design.box.left, design.box.top, design.box.width, design.box.height));

        if (auto *label = qobject_cast<QLabel *>(widget)) {
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(alignment(design.align));
            label->setWordWrap(!(design.flags & AutoSize));
            label->setText(caption);
            setColour(label, QPalette::WindowText, design.text);
            setColour(label, QPalette::Window, design.back);
        } else if (auto *box = qobject_cast<QLineEdit *>(widget)) {
            box->setFrame(!(design.flags & Borderless));
            box->setReadOnly(design.flags & Locked);
            box->setTextMargins(0, 0, 0, 0);
            // Only the horizontal part is kept, since the helper also asks for top alignment.
            box->setAlignment((alignment(design.align) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
            box->setText(caption);
            // Setting text leaves the cursor at its end; moving it back shows the start of a text
            // too long for the box.
            box->setCursorPosition(0);
            setColour(box, QPalette::Text, design.text);
            setColour(box, QPalette::Base, design.back);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            button->setText(caption);
            // No button of a design is the window's default one, not even in a dialog.
            if (auto *push = qobject_cast<QPushButton *>(button))
                push->setAutoDefault(false);
            button->setChecked(design.flags & Selected);
            setColour(button, QPalette::ButtonText, design.text);
        } else if (auto *frame = qobject_cast<QGroupBox *>(widget)) {
            frame->setTitle(caption);
        } else {
            setColour(widget, QPalette::Window, design.back);
        }
        // A child widget does not paint its Window colour unless told to; a line is visible only
        // through this fill.
        if (design.back.from != Colour::From::Transparent)
            widget->setAutoFillBackground(true);
        // Must follow the font and text, from which the size is computed; it replaces the design's
        // width and height but keeps the position.
        if (design.flags & AutoSize)
            widget->adjustSize();
        built.insert(name, widget);
        frontToBack.append(widget);
    }
    // Raising from the back leaves the first control in front.
    for (auto it = frontToBack.crbegin(); it != frontToBack.crend(); ++it)
        (*it)->raise();
    // Nothing is shown here: the widgets appear with a client shown later, while one already
    // visible needs them shown explicitly.
    return built;
}

} // namespace DesignTable
