#include "ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QtGlobal>
#include <limits>
#include <optional>

namespace velmora {
namespace {

// The file's lines, or nothing when it is missing, too large or not text.
bool ReadLines(const QString& path, QStringList& lines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    if (file.size() > CIniFile::kMaxFileSize) {
        return false;
    }
    const QByteArray bytes = file.read(CIniFile::kMaxFileSize + 1);
    if (bytes.size() > CIniFile::kMaxFileSize || bytes.contains('\0')) {
        return false;
    }
    const QString text = QString::fromUtf8(bytes);
    lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
    }
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return true;
}

bool IsSectionHeader(const QString& trimmed, QString* name) {
    if (trimmed.size() < 2 || !trimmed.startsWith(QLatin1Char('[')) ||
        !trimmed.endsWith(QLatin1Char(']'))) {
        return false;
    }
    *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

// A value is read as the profile functions read it: blanks around it dropped, then one
// pair of enclosing double quotes.
bool SplitKeyValue(const QString& line, QString* key, QString* value) {
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0) {
        return false;
    }
    *key = line.left(equals).trimmed();
    *value = line.mid(equals + 1).trimmed();
    if (value->size() >= 2 && value->startsWith(QLatin1Char('"')) &&
        value->endsWith(QLatin1Char('"'))) {
        *value = value->mid(1, value->size() - 2);
    }
    return !key->isEmpty();
}

// The leading integer of a value: blanks, a sign, then decimal digits; whatever follows
// (a hand-written comment) is ignored. No digits, or a number beyond int: nothing.
std::optional<int> LeadingInt(const QString& value) {
    int i = 0;
    while (i < value.size() && value[i].isSpace()) {
        ++i;
    }
    bool negative = false;
    if (i < value.size() && (value[i] == QLatin1Char('-') || value[i] == QLatin1Char('+'))) {
        negative = value[i] == QLatin1Char('-');
        ++i;
    }
    qint64 magnitude = 0;
    const int firstDigit = i;
    for (; i < value.size() && value[i] >= QLatin1Char('0') && value[i] <= QLatin1Char('9'); ++i) {
        magnitude = magnitude * 10 + (value[i].unicode() - '0');
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1) {
            return std::nullopt;
        }
    }
    const qint64 number = negative ? -magnitude : magnitude;
    if (i == firstDigit || number > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(number);
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Calls visit(index, key, value) for each key line of the section.
template <typename Visit>
void ForEachKey(const QStringList& lines, const QString& section, Visit visit) {
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        QString name;
        if (IsSectionHeader(trimmed, &name)) {
            inSection = SameName(name, section);
            continue;
        }
        QString key;
        QString value;
        if (inSection && SplitKeyValue(trimmed, &key, &value)) {
            if (!visit(i, key, value)) {
                return;
            }
        }
    }
}

bool FindValue(const QString& path, const QString& section, const QString& key, QString* value) {
    QStringList lines;
    if (!ReadLines(path, lines)) {
        return false;
    }
    bool found = false;
    ForEachKey(lines, section, [&](int, const QString& k, const QString& v) {
        if (SameName(k, key)) {
            *value = v;
            found = true;
            return false;
        }
        return true;
    });
    return found;
}

}  // namespace

bool CIniFile::Exists() const {
    return QFileInfo::exists(path_);
}

QString CIniFile::GetString(const QString& key, int capacity, const QString& section) const {
    QString value;
    if (!FindValue(path_, section, key, &value)) {
        return {};
    }
    if (capacity < 1) {
        return {};
    }
    return value.left(capacity - 1);
}

int CIniFile::GetInt(const QString& key, int defaultValue, const QString& section) const {
    QString value;
    if (!FindValue(path_, section, key, &value)) {
        return defaultValue;
    }
    return LeadingInt(value).value_or(defaultValue);
}

bool CIniFile::SetString(const QString& key, const QString& value, const QString& section) {
    if (value.size() >= kValueCapacity) {
        qWarning("CIniFile::SetString: the value of %s is longer than the capacity",
                 qUtf8Printable(key));
    }
    QStringList lines;
    if (QFileInfo::exists(path_) && !ReadLines(path_, lines)) {
        return false;  // not a settings file: leave it alone
    }
    const QString newLine = key + QLatin1Char('=') + value;
    int keyLine = -1;
    ForEachKey(lines, section, [&](int index, const QString& k, const QString&) {
        if (SameName(k, key)) {
            keyLine = index;
            return false;
        }
        return true;
    });
    if (keyLine >= 0) {
        lines[keyLine] = newLine;
    } else {
        int sectionEnd = -1;
        bool inSection = false;
        for (int i = 0; i < lines.size(); ++i) {
            QString name;
            if (IsSectionHeader(lines[i].trimmed(), &name)) {
                if (inSection) {
                    break;
                }
                inSection = SameName(name, section);
                if (inSection) {
                    sectionEnd = i + 1;
                }
            } else if (inSection && !lines[i].trimmed().isEmpty()) {
                sectionEnd = i + 1;
            }
        }
        if (sectionEnd < 0) {
            lines << QLatin1Char('[') + section + QLatin1Char(']') << newLine;
        } else {
            lines.insert(sectionEnd, newLine);
        }
    }
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

bool CIniFile::SetInt(const QString& key, int value, const QString& section) {
    return SetString(key, QString::number(value), section);
}

std::map<QString, QString> CIniFile::Section(const QString& section) const {
    std::map<QString, QString> entries;
    QStringList lines;
    if (ReadLines(path_, lines)) {
        ForEachKey(lines, section, [&](int, const QString& k, const QString& v) {
            entries.emplace(k, v);
            return true;
        });
    }
    return entries;
}

}  // namespace velmora
