#pragma once

#include <QByteArray>
#include <QString>
#include <map>

namespace velmora {

// The settings file: INI text, "key=value" lines under "[section]" headers. Every read
// and every write goes to the file itself; nothing is cached.
//
// The file is single-byte text to us: a value is kept byte for byte (a folder named in a
// legacy encoding stays that folder), and a write changes the line of its own key and no
// other byte of the file; a value that does not change is not written at all.
//
// A write reads, changes and replaces the file under a lock shared with every other
// program writing it (SettingsLock), so two programs writing at once keep each other's
// keys; the file is replaced as a whole (written beside it, then renamed), so a reader
// never sees half a file. A path that holds no settings text (binary, larger than
// kMaxFileSize, a FIFO, a device, a folder) reads as empty and is never written; reading
// never blocks.
class CIniFile {
  public:
    static constexpr int kValueCapacity = 1024;
    static constexpr qint64 kMaxFileSize = 1 << 20;
    static constexpr const char* kSection = "Config";

    enum class FileState { Missing, Settings, NotSettings };

    explicit CIniFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    // Anything at the path, settings or not.
    bool Exists() const;
    // What is at the path: nothing, settings text, or something that is not read.
    FileState State() const;

    // At most capacity - 1 bytes of the value, without one pair of enclosing double
    // quotes; empty when the key is absent.
    QByteArray GetBytes(const QString& key, int capacity = kValueCapacity,
                        const QString& section = kSection) const;
    // GetBytes read as UTF-8.
    QString GetString(const QString& key, int capacity = kValueCapacity,
                      const QString& section = kSection) const;
    // The value's leading decimal integer ("3 ; 19200" is 3, " -2" is -2); the default
    // when the key is absent or the value does not begin with one.
    int GetInt(const QString& key, int defaultValue, const QString& section = kSection) const;

    // False when the file could not be written; the settings are then unchanged. A value
    // with a line break or a NUL byte cannot be stored and is refused.
    bool SetBytes(const QString& key, const QByteArray& value, const QString& section = kSection);
    // The value stored as UTF-8.
    bool SetString(const QString& key, const QString& value, const QString& section = kSection);
    bool SetInt(const QString& key, int value, const QString& section = kSection);

    // Every key and value (read as UTF-8) of a section.
    std::map<QString, QString> Section(const QString& section) const;

  private:
    QString path_;
};

}  // namespace velmora
