#pragma once

#include <QTableWidget>

#include "app/window_views.h"
#include "ui/value_list_model.h"

namespace velmora {

// The value list: five labelled rows by the columns " Info", " X ", " Y ", " Z ", drawn by
// the program itself (row colours, the highlighted row), with a row height that follows
// the size of the list.
class CMyListCtrl : public QTableWidget, public ValueListView {
    Q_OBJECT
  public:
    explicit CMyListCtrl(QWidget* parent = nullptr);

    void SetUpList(int languageIndex, int modelIndex) override;
    void BuildRows(int languageIndex, int modelIndex) override;
    void RefreshValues(const Measurements& measurements, int modelIndex) override;
    void ApplyUnit(bool unitIsG) override;
    void FitColumns() override;

    int rowHeight() const { return rowHeight_; }
    // The row is drawn highlighted: selected, and the list always shows its selection.
    bool RowHighlighted(int row) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void SetRowHeight(int height);
    void FitFont(int width);
    QTableWidgetItem* Cell(int row, int column);

    ValueListModel model_;
    QStringList everyLabel_;  // of the language, in both units
    QFont baseFont_;          // the window's face: the largest the list shows
    int labelColumnWidth_ = 0;
    int rowHeight_ = 0;
    bool setUp_ = false;
};

}  // namespace velmora
