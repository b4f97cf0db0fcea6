// What the window shows on its timers: the value list, the rate and miscount labels,
// the spectrum estimate and the traffic box; the unit and language choices.
#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "app/control_ids.h"
#include "app/velmora_dlg.h"

namespace velmora {
namespace {

// Row labels of the value list per language (0 Chinese, 1 English) and model group.
const char* const kStatRowLabels[2][5] = {
    {"加速度(g)", "最大值(g)", "最小值(g)", "峰值(g)", "频率(Hz)"},
    {"Acc(g)", "Max(g)", "Min(g)", "Vp(g)", "Fre(Hz)"}};
const char* const kMotionRowLabels[2][5] = {
    {"加速度(g)", "速度(m/s)", "振幅(m)", "峰值(g)", "频率(Hz)"},
    {"Acc(g)", "Vel(m/s)", "Ampl(m)", "Vp(g)", "Fre(Hz)"}};

QTableWidgetItem* CellAt(QTableWidget* list, int row, int column) {
    QTableWidgetItem* item = list->item(row, column);
    if (item == nullptr) {
        item = new QTableWidgetItem;
        list->setItem(row, column, item);
    }
    return item;
}

}  // namespace

void CVelmoraDlg::SetUpValueList() {
    auto* list = qobject_cast<QTableWidget*>(Control(kCtlValueList));
    if (list == nullptr) {
        return;
    }
    list->setColumnCount(4);
    list->setHorizontalHeaderLabels({QStringLiteral(" Info"), QStringLiteral(" X "),
                                     QStringLiteral(" Y "), QStringLiteral(" Z ")});
    list->verticalHeader()->setVisible(false);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setWordWrap(false);
    list->setTextElideMode(Qt::ElideNone);
    // Header and five rows share the height, a seventh each.
    const int rowHeight = std::max(1, list->height() / 7);
    list->verticalHeader()->setMinimumSectionSize(1);
    list->verticalHeader()->setDefaultSectionSize(rowHeight);
    list->horizontalHeader()->setFixedHeight(rowHeight);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    const int width = list->viewport()->width();
    list->setColumnWidth(0, width / 3);
    for (int column = 1; column < 4; ++column) {
        list->setColumnWidth(column, 2 * width / 9);
    }
    BuildRows();
}

void CVelmoraDlg::BuildRows() {
    auto* list = qobject_cast<QTableWidget*>(Control(kCtlValueList));
    if (list == nullptr) {
        return;
    }
    const int language = languageIndex_ == 0 ? 0 : 1;
    const auto& labels =
        IsMotionModel(shared_.modelIndex) ? kMotionRowLabels[language] : kStatRowLabels[language];
    list->setUpdatesEnabled(false);
    list->clearContents();
    list->setRowCount(5);
    for (int row = 0; row < 5; ++row) {
        CellAt(list, row, 0)->setText(QString::fromUtf8(labels[row]));
    }
    list->setUpdatesEnabled(true);
}

void CVelmoraDlg::RefreshValues() {
    auto* list = qobject_cast<QTableWidget*>(Control(kCtlValueList));
    if (list == nullptr || list->rowCount() < 5) {
        return;
    }
    const ValueTexts& texts = measurements_.valueTexts;
    const MeasurementRecord& record = measurements_.record;
    auto text = [](std::string_view view) {
        return QString::fromLatin1(view.data(), static_cast<int>(view.size()));
    };
    const Triple& fre =
        measurements_.freSource == FreSource::Device ? record.fre : record.freEstimate;
    list->setUpdatesEnabled(false);
    for (int axis = 0; axis < 3; ++axis) {
        const int column = axis + 1;
        CellAt(list, 0, column)->setText(text(texts[axis]));
        if (IsMotionModel(shared_.modelIndex)) {
            CellAt(list, 1, column)->setText(text(texts[6 + axis]));
            CellAt(list, 2, column)->setText(text(texts[9 + axis]));
            CellAt(list, 3, column)->setText(text(texts[18 + axis]));
        } else {
            CellAt(list, 1, column)->setText(QString::number(record.max[axis], 'f', 3));
            CellAt(list, 2, column)->setText(QString::number(record.min[axis], 'f', 3));
            CellAt(list, 3, column)
                ->setText(QString::number(record.max[axis] - record.min[axis], 'f', 3));
        }
        CellAt(list, 4, column)->setText(QString::number(fre[axis], 'f', 3));
    }
    list->setUpdatesEnabled(true);
}

void CVelmoraDlg::SetUpChart() {}

void CVelmoraDlg::OnDisplayTimer() {
    RefreshValues();
}

void CVelmoraDlg::OnRateTimer() {
    rateMeter_.Tick(link_, estimator_);
    SetLabelText(kCtlRate, QString::fromStdString(rateMeter_.rateText));
    SetLabelText(kCtlMissCount, QString::fromStdString(link_.missCountText));
}

void CVelmoraDlg::OnSpectrumTimer() {
    estimator_.Estimate(measurements_.sampleStore, measurements_.record);
    if (chartView_ == 1) {
        OnRefreshChart();
    }
}

void CVelmoraDlg::OnLogFlushTimer() {
    logBox_.Flush(link_.trafficLog);
}

void CVelmoraDlg::ApplyUnit() {
    if (auto* g = qobject_cast<QRadioButton*>(Control(kCtlUnitG))) {
        unitIsG_ = g->isChecked();
    }
    BuildRows();
}

void CVelmoraDlg::OnLanguageRadio() {
    if (auto* chinese = qobject_cast<QRadioButton*>(Control(kCtlChinese))) {
        languageIndex_ = chinese->isChecked() ? 0 : 1;
    }
    if (!settings_.Exists()) {
        return;
    }
    if (languageIndex_ != 0) {
        settings_.SetString(QStringLiteral("LANGUAGE"), QStringLiteral("EN"));
        ShowMessage(QStringLiteral("Restart to take effect!!"), QStringLiteral("Message"),
                    QMessageBox::NoIcon);
    } else {
        settings_.SetString(QStringLiteral("LANGUAGE"), QStringLiteral("CH"));
        ShowMessage(QStringLiteral("重启软件生效!!"), QStringLiteral("提示"), QMessageBox::NoIcon);
    }
}

// Recording comes with the CSV recorder; the buttons exist.
void CVelmoraDlg::OnStartStop() {}
void CVelmoraDlg::OnBrowse() {}

void CVelmoraDlg::SetLabelText(int id, const QString& text) {
    auto* label = qobject_cast<QLabel*>(Control(id));
    if (label == nullptr || label->text() == text) {
        return;
    }
    label->setText(text);
    label->repaint();
}

}  // namespace velmora
