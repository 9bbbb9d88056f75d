// SPDX-License-Identifier: MIT
// The help file format read by the help engine.
//
// A help file is UTF-8 text. Its first line is the signature "ZNDRHELP 1".
// A line "= text" gives the file's title, a line "== text" starts a topic with
// that heading, and the lines after it up to the next topic are its body.
// Lines starting with "#" are comments. Nothing may come before the first
// topic but the title, comments and blank lines.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct HelpTopic
{
    QString heading;
    QString body;
};

class HelpFile
{
public:
    static constexpr qint64 MaximumSize = 1024 * 1024;

    // Throws Failure naming the file when it cannot be read or is not a help file.
    static HelpFile load(const QString &path);
    static HelpFile parse(const QByteArray &content);

    QString title;
    QList<HelpTopic> topics;
};
