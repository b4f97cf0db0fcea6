#pragma once

#include <QString>

namespace velmora {

class Measurements;

// The value list as the controller drives it. The widget that shows it lives with the
// other widgets; the controller finds it among its controls and talks to it through this.
class ValueListView {
  public:
    virtual ~ValueListView() = default;
    // Once, while the window is initialised: columns, first row height, the rows.
    virtual void SetUpList(int languageIndex, int modelIndex) = 0;
    // The five labels of the language and model; the value cells become empty.
    virtual void BuildRows(int languageIndex, int modelIndex) = 0;
    // The newest values into the 15 cells.
    virtual void RefreshValues(const Measurements& measurements, int modelIndex) = 0;
    // A unit click rewrites the label tables of both languages.
    virtual void ApplyUnit(bool unitIsG) = 0;
    // After each layout of the window: row height and column widths.
    virtual void FitColumns() = 0;
};

// The chart as far as the unit switch reaches it: the left axis names the unit.
class ChartView {
  public:
    virtual ~ChartView() = default;
    virtual void ShowUnit(bool unitIsG) = 0;
    virtual QString LeftAxisTitle() const = 0;
};

}  // namespace velmora
