#pragma once

#include <QPointF>
#include <QString>
#include <vector>

class QCustomPlot;
class QCPGraph;
class QCPItemText;
class QCPItemTracer;

namespace velmora {

// A label box with the value of one point, drawn at the point while its series exists.
struct CChartBalloonLabel {
    QCPGraph* series = nullptr;
    int pointIndex = 0;
    QCPItemTracer* marker = nullptr;
    QCPItemText* box = nullptr;
};

// Labels the points of the series it is attached to: a left-button press on a point puts
// a balloon label with the point's y value on it. Other events are ignored.
class CCustomSeriesMouseListener {
  public:
    enum class MouseEvent { LeftPress, Other };

    // Labels go on the plot's layer "labels".
    explicit CCustomSeriesMouseListener(QCustomPlot* plot);
    virtual ~CCustomSeriesMouseListener() = default;

    virtual void OnMouseEventSeries(MouseEvent kind, const QPointF& point, QCPGraph* series,
                                    int pointIndex);

    void Attach(QCPGraph* series);
    bool IsAttached(const QCPGraph* series) const;
    // The series are about to be removed: every attachment and label goes with them.
    void Forget();

    // The attached series and point index within `reach` pixels of a widget point.
    bool PointAt(const QPointF& point, double reach, QCPGraph*& series, int& pointIndex) const;

    const std::vector<CChartBalloonLabel>& labels() const { return labels_; }
    QString LabelText(int i) const;

  private:
    QCustomPlot* plot_;
    std::vector<QCPGraph*> attached_;
    std::vector<CChartBalloonLabel> labels_;
};

}  // namespace velmora
