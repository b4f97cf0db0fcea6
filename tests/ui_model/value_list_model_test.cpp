/*
 * Checks the texts of the value list as plain strings, without a window. Row labels depend on
 * language, model and the unit last applied to the model object, while cell texts come from a
 * Measurements record and the model number alone.
 */
#include <gtest/gtest.h>

#include "ui/value_list_model.h"

namespace velmora {
namespace {

using Labels = ValueListModel::Labels;

// Labels for both languages, the four models and both units; -1: no unit click yet.
TEST(ValueListModelTest, RowLabels) {
    struct Case {
        int language;
        int model;
        int unit;  // -1 none, 0 g, 1 m/s2
        Labels labels;
    } cases[] = {
        {0, kVT5300, -1, {"加速度(g)", "速度(m/s)", "振幅(m)", "峰值(g)", "频率(Hz)"}},
        {1, kVT5100, -1, {"Acc(g)", "Max(g)", "Min(g)", "Vp(g)", "Fre(Hz)"}},
        {1, kVT5100, 1, {"Value(m/s2)", "Max(m/s2)", "Min(m/s2)", "Vp(m/s2)", "Fre(Hz)"}},
        {1, kVT5200, 0, {"Value(g)", "Max(g)", "Min(g)", "Vp(g)", "Fre(Hz)"}},
        {1, kVT5400, 1, {"Value(m/s2)", "Vel(m/s)", "Ampl(m)", "Vp(m/s2)", "Fre(Hz)"}},
        {1, kVT5300, 0, {"Value(g)", "Vel(m/s)", "Ampl(m)", "Vp(g)", "Fre(Hz)"}},
        {0, kVT5200, 1, {"数值(m/s2)", "最大值(m/s2)", "最小值(m/s2)", "峰值(m/s2)", "频率(Hz)"}},
        {0, kVT5400, 0, {"数值(g)", "速度(m/s)", "振幅(m)", "峰值(g)", "频率(Hz)"}},
        {7, kVT5100, -1, {"Acc(g)", "Max(g)", "Min(g)", "Vp(g)", "Fre(Hz)"}},
    };
    // A new model for each case keeps a unit applied earlier from leaking into the next. Until
    // ApplyUnit is called, the first row names the acceleration, "Acc(g)"; afterwards it reads
    // "Value(g)", even for the same unit. The case with language 7 expects the same labels as
    // language 1.
    for (const auto& c : cases) {
        ValueListModel model;
        if (c.unit >= 0)
            model.ApplyUnit(c.unit == 0);
        EXPECT_EQ(model.RowLabels(c.language, c.model), c.labels)
            << "language " << c.language << " model " << c.model << " unit " << c.unit;
    }
    EXPECT_EQ(ValueListModel::LeftAxisTitle(false), "Value   (m/s2)");
}

TEST(ValueListModelTest, CellsByModelGroup) {
    Measurements m;
    m.record.acc = {0.5, 0, 0};
    m.record.vel = {0.25, 0, 0};
    m.record.vp = {3.5, 0, 0};
    m.record.freEstimate = {12.5, 0, 0};
    m.record.max = {1.25, 0, 0};
    m.record.min = {-0.5, 0, 0};
    m.freSource = FreSource::Estimate;
    // Comes after the fields are set and before the cells are read.
    m.PublishMeasurement();

    const auto stat = ValueListModel::CellTexts(m, kVT5100);
    EXPECT_EQ(stat[0], "0.500000");
    EXPECT_EQ(stat[1], "1.250");
    // The record is the same for both groups, but row 3 is not: this model expects 1.750 where
    // kVT5400 below shows the record's vp of 3.5 unchanged.
    EXPECT_EQ(stat[2], "-0.500");
    EXPECT_EQ(stat[3], "1.750");
    EXPECT_EQ(stat[4], "12.500");
    // The cells form one flat list, column after column with five rows each, so index 5 starts the
    // second column.
    EXPECT_EQ(stat[5], "0.000000");  // column Y, row 0

    const auto motion = ValueListModel::CellTexts(m, kVT5400);
    EXPECT_EQ(motion[1], "0.250000");
    EXPECT_EQ(motion[2], "0.000000");
    EXPECT_EQ(motion[3], "3.500");
    EXPECT_EQ(motion[4], "12.500");
}

}  // namespace
}  // namespace velmora
