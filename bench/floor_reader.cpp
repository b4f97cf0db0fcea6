// The platform's floor for the CPU benchmarks: a bare Qt window that reads a serial stream
// and does nothing with it.
//   velmora-floor DEVICE MS
// Opens DEVICE at 9600 baud, 8 data bits, no parity (the virtual sensor's line), reads
// whatever arrives for MS milliseconds with the window shown, then prints the bytes read.
// bench/chart_cpu.sh and bench/cli_record.sh run it beside velmora on a second virtual
// sensor at the same rate: what velmora costs beyond it is the tool's own work.
#include <QApplication>
#include <QSerialPort>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    bool validTime = false;
    const int runMs = argc == 3 ? QString::fromLocal8Bit(argv[2]).toInt(&validTime) : 0;
    if (!validTime || runMs <= 0) {
        std::fputs("usage: velmora-floor DEVICE MS\n", stderr);
        return 2;
    }
    QSerialPort port(QString::fromLocal8Bit(argv[1]));
    port.setBaudRate(QSerialPort::Baud9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "velmora-floor: cannot open %s: %s\n", argv[1],
                     qUtf8Printable(port.errorString()));
        return 1;
    }
    long long bytesRead = 0;
    QObject::connect(&port, &QSerialPort::readyRead, [&] { bytesRead += port.readAll().size(); });

    QWidget window;
    window.setWindowTitle(QStringLiteral("velmora-floor"));
    window.resize(320, 120);
    window.show();
    QTimer::singleShot(runMs, &application, &QApplication::quit);
    application.exec();
    std::printf("bytes read: %lld\n", bytesRead);
    return 0;
}
