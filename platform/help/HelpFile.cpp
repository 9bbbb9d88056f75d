// SPDX-License-Identifier: MIT
#include "HelpFile.h"

#include "Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {
// Turns a help file's bytes into a title and a list of topics. load reads a regular file up to a
// size limit and hands the bytes to parse, which checks encoding and signature before sorting the
// lines into topics. Failures from parse carry no path, so load replaces them with one that names
// the file.
const QByteArray Signature = QByteArrayLiteral("ZNDRHELP 1");

QString trimmedBody(const QStringList &lines)
{
    // Narrows the half-open range from first to last: five lines "", "a", "", "b", "" end as 1 to
    // 4, so the blank line between a and b stays.
    qsizetype first = 0;
    qsizetype last = lines.size();
    while (first < last && lines.at(first).trimmed().isEmpty())
        ++first;
    while (last > first && lines.at(last - 1).trimmed().isEmpty())
        --last;
    return lines.mid(first, last - first).join(QLatin1Char('\n'));
}
}

HelpFile HelpFile::load(const QString &path)
{
    // A pipe or a device would block the open or never end, so only a regular file is opened.
    QFile file(path);
    QByteArray bytes;
    // One byte past the limit is enough to tell an oversized file from one of exactly MaximumSize,
    // without reading the rest.
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly))
        bytes = file.read(MaximumSize + 1);
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("ヘルプ ファイル %1 を開けません。").arg(path));
    if (bytes.size() > MaximumSize)
        throw Failure(QStringLiteral("ヘルプ ファイル %1 は大きすぎます。").arg(path));
    try {
        // Bytes that are not text fail here, with every other sign of a damaged file.
        return parse(bytes);
    } catch (const Failure &) {
        throw Failure(QStringLiteral("%1 はヘルプ ファイルではないか、壊れています。").arg(path));
    }
}

HelpFile HelpFile::parse(const QByteArray &content)
{
    if (content.size() > MaximumSize)
        throw Failure(QStringLiteral("help file too large"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(content);
    if (utf8.hasError() || text.contains(QChar(0)))
        throw Failure(QStringLiteral("help file is not UTF-8 text"));

    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (lines.isEmpty() || lines.first().toUtf8() != Signature)
        throw Failure(QStringLiteral("help file signature missing"));

    HelpFile help;
    QList<QStringList> bodies; // one a topic
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        // Tested before the single "=", which would also match and take the first topic's heading
        // for the title.
        if (line.startsWith(QLatin1String("=="))) {
            help.topics.append({line.mid(2).trimmed(), QString()});
            bodies.append(QStringList());
        } else if (line.startsWith(QLatin1Char('#'))) {
            continue;
        } else if (!bodies.isEmpty()) {
            // Once a topic has begun, a line with a single "=" is body text and no longer sets the
            // title.
            bodies.last().append(line);
        } else if (line.startsWith(QLatin1Char('='))) {
            help.title = line.mid(1).trimmed();
        } else if (!line.trimmed().isEmpty()) {
            throw Failure(QStringLiteral("text before the first topic"));
        }
    }
    // bodies and topics grow together, so index i means the same topic in both.
    for (qsizetype i = 0; i < bodies.size(); ++i)
        help.topics[i].body = trimmedBody(bodies.at(i));
    if (help.topics.isEmpty())
        throw Failure(QStringLiteral("help file has no topics"));
    return help;
}
