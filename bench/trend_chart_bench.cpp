// Drawing the trend view as the window draws it: the query of a range of a generated 30-day
// trend at the window's point limit, the lines it makes and one replot of the chart at the
// window's start-up size.
#include <benchmark/benchmark.h>

#include "app/trend_plot.h"
#include "bench/thirty_day_trend.h"
#include "record/trend_reader.h"
#include "ui/chart_ctrl.h"

namespace velmora {
namespace {

using namespace bench;

constexpr std::size_t kWindowPoints = 4000;  // the window's limit per axis

void BM_DrawTrendView(benchmark::State& state) {
    TrendReader reader;
    std::string error;
    if (!reader.Open(ThirtyDayDatabase(), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CChartCtrl chart;
    chart.resize(752, 238);
    chart.SetUpChart(true);
    chart.ShowView(ChartViewKind::Trend);
    chart.show();
    const TrendTimeMs fromMs = kEnd - state.range(0) * kHour;
    const TrendQuery query{1, fromMs, kEnd, kWindowPoints};
    TrendSeries series;
    TrendPlot plot;
    plot.fromS = static_cast<double>(fromMs) / 1000;
    plot.toS = static_cast<double>(kEnd) / 1000;
    for (auto _ : state) {
        if (!reader.Query(query, &series, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        FillTrendPlot(series, plot);
        chart.DrawTrend(plot);
    }
    state.SetLabel(std::to_string(plot.keys[0].size()) + " points per axis");
}
BENCHMARK(BM_DrawTrendView)
    ->ArgName("hours")
    ->Arg(30 * 24)
    ->Arg(7 * 24)
    ->Arg(24)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
