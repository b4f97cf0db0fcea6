#pragma once

#include <QString>
#include <map>

namespace velmora {

// The settings file: INI text, "key=value" lines under "[section]" headers. Every read
// and every write goes to the file itself; nothing is cached. A write replaces the file
// as a whole (written beside it, then renamed), so a reader never sees half a file and
// no lock file is involved. A file that is not settings text (binary, or larger than
// kMaxFileSize) reads as empty and is never overwritten.
class CIniFile {
  public:
    static constexpr int kValueCapacity = 1024;
    static constexpr qint64 kMaxFileSize = 1 << 20;
    static constexpr const char* kSection = "Config";

    explicit CIniFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    bool Exists() const;

    // At most capacity - 1 characters of the value, without one pair of enclosing double
    // quotes; empty when the key is absent.
    QString GetString(const QString& key, int capacity = kValueCapacity,
                      const QString& section = kSection) const;
    // The value's leading decimal integer ("3 ; 19200" is 3, " -2" is -2); the default
    // when the key is absent or the value does not begin with one.
    int GetInt(const QString& key, int defaultValue, const QString& section = kSection) const;
    // False when the file could not be written; the settings are then unchanged.
    bool SetString(const QString& key, const QString& value, const QString& section = kSection);
    bool SetInt(const QString& key, int value, const QString& section = kSection);

    // Every key and value of a section.
    std::map<QString, QString> Section(const QString& section) const;

  private:
    QString path_;
};

}  // namespace velmora
