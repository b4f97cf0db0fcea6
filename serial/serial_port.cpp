#include "serial_port.h"

#ifdef Q_OS_UNIX
#include <termios.h>
#endif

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
    ShutdownPort();
}

bool CSerialPort::OpenPort(const QString& devicePath, int baudRate, char parityLetter) {
    ShutdownPort();
    devicePath_ = devicePath;
    openFailure_.clear();
    if (devicePath.isEmpty()) {
        openFailure_ = QStringLiteral("no device");
        return false;
    }
    port_.setPortName(devicePath);
    // The line settings are given before opening, so that the open applies them in one go.
    // Set one by one on an open pseudo-terminal, the parity reads back without its enable
    // flag, which Qt takes for a refusal.
    port_.setBaudRate(baudRate);
    port_.setDataBits(QSerialPort::Data8);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setParity(ParityOfLetter(parityLetter));
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) {
        openFailure_ = port_.errorString();
        port_.clearError();
        return false;
    }
    ClearOddFlagWithoutParity(parityLetter);
    port_.setRequestToSend(true);
    port_.clear();
    port_.clearError();
    return true;
}

void CSerialPort::ShutdownPort() {
    if (port_.isOpen()) {
        port_.close();
    }
    port_.clearError();
}

void CSerialPort::WritePort(const uint8_t* bytes, int count) {
    if (!port_.isOpen() || count <= 0) {
        return;
    }
    port_.write(reinterpret_cast<const char*>(bytes), count);
}

void CSerialPort::OnReadyRead() {
    const QByteArray bytes = port_.readAll();
    if (!bytes.isEmpty()) {
        emit chunkReceived(bytes);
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
        PortLossText(ProbeLostPort(devicePath_, port_.handle(), error == QSerialPort::WriteError));
    port_.close();
    port_.clearError();
    emit portLost(devicePath_, reason);
}

}  // namespace velmora
