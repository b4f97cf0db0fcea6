#include "my_list_ctrl.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <algorithm>

namespace velmora {
namespace {

const QColor kHighlightFill(90, 162, 100);
// A cell's text keeps 5 pixels from its left edge and 1 from its right.
constexpr int kCellPadding = 6;
// Below this the values no longer read well; the list then clips rather than shrinks.
constexpr int kSmallestPixelSize = 9;

// Draws one cell of a row: the fill and text colour of its row state, then the text as one
// line, vertically centred, 5 pixels in from the left and 1 from the right, clipped.
class RowDelegate : public QStyledItemDelegate {
  public:
    explicit RowDelegate(CMyListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const int row = index.row();
        QColor text = option.palette.color(QPalette::Text);
        if (list_->RowHighlighted(row)) {
            painter->fillRect(option.rect, kHighlightFill);
            text = Qt::white;
        } else if (row % 2 == 0) {
            painter->fillRect(option.rect, Qt::white);
            text = Qt::black;
        }
        const QRect textRect = option.rect.adjusted(kCellPadding - 1, 0, -1, 0);
        painter->setClipRect(textRect);
        painter->setPen(text);
        painter->setFont(option.font);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }

  private:
    CMyListCtrl* list_;
};

}  // namespace

CMyListCtrl::CMyListCtrl(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new RowDelegate(this));
}

void CMyListCtrl::SetUpList(int languageIndex, int modelIndex) {
    // Single selection of whole rows, always shown; no editing, no grid of its own.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->setVisible(false);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setColumnCount(4);
    setHorizontalHeaderLabels({QStringLiteral(" Info"), QStringLiteral(" X "),
                               QStringLiteral(" Y "), QStringLiteral(" Z ")});
    everyLabel_.clear();
    for (const std::string& label : ValueListModel::EveryLabel(languageIndex)) {
        everyLabel_ << QString::fromStdString(label);
    }
    baseFont_ = font();
    SetRowHeight(contentsRect().height() / 6);
    FitFont(viewport()->width());
    const int w = viewport()->width();
    setColumnWidth(0, labelColumnWidth_);
    for (int column = 1; column < 4; ++column) {
        setColumnWidth(column, (w - labelColumnWidth_) / 3);
    }
    setUp_ = true;
    BuildRows(languageIndex, modelIndex);
}

void CMyListCtrl::BuildRows(int languageIndex, int modelIndex) {
    const ValueListModel::Labels& labels = model_.RowLabels(languageIndex, modelIndex);
    setUpdatesEnabled(false);
    clearContents();
    setRowCount(ValueListModel::kRows);
    for (int row = 0; row < ValueListModel::kRows; ++row) {
        Cell(row, 0)->setText(QString::fromStdString(labels[row]));
    }
    setUpdatesEnabled(true);
}

void CMyListCtrl::RefreshValues(const Measurements& measurements, int modelIndex) {
    if (rowCount() < ValueListModel::kRows) {
        return;
    }
    const ValueListModel::Cells cells = ValueListModel::CellTexts(measurements, modelIndex);
    // Each changed cell repaints itself; turning updates off and on would repaint the whole
    // list with its header and frame on every refresh.
    for (int column = 1; column <= 3; ++column) {
        for (int row = 0; row < ValueListModel::kRows; ++row) {
            const QString text =
                QString::fromStdString(cells[(column - 1) * ValueListModel::kRows + row]);
            QTableWidgetItem* cell = Cell(row, column);
            if (cell->text() != text) {
                cell->setText(text);
            }
        }
    }
}

void CMyListCtrl::ApplyUnit(bool unitIsG) {
    model_.ApplyUnit(unitIsG);
}

void CMyListCtrl::FitColumns() {
    if (!setUp_) {
        return;
    }
    setUpdatesEnabled(false);
    SetRowHeight(contentsRect().height() / 7);
    const int w = viewport()->width();
    FitFont(w);
    // The labels take what the widest of them needs; the three axes share the rest.
    const int first = std::min(labelColumnWidth_, w);
    const int middle = (w - first) / 3;
    setColumnWidth(0, first);
    setColumnWidth(1, middle);
    setColumnWidth(2, middle);
    // The last column fills the list to its right edge, or is as wide as its contents.
    const int contents = std::max(sizeHintForColumn(3), horizontalHeader()->sectionSizeHint(3));
    setColumnWidth(3, std::max(contents, w - first - 2 * middle));
    setUpdatesEnabled(true);
}

// The largest size of the window's face, up to its own, at which every label and the widest
// values fit their columns, and a row holds the text's height.
void CMyListCtrl::FitFont(int width) {
    QFont face = baseFont_;
    const int largest = QFontInfo(baseFont_).pixelSize();
    for (int pixels = largest; pixels >= kSmallestPixelSize; --pixels) {
        face.setPixelSize(pixels);
        const QFontMetrics metrics(face);
        int label = metrics.horizontalAdvance(horizontalHeaderItem(0)->text());
        for (const QString& text : everyLabel_) {
            label = std::max(label, metrics.horizontalAdvance(text));
        }
        int value = 0;
        for (const char* text : ValueListModel::kWidestValueTexts) {
            value = std::max(value, metrics.horizontalAdvance(QString::fromLatin1(text)));
        }
        labelColumnWidth_ = label + kCellPadding;
        const int needed = labelColumnWidth_ + 3 * (value + kCellPadding);
        if (needed <= width && metrics.height() <= rowHeight_) {
            break;
        }
    }
    if (face != font()) {
        setFont(face);
    }
}

bool CMyListCtrl::RowHighlighted(int row) const {
    const QItemSelectionModel* selection = selectionModel();
    return selection != nullptr && selection->isRowSelected(row, QModelIndex());
}

void CMyListCtrl::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    FitColumns();
}

void CMyListCtrl::SetRowHeight(int height) {
    rowHeight_ = std::max(1, height);
    verticalHeader()->setDefaultSectionSize(rowHeight_);
    for (int row = 0; row < rowCount(); ++row) {
        setRowHeight(row, rowHeight_);
    }
    horizontalHeader()->setFixedHeight(rowHeight_);
}

QTableWidgetItem* CMyListCtrl::Cell(int row, int column) {
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    return cell;
}

}  // namespace velmora
