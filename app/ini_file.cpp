#include "ini_file.h"

#include <QFileInfo>
#include <QSaveFile>
#include <limits>
#include <optional>
#include <vector>

#include "regular_file.h"
#include "settings_lock.h"

namespace velmora {
namespace {

// One line of the file: its bytes without the line end, and the line end as it was
// ("\n", "\r\n", or nothing on a last line without one).
struct Line {
    QByteArray text;
    QByteArray end;
};

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

enum class Read { Missing, Lines, NotSettings };

// The file's lines; NotSettings when it is binary, too large, no regular file or cannot
// be read.
Read ReadLines(const QString& path, std::vector<Line>& lines) {
    QByteArray bytes;
    switch (ReadRegularFile(path, CIniFile::kMaxFileSize, &bytes)) {
        case RegularFileRead::Ok:
            break;
        case RegularFileRead::Missing:
            return Read::Missing;
        default:
            return Read::NotSettings;
    }
    if (bytes.contains('\0')) {
        return Read::NotSettings;
    }
    qsizetype begin = 0;
    while (begin < bytes.size()) {
        qsizetype next = bytes.indexOf('\n', begin);
        Line line;
        if (next < 0) {
            line.text = bytes.mid(begin);
            next = bytes.size();
        } else {
            line.text = bytes.mid(begin, next - begin);
            line.end = "\n";
            ++next;
        }
        if (line.text.endsWith('\r') && !line.end.isEmpty()) {
            line.text.chop(1);
            line.end = "\r\n";
        }
        lines.push_back(std::move(line));
        begin = next;
    }
    return Read::Lines;
}

// A line as the parser sees it: blanks around it dropped, and a byte order mark in front
// of the first line (an editor's) ignored.
QByteArray Parsed(const std::vector<Line>& lines, size_t index) {
    QByteArray text = lines[index].text;
    if (index == 0 && text.startsWith(kByteOrderMark)) {
        text.remove(0, 3);
    }
    return text.trimmed();
}

bool IsSectionHeader(const QByteArray& trimmed, QByteArray* name) {
    if (trimmed.size() < 2 || !trimmed.startsWith('[') || !trimmed.endsWith(']')) {
        return false;
    }
    *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

// A value is read as the profile functions read it: blanks around it dropped, then one
// pair of enclosing double quotes.
bool SplitKeyValue(const QByteArray& line, QByteArray* key, QByteArray* value) {
    const qsizetype equals = line.indexOf('=');
    if (equals <= 0) {
        return false;
    }
    *key = line.left(equals).trimmed();
    *value = line.mid(equals + 1).trimmed();
    if (value->size() >= 2 && value->startsWith('"') && value->endsWith('"')) {
        *value = value->mid(1, value->size() - 2);
    }
    return !key->isEmpty();
}

// The leading integer of a value: blanks, a sign, then decimal digits; whatever follows
// (a hand-written comment) is ignored. No digits, or a number beyond int: nothing.
std::optional<int> LeadingInt(const QByteArray& value) {
    qsizetype i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) {
        negative = value[i] == '-';
        ++i;
    }
    qint64 magnitude = 0;
    const qsizetype firstDigit = i;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (value[i] - '0');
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

bool SameName(const QByteArray& a, const QByteArray& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Calls visit(index, key, value) for each key line of the section until it returns false.
template <typename Visit>
void ForEachKey(const std::vector<Line>& lines, const QByteArray& section, Visit visit) {
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = Parsed(lines, i);
        QByteArray name;
        if (IsSectionHeader(trimmed, &name)) {
            inSection = SameName(name, section);
            continue;
        }
        QByteArray key;
        QByteArray value;
        if (inSection && SplitKeyValue(trimmed, &key, &value) && !visit(i, key, value)) {
            return;
        }
    }
}

// The line of a key, or -1.
long FindKey(const std::vector<Line>& lines, const QByteArray& section, const QByteArray& key,
             QByteArray* value) {
    long found = -1;
    ForEachKey(lines, section, [&](size_t index, const QByteArray& k, const QByteArray& v) {
        if (!SameName(k, key)) {
            return true;
        }
        found = static_cast<long>(index);
        *value = v;
        return false;
    });
    return found;
}

bool FindValue(const QString& path, const QString& section, const QString& key, QByteArray* value) {
    std::vector<Line> lines;
    return ReadLines(path, lines) == Read::Lines &&
           FindKey(lines, section.toUtf8(), key.toUtf8(), value) >= 0;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// The text after "=" that reads back as exactly `value`: quoted when blanks at its ends or
// a pair of enclosing quotes would otherwise be taken off.
QByteArray StoredForm(const QByteArray& value) {
    const bool quote =
        !value.isEmpty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                             (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')));
    return quote ? '"' + value + '"' : value;
}

// The line end new lines get: the file's own.
QByteArray LineEndOf(const std::vector<Line>& lines) {
    for (const Line& line : lines) {
        if (!line.end.isEmpty()) {
            return line.end;
        }
    }
    return "\n";
}

// Where a new key of the section goes: after its last non-empty line; -1 when the file
// has no such section.
long SectionEnd(const std::vector<Line>& lines, const QByteArray& section) {
    long end = -1;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const QByteArray trimmed = Parsed(lines, i);
        QByteArray name;
        if (IsSectionHeader(trimmed, &name)) {
            if (inSection) {
                break;
            }
            inSection = SameName(name, section);
            if (inSection) {
                end = static_cast<long>(i) + 1;
            }
        } else if (inSection && !trimmed.isEmpty()) {
            end = static_cast<long>(i) + 1;
        }
    }
    return end;
}

void InsertLine(std::vector<Line>& lines, size_t at, const QByteArray& text) {
    const QByteArray lineEnd = LineEndOf(lines);
    if (at > 0 && lines[at - 1].end.isEmpty()) {
        lines[at - 1].end = lineEnd;  // the last line had none
    }
    lines.insert(lines.begin() + static_cast<long>(at), Line{text, lineEnd});
}

bool WriteLines(const QString& path, const std::vector<Line>& lines) {
    QByteArray bytes;
    for (const Line& line : lines) {
        bytes += line.text;
        bytes += line.end;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
    }
    return file.commit();
}

}  // namespace

bool CIniFile::Exists() const {
    return QFileInfo::exists(path_);
}

CIniFile::FileState CIniFile::State() const {
    std::vector<Line> lines;
    switch (ReadLines(path_, lines)) {
        case Read::Missing:
            return FileState::Missing;
        case Read::Lines:
            return FileState::Settings;
        case Read::NotSettings:
            break;
    }
    return FileState::NotSettings;
}

QByteArray CIniFile::GetBytes(const QString& key, int capacity, const QString& section) const {
    QByteArray value;
    if (capacity < 1 || !FindValue(path_, section, key, &value)) {
        return {};
    }
    return value.left(capacity - 1);
}

QString CIniFile::GetString(const QString& key, int capacity, const QString& section) const {
    return QString::fromUtf8(GetBytes(key, capacity, section));
}

int CIniFile::GetInt(const QString& key, int defaultValue, const QString& section) const {
    QByteArray value;
    if (!FindValue(path_, section, key, &value)) {
        return defaultValue;
    }
    return LeadingInt(value).value_or(defaultValue);
}

bool CIniFile::SetBytes(const QString& key, const QByteArray& value, const QString& section) {
    if (value.contains('\n') || value.contains('\r') || value.contains('\0')) {
        qWarning("CIniFile::SetBytes: the value of %s holds a line break or NUL; not stored",
                 qUtf8Printable(key));
        return false;
    }
    if (value.size() >= kValueCapacity) {
        qWarning("CIniFile::SetBytes: the value of %s is longer than the capacity",
                 qUtf8Printable(key));
    }
    const QByteArray sectionName = section.toUtf8();
    const QByteArray keyName = key.toUtf8();
    const SettingsLock lock(path_);
    std::vector<Line> lines;
    if (ReadLines(path_, lines) == Read::NotSettings) {
        return false;  // not a settings file: leave it alone
    }
    const QByteArray newLine = keyName + '=' + StoredForm(value);
    QByteArray oldValue;
    const long keyLine = FindKey(lines, sectionName, keyName, &oldValue);
    if (keyLine >= 0) {
        if (oldValue == value) {
            return true;
        }
        lines[static_cast<size_t>(keyLine)].text = newLine;
    } else {
        const long end = SectionEnd(lines, sectionName);
        if (end < 0) {
            InsertLine(lines, lines.size(), '[' + sectionName + ']');
            InsertLine(lines, lines.size(), newLine);
        } else {
            InsertLine(lines, static_cast<size_t>(end), newLine);
        }
    }
    return WriteLines(path_, lines);
}

bool CIniFile::SetString(const QString& key, const QString& value, const QString& section) {
    return SetBytes(key, value.toUtf8(), section);
}

bool CIniFile::SetInt(const QString& key, int value, const QString& section) {
    return SetBytes(key, QByteArray::number(value), section);
}

std::map<QString, QString> CIniFile::Section(const QString& section) const {
    std::map<QString, QString> entries;
    std::vector<Line> lines;
    if (ReadLines(path_, lines) == Read::Lines) {
        ForEachKey(lines, section.toUtf8(), [&](size_t, const QByteArray& k, const QByteArray& v) {
            entries.emplace(QString::fromUtf8(k), QString::fromUtf8(v));
            return true;
        });
    }
    return entries;
}

}  // namespace velmora
