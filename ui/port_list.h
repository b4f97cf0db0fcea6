#pragma once

#include <QComboBox>

namespace velmora {

// The serial port list. An entry reads "COM3 (/dev/ttyUSB0)"; the closed box shows the
// port's name "COM3" and tells the device in its tip, the open list shows whole entries.
class CPortList : public QComboBox {
    Q_OBJECT
  public:
    explicit CPortList(QWidget* parent = nullptr);

    // "COM3" of "COM3 (/dev/ttyUSB0)".
    static QString PortName(const QString& entry);

    void showPopup() override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velmora
