/*
 * Collects in a modal dialog what a traffic log itself lacks for being decoded, and returns it as
 * one TrafficLogDecoding. Ask() is the whole round: it builds the dialog on the stack, blocks in
 * exec() and, on OK, reads the input widgets through Decoding(). The protocol and model travel as
 * list positions, so the order of the combo boxes' entries is part of the result.
 */
#include "traffic_log_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "protocol/sensor_types.h"

namespace velmora {
namespace {

// A log's rows are placed this far apart unless the user says otherwise.
constexpr double kDefaultRowRate = 50;

}  // namespace

CTrafficLogDialog::CTrafficLogDialog(const QString& fileName, QWidget* parent)
    : QDialog(parent),
      protocol_(new QComboBox),
      model_(new QComboBox),
      address_(new QSpinBox),
      unit_(new QComboBox),
      rate_(new QDoubleSpinBox) {
    setWindowTitle(tr("Decode a traffic log"));
    // Entries go in in table order and none is left out, so currentIndex() in Decoding() is also
    // the index into kProtocolNames.
    for (const char* name : kProtocolNames) {
        protocol_->addItem(QString::fromLatin1(name));
    }
    protocol_->setCurrentIndex(1);
    for (const char* code : kModelCodes) {
        model_->addItem(QString::fromLatin1(code));
    }
    model_->setCurrentIndex(2);
    // Decoding() narrows this value to eight bits; the range 0 to 255 keeps that cast from losing
    // anything.
    address_->setRange(0, 255);
    address_->setValue(1);
    // Decoding() takes index 0 for g, so this entry must stay first.
    unit_->addItem(QStringLiteral("g"));
    unit_->addItem(QStringLiteral("m/s²"));
    rate_->setRange(0.1, 10000);
    rate_->setDecimals(1);
    rate_->setValue(kDefaultRowRate);
    rate_->setSuffix(QStringLiteral(" Hz"));

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("%1 is a traffic log. Say how it is to be decoded; its "
                                "measurements are placed at the rate given, as the log has no "
                                "time stamps.")
                                 .arg(fileName));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    form->addRow(tr("Protocol:"), protocol_);
    form->addRow(tr("Model:"), model_);
    form->addRow(tr("Address:"), address_);
    form->addRow(tr("Unit:"), unit_);
    form->addRow(tr("Rows per second:"), rate_);
    // The input widgets were made without a parent; once the form joins this layout, the dialog
    // owns them and deletes them.
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

TrafficLogDecoding CTrafficLogDialog::Decoding() const {
    TrafficLogDecoding decoding;
    decoding.protocolIndex = protocol_->currentIndex();
    decoding.modelIndex = model_->currentIndex();
    decoding.busAddress = static_cast<std::uint8_t>(address_->value());
    decoding.unitIsG = unit_->currentIndex() == 0;
    decoding.assumedRateHz = rate_->value();
    return decoding;
}

std::optional<TrafficLogDecoding> CTrafficLogDialog::Ask(const QString& fileName, QWidget* parent) {
    CTrafficLogDialog dialog(fileName, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Decoding();
}

}  // namespace velmora
