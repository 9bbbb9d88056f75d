// SPDX-License-Identifier: MIT
// Reading and writing one layer of the component registry.
#include "RegistryFile.h"

#include "Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Keeps one registry layer in memory as named sections of key=value pairs and moves it to and from
// a UTF-8 text file. load reads the file and hands its bytes to parse, which stops at the first
// damaged line; save writes what serialise produces. Changes stay in memory until save is called.
// This signature heads the written file, and parse skips it as a comment without checking it.
const char Signature[] = "# zndr component registry 1";

// With this character set a key cannot contain the '=' that ends it, nor start with '#', ';' or
// '[', which parse reads as something else.
bool isValidKey(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (QChar c : key) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'_' || u == u'-' || u == u'.';
        if (!ok)
            return false;
    }
    return true;
}

// Section names are written without escaping, so brackets, control characters and outer spaces are
// refused here.
bool isValidSection(const QString &section)
{
    if (section.isEmpty() || section.trimmed() != section)
        return false;
    for (QChar c : section) {
        if (c == QLatin1Char(']') || c == QLatin1Char('[') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

// Keeps a value on one line. The backslash must be doubled, or unescape would take a literal one
// for the start of an escape: C:\new is written as C:\\new.
QString escape(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            // A NUL becomes \x00, which also keeps the raw byte, refused by parse, out of the
            // file.
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QString::asprintf("\\x%02X", unsigned(c.unicode()));
            else
                out += c;
        }
    }
    return out;
}

// The inverse of escape. Returns nullopt for bad input, which keeps it apart from a valid empty
// value; a raw control character, even a tab, is bad input.
std::optional<QString> unescape(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\')) {
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                return std::nullopt;
            out += c;
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end has none.
        if (++i >= raw.size())
            return std::nullopt;
        switch (raw.at(i).unicode()) {
        case u'\\': out += QLatin1Char('\\'); break;
        case u'n': out += QLatin1Char('\n'); break;
        case u'r': out += QLatin1Char('\r'); break;
        case u't': out += QLatin1Char('\t'); break;
        case u'x': {
            // Two more characters must follow the x. For \x1F alone, i is 1 and the size 4, so 3
            // is still in range; the value is 31 and i moves to 3.
            if (i + 2 >= raw.size())
                return std::nullopt;
            bool ok = false;
            const uint v = raw.mid(i + 1, 2).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
            out += QChar(char16_t(v));
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

RegistryFile RegistryFile::load(const QString &path)
{
    QFile file(path);
    // A layer that was never written reads as empty, while one that exists but cannot be opened is
    // an error.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("Cannot read the component registry %1: %2").arg(path, file.errorString()));
    return parse(file.readAll(), path);
}

RegistryFile RegistryFile::parse(const QByteArray &bytes, const QString &origin)
{
    // Builds the Failure without throwing it; the throw stays at the place that found the damage.
    auto damaged = [&origin](int line, const QString &why) {
        return Failure(QStringLiteral("The component registry %1 is damaged at line %2: %3").arg(origin).arg(line).arg(why));
    };
    if (bytes.contains('\0'))
        throw damaged(1, QStringLiteral("it holds a NUL byte"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw damaged(1, QStringLiteral("it is not UTF-8 text"));

    RegistryFile result;
    QString current;
    bool inSection = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Accepts CRLF files; left in place, the carriage return would make unescape reject the
        // value.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int number = i + 1;
        // Comments are not stored, so loading a file and saving it drops them. The marker must be
        // the first character of the line.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                throw damaged(number, QStringLiteral("a section header without its closing bracket"));
            const QString name = line.mid(1, line.size() - 2);
            if (!isValidSection(name))
                throw damaged(number, QStringLiteral("a section header with an invalid name"));
            current = name;
            inSection = true;
            // Creates the section even if no value follows. A repeated header continues the
            // earlier section.
            result.m_sections[current];
            continue;
        }
        // The first '=' splits the line, so a=b=c gives the key a and the value b=c. Spaces are
        // not trimmed, and "a =b" fails on its key.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            throw damaged(number, QStringLiteral("a line that is neither a section header nor key=value"));
        if (!inSection)
            throw damaged(number, QStringLiteral("a value outside any section"));
        const QString key = line.left(eq);
        if (!isValidKey(key))
            throw damaged(number, QStringLiteral("an invalid key name"));
        const auto value = unescape(line.mid(eq + 1));
        if (!value)
            throw damaged(number, QStringLiteral("a value with a bad escape or control character"));
        // A repeated key replaces the earlier value.
        result.m_sections[current].insert(key, *value);
    }
    return result;
}

QByteArray RegistryFile::serialise() const
{
    QString out = QLatin1String(Signature) + QLatin1Char('\n');
    for (auto s = m_sections.cbegin(); s != m_sections.cend(); ++s) {
        out += QLatin1String("\n[") + s.key() + QLatin1String("]\n");
        // Keys go out as they are, relying on the checks in parse, setValue and setSection; values
        // go through escape.
        for (auto v = s->cbegin(); v != s->cend(); ++v)
            out += v.key() + QLatin1Char('=') + escape(v.value()) + QLatin1Char('\n');
    }
    return out.toUtf8();
}

void RegistryFile::save(const QString &path) const
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw Failure(QStringLiteral("Cannot create the folder %1 for the component registry").arg(folder));
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // the previous registry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("Cannot write the component registry %1: %2").arg(path, file.errorString()));
    const QByteArray bytes = serialise();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Failure(QStringLiteral("Cannot write the component registry %1: %2").arg(path, file.errorString()));
}

// An absent section or key gives the same empty string as a stored empty value.
QString RegistryFile::value(const QString &section, const QString &key) const
{
    return m_sections.value(section).value(key);
}

// Both names are checked before the map is touched, since indexing it would create the section.
void RegistryFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (!isValidSection(section))
        throw Failure(QStringLiteral("\"%1\" cannot name a registry section").arg(section));
    if (!isValidKey(key))
        throw Failure(QStringLiteral("\"%1\" cannot name a registry value").arg(key));
    m_sections[section].insert(key, value);
}

// Replaces the whole section: keys missing from values are gone afterwards. One invalid key
// rejects the call with nothing changed.
void RegistryFile::setSection(const QString &section, const Values &values)
{
    if (!isValidSection(section))
        throw Failure(QStringLiteral("\"%1\" cannot name a registry section").arg(section));
    for (auto v = values.cbegin(); v != values.cend(); ++v) {
        if (!isValidKey(v.key()))
            throw Failure(QStringLiteral("\"%1\" cannot name a registry value").arg(v.key()));
    }
    m_sections.insert(section, values);
}

// Returns false when there was no such section.
bool RegistryFile::removeSection(const QString &section)
{
    return m_sections.remove(section) > 0;
}
