#include "picture_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <filesystem>
#include <system_error>

#include "ui/chart_model.h"

namespace velmora {
namespace {

// Far more pictures than anyone takes in one second; beyond it the folder is at fault.
constexpr int kMaxAttempts = 1000;

}  // namespace

PictureResult SavePictureFile(const QImage& picture, const QString& folder,
                              const QString& modelName, std::time_t now) {
    const QString absoluteFolder = QFileInfo(folder).absoluteFilePath();
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(absoluteFolder).toStdString(), error);
    if (error) {
        return {{},
                QDir::toNativeSeparators(absoluteFolder) + QStringLiteral(": ") +
                    QString::fromLocal8Bit(error.message().c_str())};
    }
    const QDir dir(absoluteFolder);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const QString path = QDir::cleanPath(dir.filePath(
            QString::fromStdString(PictureFileName(modelName.toStdString(), now, attempt))));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path)) {
                continue;  // taken: the next name of the same second
            }
            return {{}, QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString()};
        }
        QImageWriter writer(&file, "png");
        const bool written = writer.write(picture) && file.flush();
        if (!written) {
            // The system's reason (a full disk) where there is one, else the encoder's.
            const QString reason =
                file.error() != QFile::NoError ? file.errorString() : writer.errorString();
            file.remove();  // no torn picture is left behind
            return {{}, QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason};
        }
        file.close();
        return {path, {}};
    }
    return {{},
            QDir::toNativeSeparators(absoluteFolder) + QStringLiteral(": ") +
                QCoreApplication::translate("Velmora", "no free file name in this second")};
}

}  // namespace velmora
