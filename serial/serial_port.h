#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace velmora {

// The serial port, on the UI thread: 8 data bits, one stop bit, the chosen baud rate and
// parity. Each readyRead hands the bytes read as one chunk; writes do not block.
//
// A vanished device (a pulled adapter, a closed pseudo-terminal master) shows up in Qt
// SerialPort as a read error repeated for as long as the port stays open, or as a
// resource error at the next write. The port is therefore closed on the first read or
// resource error and portLost is emitted once.
class CSerialPort : public QObject {
    Q_OBJECT
  public:
    explicit CSerialPort(QObject* parent = nullptr);
    ~CSerialPort() override;

    // True when the device could be opened and set to the line settings; otherwise
    // openFailure() says why.
    bool OpenPort(const QString& devicePath, int baudRate, char parityLetter);
    const QString& openFailure() const { return openFailure_; }
    void ShutdownPort();
    bool IsOpen() const { return port_.isOpen(); }
    // Queues the bytes for sending and returns at once.
    void WritePort(const uint8_t* bytes, int count);
    const QString& devicePath() const { return devicePath_; }

  signals:
    void chunkReceived(const QByteArray& bytes);
    // The device went away; the port is already closed. `reason` says what happened in
    // the tool's own words (see PortLossText).
    void portLost(const QString& devicePath, const QString& reason);

  private:
    void ClearOddFlagWithoutParity(char parityLetter);
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    QString devicePath_;
    QString openFailure_;
};

// The Qt parity of a parity letter: N none, E even, O odd, M mark, S space.
QSerialPort::Parity ParityOfLetter(char letter);

}  // namespace velmora
