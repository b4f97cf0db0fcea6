#pragma once

#include <QDialog>
#include <optional>

#include "record/recording_reader.h"

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace velmora {

// Asks how a traffic log is to be decoded: the protocol, the sensor's model and address,
// the unit, and the rate its rows are to be placed at (a log has no time stamps).
class CTrafficLogDialog : public QDialog {
    Q_OBJECT
  public:
    CTrafficLogDialog(const QString& fileName, QWidget* parent = nullptr);

    TrafficLogDecoding Decoding() const;

    // Shows the dialog; nothing when it is cancelled.
    static std::optional<TrafficLogDecoding> Ask(const QString& fileName, QWidget* parent);

  private:
    QComboBox* protocol_;
    QComboBox* model_;
    QSpinBox* address_;
    QComboBox* unit_;
    QDoubleSpinBox* rate_;
};

}  // namespace velmora
