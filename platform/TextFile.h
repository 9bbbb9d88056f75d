// SPDX-License-Identifier: MIT
// The one check for the text files the program reads: a regular file of UTF-8 without NUL bytes.
#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringDecoder>

#include <optional>

namespace TextFile {

enum class Problem { None, Missing, NotRegular, Unreadable, TooLarge };

// The text of bytes that are UTF-8 and hold no NUL; nothing otherwise.
inline std::optional<QString> decode(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.contains(QChar(0)))
        return std::nullopt;
    return text;
}

// The bytes of a regular file of at most maxSize bytes; whether they are text is decode()'s
// business, done once by the reader that parses them. A pipe or a device would block the open
// or never end, so only a regular file is opened.
inline Problem read(const QString &path, qint64 maxSize, QByteArray &bytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Problem::Missing;
    if (!info.isFile())
        return Problem::NotRegular;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Problem::Unreadable;
    if (file.size() > maxSize)
        return Problem::TooLarge;
    bytes = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Problem::Unreadable;
    if (bytes.size() > maxSize)
        return Problem::TooLarge;
    return Problem::None;
}

} // namespace TextFile
