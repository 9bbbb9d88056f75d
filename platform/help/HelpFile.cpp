// SPDX-License-Identifier: MIT
#include "HelpFile.h"

#include "Failure.h"
#include "TextFile.h"

namespace {
const QByteArray Signature = QByteArrayLiteral("ZNDRHELP 1");

QString trimmedBody(const QStringList &lines)
{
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
    QByteArray bytes;
    switch (TextFile::read(path, MaximumSize, bytes)) {
    case TextFile::Problem::None:
        break;
    case TextFile::Problem::TooLarge:
        throw Failure(QStringLiteral("ヘルプ ファイル %1 は大きすぎます。").arg(path));
    default:
        throw Failure(QStringLiteral("ヘルプ ファイル %1 を開けません。").arg(path));
    }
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
    const auto decoded = TextFile::decode(content);
    if (!decoded)
        throw Failure(QStringLiteral("help file is not UTF-8 text"));
    const QString &text = *decoded;

    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (lines.isEmpty() || lines.first().toUtf8() != Signature)
        throw Failure(QStringLiteral("help file signature missing"));

    HelpFile help;
    QStringList body;
    bool inTopic = false;
    auto finishTopic = [&] {
        if (inTopic)
            help.topics.last().body = trimmedBody(body);
        body.clear();
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.startsWith(QLatin1String("=="))) {
            finishTopic();
            help.topics.append({line.mid(2).trimmed(), QString()});
            inTopic = true;
        } else if (line.startsWith(QLatin1Char('#'))) {
            continue;
        } else if (!inTopic && line.startsWith(QLatin1Char('='))) {
            help.title = line.mid(1).trimmed();
        } else if (inTopic) {
            body.append(line);
        } else if (!line.trimmed().isEmpty()) {
            throw Failure(QStringLiteral("text before the first topic"));
        }
    }
    finishTopic();
    if (help.topics.isEmpty())
        throw Failure(QStringLiteral("help file has no topics"));
    return help;
}
