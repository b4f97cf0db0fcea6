#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

#include "serial/sensor_transport.h"

namespace velmora {

// The serial port, on the thread that made it: 8 data bits, one stop bit, the chosen baud
// rate and parity. Each readyRead hands the bytes read to the sink as one chunk; writes
// do not block.
//
// A vanished device (a pulled adapter, a closed pseudo-terminal master) shows up in Qt
// SerialPort as a read error repeated for as long as the port stays open, or as a
// resource error at the next write. The port is therefore closed on the first read or
// resource error and the sink is told once.
class CSerialPort : public QObject, public SensorTransport {
    Q_OBJECT
  public:
    explicit CSerialPort(QObject* parent = nullptr);
    ~CSerialPort() override;

    void SetSink(TransportSink* sink) override { sink_ = sink; }
    [[nodiscard]] bool Open(const QString& devicePath, LineSetting line) override;
    QString OpenFailure() const override { return openFailure_; }
    void Close() override;
    bool IsOpen() const override { return port_.isOpen(); }
    [[nodiscard]] bool Write(const uint8_t* bytes, size_t count) override;
    const QString& devicePath() const { return devicePath_; }
    // The last Open failed while the line was being set, not for want of the device: the
    // device may still open at other line settings.
    bool openFailedAtSetting() const { return openFailedAtSetting_; }

  private:
    void ClearOddFlagWithoutParity(char parityLetter);
    void OnReadyRead();
    void OnError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    TransportSink* sink_ = nullptr;
    QString devicePath_;
    QString location_;  // devicePath_ as the system finds it
    QString openFailure_;
    bool openFailedAtSetting_ = false;
};

// The Qt parity of a parity letter: N none, E even, O odd, M mark, S space.
QSerialPort::Parity ParityOfLetter(char letter);

// Where the system finds the device a user names: a path as it is (relative to the
// working folder when it has a slash but does not begin with one: "c1/sensor"), a bare
// name under /dev ("ttyUSB0").
QString DeviceLocation(const QString& port);

// Whether an open that failed with `error` failed at the line settings (the device may
// open at others) rather than for want of the device.
bool IsLineSettingError(QSerialPort::SerialPortError error);

// Why a device could not be opened, in the tool's words: "in use by another program",
// "no such device", for a permission error how to get access on Linux, otherwise the
// system's reason.
QString OpenFailureText(const QString& devicePath, QSerialPort::SerialPortError error,
                        const QString& systemReason);

}  // namespace velmora
