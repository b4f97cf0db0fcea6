#include "chart_ctrl.h"

#include "ui/value_list_model.h"

namespace velmora {

CChartCtrl::CChartCtrl(QWidget* parent) : QCustomPlot(parent) {}

void CChartCtrl::ShowUnit(bool unitIsG) {
    yAxis->setLabel(QString::fromStdString(ValueListModel::LeftAxisTitle(unitIsG)));
    replot(QCustomPlot::rpQueuedReplot);
}

QString CChartCtrl::LeftAxisTitle() const {
    return yAxis->label();
}

}  // namespace velmora
