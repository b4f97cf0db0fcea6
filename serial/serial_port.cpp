#include "serial_port.h"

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
    if (devicePath.isEmpty()) {
        return false;
    }
    port_.setPortName(devicePath);
    if (!port_.open(QIODevice::ReadWrite)) {
        port_.clearError();
        return false;
    }
    const bool configured = port_.setBaudRate(baudRate) && port_.setDataBits(QSerialPort::Data8) &&
                            port_.setStopBits(QSerialPort::OneStop) &&
                            port_.setParity(ParityOfLetter(parityLetter)) &&
                            port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        port_.close();
        port_.clearError();
        return false;
    }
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
