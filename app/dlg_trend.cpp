// The chart's trend view: the trend database of the data folder drawn for the sensor of the
// window (port, model, address) over the last hour, day, week or all of it; read on a thread
// of its own, drawn again when the range moves and every few seconds at the live end.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/control_ids.h"
#include "app/queued_call.h"
#include "app/string_table.h"
#include "app/trend_query_worker.h"
#include "app/velmora_dlg.h"
#include "app/window_views.h"
#include "protocol/sensor_types.h"
#include "serial/port_numbering.h"

namespace velmora {
namespace {

constexpr int kSpanTabs[] = {kCtlSpanHour, kCtlSpanDay, kCtlSpanWeek, kCtlSpanAll};
constexpr double kSpanSeconds[] = {3600, 86400, 7 * 86400, 0};  // 0: all of it
// How often the live end is drawn again, in rate ticks (seconds).
constexpr int kLiveRedrawTicks = 5;
// A zoom or pan is read once the range has rested this long.
constexpr int kRangeSettleMs = 200;
// Points per axis a draw may bring: an hour of seconds, a day of minutes, hours beyond.
constexpr std::size_t kTrendPoints = 4000;

QString Tr(const char* text) {
    return QCoreApplication::translate(kTextContext, text);
}

double NowSeconds() {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

}  // namespace

void CVelmoraDlg::SetUpTrendView() {
    trendQueries_ = std::make_unique<TrendQueryWorker>([this](TrendAnswer answer) {
        PostToThreadOf(this, [this, answer = std::move(answer)] { OnTrendAnswer(answer); });
    });
    trendRangeSettle_ = new QTimer(this);
    trendRangeSettle_->setSingleShot(true);
    trendRangeSettle_->setInterval(kRangeSettleMs);
    connect(trendRangeSettle_, &QTimer::timeout, this, [this] {
        if (!closing_ && chartView_ == ChartViewKind::Trend) {
            RequestTrend(true);
        }
    });
    if (auto* tab = qobject_cast<QAbstractButton*>(Control(kCtlTrendTab))) {
        connect(tab, &QAbstractButton::clicked, this, [this] {
            if (!closing_) {
                OnTrendTab();
            }
        });
    }
    for (int span = 0; span < static_cast<int>(std::size(kSpanTabs)); ++span) {
        if (auto* tab = qobject_cast<QAbstractButton*>(Control(kSpanTabs[span]))) {
            tab->setChecked(span == trendSpan_);
            connect(tab, &QAbstractButton::clicked, this, [this, span] {
                if (!closing_) {
                    OnSpanChosen(span);
                }
            });
        }
    }
    if (ChartView* chart = Chart()) {
        chart->SetTrendRangeHandler([this](double fromS, double toS, bool live) {
            if (!closing_) {
                OnTrendRange(fromS, toS, live);
            }
        });
    }
    if (QWidget* status = Control(kCtlTrendStatus)) {
        status->setStyleSheet(QStringLiteral("color: #B0281A"));
    }
}

void CVelmoraDlg::ShowTrendControls(bool shown) {
    if (auto* tab = qobject_cast<QAbstractButton*>(Control(kCtlTrendTab))) {
        tab->setChecked(shown);
    }
    for (int id : kSpanTabs) {
        if (QWidget* span = Control(id)) {
            span->setVisible(shown);
        }
    }
}

void CVelmoraDlg::OnTrendTab() {
    ChartView* chart = Chart();
    if (chart == nullptr) {
        return;
    }
    ShowTrendControls(true);
    if (chartView_ == ChartViewKind::Trend) {
        return;
    }
    chartView_ = ChartViewKind::Trend;
    if (ViewSwitchView* viewSwitch = ViewSwitch()) {
        viewSwitch->ShowView(chartView_);
    }
    chart->ShowView(chartView_);
    if (trendFollowing_ || trendToS_ <= trendFromS_) {
        GoLive();
    } else {
        RequestTrend(true);
    }
}

// Back to the time or frequency view.
void CVelmoraDlg::LeaveTrendView() {
    trendRangeSettle_->stop();
    ShowTrendControls(false);
}

// A span tab: that much up to now, following the live end; the tab already chosen goes
// back to the live end.
void CVelmoraDlg::OnSpanChosen(int span) {
    trendSpan_ = span;
    GoLive();
}

void CVelmoraDlg::GoLive() {
    trendFollowing_ = true;
    trendToS_ = NowSeconds();
    const double span = kSpanSeconds[trendSpan_];
    trendFromS_ = span > 0 ? trendToS_ - span : 0;
    RequestTrend(false);
}

void CVelmoraDlg::RequestTrend(bool keepValueRange) {
    if (!trendQueries_) {
        return;
    }
    trendPlot_.keepValueRange = keepValueRange;
    // The sensor of the window: the one connected, or the one the lists would open.
    const QString device = portOpen_ ? session_.devicePath()
                                     : DevicePathOfPort(PortNumberOfText(ControlText(kCtlPort)));
    TrendRequest request;
    request.path = TrendFilePath();
    request.sensor = {QFile::encodeName(device).toStdString(),
                      kModelCodes[std::clamp(modelIndex(), 0, 3)], busAddress()};
    request.fromMs = static_cast<TrendTimeMs>(std::floor(trendFromS_ * 1000));
    request.toMs = static_cast<TrendTimeMs>(std::ceil(trendToS_ * 1000)) + 1;
    request.maxPoints = kTrendPoints;
    request.serial = ++trendSerial_;
    trendQueries_->Request(std::move(request));
}

void CVelmoraDlg::OnTrendAnswer(const TrendAnswer& answer) {
    ChartView* chart = Chart();
    if (closing_ || chart == nullptr || answer.request.serial != trendSerial_ ||
        chartView_ != ChartViewKind::Trend) {
        return;  // an older request's, or the view has gone
    }
    TrendPlot& plot = trendPlot_;
    FillTrendPlot(answer.ok ? answer.series : TrendSeries{}, plot);
    plot.profile = conditionSettings_.profile;
    plot.fromS = trendFromS_;
    plot.toS = trendToS_;
    double first = plot.toS;
    for (const std::vector<double>& keys : plot.keys) {
        if (!keys.empty()) {
            first = std::min(first, keys.front());
        }
    }
    const bool empty = first >= plot.toS;
    // All of it begins with the oldest point; all of nothing is the last hour.
    if (kSpanSeconds[trendSpan_] == 0 && trendFollowing_) {
        plot.fromS = empty ? plot.toS - kSpanSeconds[0] : first;
    }
    if (!answer.ok) {
        plot.note = QFile::exists(QString::fromStdString(answer.request.path))
                        ? Tr(QT_TRANSLATE_NOOP("Velmora", "The trend cannot be read: %1"))
                              .arg(QString::fromStdString(answer.error))
                        : Tr(QT_TRANSLATE_NOOP("Velmora",
                                               "No trend yet: it is written while the port is "
                                               "open."));
    } else if (!answer.sensorKnown) {
        plot.note = Tr(QT_TRANSLATE_NOOP("Velmora", "No trend of this sensor yet."));
    } else if (empty) {
        plot.note = Tr(QT_TRANSLATE_NOOP("Velmora", "Nothing was recorded in this time."));
    } else {
        plot.note.clear();
    }
    trendFromS_ = plot.fromS;
    chart->DrawTrend(plot);
    ++trendDraws_;
}

// The user zoomed or panned (read once it rests), or asked for the automatic range back.
void CVelmoraDlg::OnTrendRange(double fromS, double toS, bool live) {
    if (live) {
        GoLive();
        return;
    }
    trendFollowing_ = false;
    trendFromS_ = fromS;
    trendToS_ = toS;
    trendRangeSettle_->start();
}

// On the rate timer: the live end moves on while the sensor is read and drawing goes on.
void CVelmoraDlg::TickTrendView() {
    if (chartView_ != ChartViewKind::Trend || !trendFollowing_ || !portOpen_ || !drawing_) {
        return;
    }
    if (++trendTicks_ % kLiveRedrawTicks == 0) {
        GoLive();
    }
}

}  // namespace velmora
