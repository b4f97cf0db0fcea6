/*
 * Supplies the texts of the value list: row labels, which an instance holds for two languages and
 * two model groups, and cell texts, which CellTexts() makes from measurements without an instance.
 * ApplyUnit() overwrites labels in place, so what RowLabels() returns depends on the unit clicks
 * so far. IsMotionModel() picks the group for labels and cells alike, which keeps a row's label
 * and value in step.
 */
#include "value_list_model.h"

#include "protocol/sensor_types.h"

namespace velmora {
namespace {

constexpr int kChinese = 0;
constexpr int kEnglish = 1;

}  // namespace

ValueListModel::ValueListModel()
    : statRowLabels_{{{"加速度(g)", "最大值(g)", "最小值(g)", "峰值(g)", "频率(Hz)"},
                      {"Acc(g)", "Max(g)", "Min(g)", "Vp(g)", "Fre(Hz)"}}},
      motionRowLabels_{{{"加速度(g)", "速度(m/s)", "振幅(m)", "峰值(g)", "频率(Hz)"},
                        {"Acc(g)", "Vel(m/s)", "Ampl(m)", "Vp(g)", "Fre(Hz)"}}} {}

// The reference points into this object: a later ApplyUnit() changes the texts behind it, so copy
// them if they must last.
const ValueListModel::Labels& ValueListModel::RowLabels(int languageIndex, int modelIndex) const {
    const int language = languageIndex == kChinese ? kChinese : kEnglish;
    return IsMotionModel(modelIndex) ? motionRowLabels_[language] : statRowLabels_[language];
}

std::vector<std::string> ValueListModel::EveryLabel(int languageIndex) {
    // A fresh model walks through the three label states; labels shared between them, such as the
    // frequency row, come out more than once in the 3 x 2 x 5 = 30 texts.
    ValueListModel model;
    std::vector<std::string> labels;
    // The labels at start, after a click on g, after a click on m/s2.
    for (int step = 0; step < 3; ++step) {
        if (step > 0) {
            model.ApplyUnit(step == 1);
        }
        for (int modelIndex : {0, 2}) {
            const Labels& rows = model.RowLabels(languageIndex, modelIndex);
            labels.insert(labels.end(), rows.begin(), rows.end());
        }
    }
    return labels;
}

void ValueListModel::ApplyUnit(bool unitIsG) {
    const std::string unit = unitIsG ? "(g)" : "(m/s2)";
    statRowLabels_[kEnglish][0] = "Value" + unit;
    statRowLabels_[kEnglish][1] = "Max" + unit;
    statRowLabels_[kEnglish][2] = "Min" + unit;
    statRowLabels_[kEnglish][3] = "Vp" + unit;
    // Rows 1 and 2 of this table, velocity and amplitude, and the frequency row keep their text,
    // as the unit of acceleration does not touch them.
    motionRowLabels_[kEnglish][0] = "Value" + unit;
    motionRowLabels_[kEnglish][3] = "Vp" + unit;
    statRowLabels_[kChinese][0] = "数值" + unit;
    statRowLabels_[kChinese][1] = "最大值" + unit;
    statRowLabels_[kChinese][2] = "最小值" + unit;
    statRowLabels_[kChinese][3] = "峰值" + unit;
    motionRowLabels_[kChinese][0] = "数值" + unit;
    motionRowLabels_[kChinese][3] = "峰值" + unit;
}

ValueListModel::Cells ValueListModel::CellTexts(const Measurements& measurements, int modelIndex) {
    const ValueTexts& texts = measurements.Texts();
    const MeasurementRecord& record = measurements.record;
    const Triple& fre =
        measurements.freSource == FreSource::Device ? record.fre : record.freEstimate;
    Cells cells;
    for (int axis = 0; axis < 3; ++axis) {
        std::string* column = &cells[axis * kRows];
        column[0] = texts[axis];
        if (IsMotionModel(modelIndex)) {
            column[1] = texts[6 + axis];   // velocity
            column[2] = texts[9 + axis];   // displacement
            column[3] = texts[18 + axis];  // peak value sent by the sensor
        } else {
            column[1] = FormatFixed(record.max[axis], 3);
            column[2] = FormatFixed(record.min[axis], 3);
            // Peak to peak: a maximum of 0.5 and a minimum of -0.25 give 0.75.
            column[3] = FormatFixed(record.max[axis] - record.min[axis], 3);
        }
        column[4] = FormatFixed(fre[axis], 3);
    }
    return cells;
}

std::string ValueListModel::LeftAxisTitle(bool unitIsG) {
    return unitIsG ? "Value   (g)" : "Value   (m/s2)";
}

}  // namespace velmora
