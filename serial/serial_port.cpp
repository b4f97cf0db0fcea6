#include "serial_port.h"

#ifdef Q_OS_UNIX
#include <termios.h>
#include <unistd.h>
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "port_loss.h"

namespace velmora {

QSerialPort::Parity ParityOfLetter(char letter) {
    switch (letter) {
        case 'E':
            return QSerialPort::EvenParity;
        case 'O':
            return QSerialPort::OddParity;
        case 'M':
            return QSerialPort::MarkParity;
        case 'S':
            return QSerialPort::SpaceParity;
        default:
            return QSerialPort::NoParity;
    }
}

QString DeviceLocation(const QString& port) {
    if (port.isEmpty() || port.startsWith(QLatin1Char('/'))) {
        return port;
    }
    if (port.contains(QLatin1Char('/'))) {
        return QDir::cleanPath(QDir::current().absoluteFilePath(port));
    }
    return QStringLiteral("/dev/") + port;
}

QString OpenFailureText(const QString& devicePath, QSerialPort::SerialPortError error,
                        const QString& systemReason) {
    const auto tr = [](const char* text) { return QCoreApplication::translate("Velmora", text); };
    if (devicePath.isEmpty()) {
        return tr("no device is assigned to this port");
    }
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
            return tr("no such device");
        case QSerialPort::PermissionError:
#ifdef Q_OS_UNIX
            // Qt reports a device another program holds (its lock or exclusive open) as a
            // permission error too; the access check tells the two apart.
            if (::access(QFile::encodeName(devicePath).constData(), R_OK | W_OK) == 0) {
                return tr("in use by another program");
            }
            return tr(
                "permission denied; serial devices belong to the group \"dialout\": add "
                "your user to it (sudo usermod -aG dialout $USER), then log out and in "
                "again");
#else
            return tr("in use by another program, or access is denied");
#endif
        default:
            return systemReason;
    }
}

bool IsLineSettingError(QSerialPort::SerialPortError error) {
    // The device itself is missing, held or forbidden; anything else went wrong while the
    // line was being set (a pseudo-terminal refuses even parity with "Invalid argument").
    switch (error) {
        case QSerialPort::DeviceNotFoundError:
        case QSerialPort::PermissionError:
        case QSerialPort::OpenError:
        case QSerialPort::ResourceError:
            return false;
        default:
            return true;
    }
}

// Qt's "no parity" clears the parity-enable flag but keeps an odd-parity flag left by an
// earlier setting. A real port ignores it; a pseudo-terminal shows it to the other side as
// odd parity, so it is cleared.
void CSerialPort::ClearOddFlagWithoutParity(char parityLetter) {
#ifdef Q_OS_UNIX
    termios settings{};
    if (parityLetter == 'N' && ::tcgetattr(port_.handle(), &settings) == 0 &&
        (settings.c_cflag & PARODD) != 0) {
        settings.c_cflag &= ~PARODD;
        ::tcsetattr(port_.handle(), TCSANOW, &settings);
    }
#else
    (void)parityLetter;
#endif
}

CSerialPort::CSerialPort(QObject* parent) : QObject(parent) {
    connect(&port_, &QSerialPort::readyRead, this, &CSerialPort::OnReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &CSerialPort::OnError);
}

CSerialPort::~CSerialPort() {
    Close();
}

bool CSerialPort::Open(const QString& devicePath, LineSetting line) {
    Close();
    devicePath_ = devicePath;
    location_ = DeviceLocation(devicePath);
    openFailure_.clear();
    openFailedAtSetting_ = false;
    if (devicePath.isEmpty()) {
        openFailure_ = OpenFailureText(devicePath, QSerialPort::DeviceNotFoundError, {});
        return false;
    }
    port_.setPortName(location_);
    // The line settings are given before opening, so that the open applies them in one go.
    // Set one by one on an open pseudo-terminal, the parity reads back without its enable
    // flag, which Qt takes for a refusal.
    port_.setBaudRate(line.baud);
    port_.setDataBits(QSerialPort::Data8);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setParity(ParityOfLetter(line.parity));
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError error = port_.error();
        openFailure_ = OpenFailureText(location_, error, port_.errorString());
        openFailedAtSetting_ = IsLineSettingError(error);
        port_.clearError();
        return false;
    }
    ClearOddFlagWithoutParity(line.parity);
    port_.setRequestToSend(true);
    port_.clear();
    port_.clearError();
    return true;
}

void CSerialPort::Close() {
    if (port_.isOpen()) {
        port_.close();
    }
    port_.clearError();
}

bool CSerialPort::Write(const uint8_t* bytes, size_t count) {
    if (!port_.isOpen() || count == 0) {
        return false;
    }
    // QSerialPort buffers the whole write or fails it (the error handler then closes).
    return port_.write(reinterpret_cast<const char*>(bytes), static_cast<qint64>(count)) ==
           static_cast<qint64>(count);
}

void CSerialPort::OnReadyRead() {
    const QByteArray bytes = port_.readAll();
    if (!bytes.isEmpty() && sink_ != nullptr) {
        sink_->Received(reinterpret_cast<const uint8_t*>(bytes.constData()),
                        static_cast<size_t>(bytes.size()));
    }
}

void CSerialPort::OnError(QSerialPort::SerialPortError error) {
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError &&
        error != QSerialPort::WriteError) {
        return;
    }
    if (!port_.isOpen()) {
        return;
    }
    const QString reason =
        PortLossText(ProbeLostPort(location_, port_.handle(), error == QSerialPort::WriteError));
    port_.close();
    port_.clearError();
    if (sink_ != nullptr) {
        sink_->Lost(reason);
    }
}

}  // namespace velmora
