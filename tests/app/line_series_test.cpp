// The chart's own line drawing gives the chart kit's picture: the same pixels for the
// same data and ranges, reversed and zoomed ranges included, and the kit's gaps where a
// value is not a number.
#include <gtest/gtest.h>

#include <qcustomplot.h>

#include <cmath>

#include "ui/line_series.h"

namespace velmora {
namespace {

QImage Draw(bool own, const QVector<double>& keys, const QVector<double>& values,
            const QCPRange& keyRange, bool reversed) {
    QCustomPlot plot;
    plot.resize(640, 240);
    plot.setNotAntialiasedElements(QCP::aeAll);
    QCPGraph* series =
        own ? new LineSeries(plot.xAxis, plot.yAxis) : plot.addGraph(plot.xAxis, plot.yAxis);
    series->setAdaptiveSampling(false);  // the kit then draws every point, as ours does
    series->setPen(QPen(Qt::red, 1));
    series->setData(keys, values, true);
    plot.xAxis->setRange(keyRange);
    plot.yAxis->setRange(-1.2, 1.2);
    plot.yAxis->setRangeReversed(reversed);
    return plot.toPixmap(640, 240).toImage();
}

int DifferentPixels(const QImage& a, const QImage& b) {
    int different = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            different += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return different;
}

TEST(LineSeriesTest, DrawsTheKitsPicture) {
    QVector<double> keys, values;
    for (int i = 0; i < 2048; ++i) {
        keys.push_back(i);
        values.push_back(std::sin(i * 0.05) + 0.1 * std::sin(i * 1.3));
    }
    const struct {
        QCPRange keys;
        bool reversed;
    } views[] = {{{0, 2047}, false}, {{300.5, 420.25}, false}, {{-50, 2100}, true}};
    for (const auto& view : views) {
        const QImage own = Draw(true, keys, values, view.keys, view.reversed);
        const QImage kit = Draw(false, keys, values, view.keys, view.reversed);
        EXPECT_EQ(DifferentPixels(own, kit), 0) << view.keys.lower << " " << view.keys.upper;
        EXPECT_GT(DifferentPixels(
                      own, Draw(true, keys, QVector<double>(2048, 0.0), view.keys, view.reversed)),
                  500);  // the line is really there
    }
    values[1000] = std::nan("");
    EXPECT_EQ(DifferentPixels(Draw(true, keys, values, {0, 2047}, false),
                              Draw(false, keys, values, {0, 2047}, false)),
              0);
}

}  // namespace
}  // namespace velmora
