/*
 * Keeps the text as one Latin-1 string with an index of wrapped rows (start and length) over it,
 * and paints, scrolls and hit-tests by row. AppendText() wraps again from the start of the last
 * line and jumps to the end; a new width or font goes through Relayout(), which measures the
 * characters and wraps everything. The scroll bar counts rows, so its value is the index of the
 * top row in paintEvent() and PositionAt(). The selection is a pair of byte offsets, anchor_ and
 * cursor_, which the mouse handlers set and painting and copying read in sorted order.
 */
#include "traffic_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace velmora {
namespace {

constexpr int kMargin = 4;  // around the text, as a text box's document margin

class TrafficViewAccessible : public QAccessibleWidget {
  public:
    explicit TrafficViewAccessible(TrafficView* view)
        : QAccessibleWidget(view, QAccessible::EditableText) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return static_cast<const TrafficView*>(widget())->toPlainText();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }
};

// Qt passes the class name as the key. Another class gets nullptr, which leaves it to the other
// factories; the name check is also what makes the static_cast valid.
QAccessibleInterface* MakeAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String(TrafficView::staticMetaObject.className())) {
        return new TrafficViewAccessible(static_cast<TrafficView*>(object));
    }
    return nullptr;
}

}  // namespace

TrafficView::TrafficView(QWidget* parent) : QAbstractScrollArea(parent) {
    // The factory list belongs to the process, so a function-local static installs the factory
    // once, however many views are made.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(MakeAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    Relayout();
}

void TrafficView::AppendText(std::string_view text) {
    // Saved before the text grows: WrapFrom() starts here, since the old last line may go on in
    // the new text. Earlier lines keep their rows.
    const size_t lastLine = lastLineStart_;
    text_.reserve(text_.size() + text.size());
    for (const char c : text) {
        if (c != '\r') {
            text_.push_back(c);
        }
    }
    WrapFrom(lastLine);
    ShowEnd();
}

void TrafficView::SetText(std::string_view text) {
    text_.clear();
    lastLineStart_ = 0;
    AppendText(text);
}

QString TrafficView::toPlainText() const {
    return QString::fromLatin1(text_.data(), static_cast<qsizetype>(text_.size()));
}

QString TrafficView::selectedText() const {
    return QString::fromLatin1(text_.data() + SelectionBegin(),
                               static_cast<qsizetype>(SelectionEnd() - SelectionBegin()));
}

void TrafficView::selectAll() {
    SetSelection(0, text_.size());
}

void TrafficView::copy() const {
    if (SelectionEnd() > SelectionBegin()) {
        QApplication::clipboard()->setText(selectedText());
    }
}

int TrafficView::RowHeight() const {
    // At least 1, because FullRowsInSight() and PositionAt() divide by it.
    return std::max(1, fontMetrics().lineSpacing());
}

int TrafficView::FullRowsInSight() const {
    // A partly visible row doesn't count: 200 pixels with a line spacing of 16 give (200 - 8) / 16
    // = 12 rows. A box too low for a single row still reports 1.
    return std::max(1, (viewport()->height() - 2 * kMargin) / RowHeight());
}

qreal TrafficView::WidthOf(size_t begin, size_t end) const {
    qreal width = 0;
    for (size_t i = begin; i < end; ++i) {
        width += Advance(text_[i]);
    }
    return width;
}

// Returns the laid-out text of a row from the cache, laying it out on a miss. The reference holds
// until the cache is next cleared, here or in Relayout(), so use it at once.
const QStaticText& TrafficView::RowText(size_t begin, size_t end) {
    static constexpr size_t kKept = 512;
    if (rowTexts_.size() >= kKept) {
        rowTexts_.clear();
    }
    auto [entry, added] = rowTexts_.try_emplace(text_.substr(begin, end - begin));
    if (added) {
        // Plain text, or a row that looks like markup would be read as rich text.
        entry->second.setTextFormat(Qt::PlainText);
        entry->second.setText(
            QString::fromLatin1(entry->first.data(), static_cast<qsizetype>(entry->first.size())));
        entry->second.prepare(QTransform(), font());
    }
    return entry->second;
}

void TrafficView::Relayout() {
    // The cached rows were prepared with the old font.
    rowTexts_.clear();
    const QFontMetricsF metrics(font());
    for (size_t c = 0; c < advances_.size(); ++c) {
        advances_[c] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
    }
    wrapWidth_ = viewport()->width() - 2 * kMargin;
    QScrollBar* bar = verticalScrollBar();
    // This and the first character in sight are read before wrapping, while the scroll value still
    // refers to the old rows. Character offsets survive a new wrapping, row numbers do not.
    const bool atEnd = bar->value() >= bar->maximum();
    const size_t firstShown =
        rows_.empty() ? 0 : rows_[std::min<size_t>(bar->value(), rows_.size() - 1)].start;
    WrapFrom(0);
    UpdateScrollRange();
    if (atEnd) {
        bar->setValue(bar->maximum());
    } else {
        // The row that held the first character in sight stays on top.
        const auto row = std::upper_bound(rows_.begin(), rows_.end(), firstShown,
                                          [](size_t at, const Row& r) { return at < r.start; });
        // upper_bound finds the first row that starts after the character, so the row before it
        // holds it: with rows at 0, 40 and 80, character 50 gives row 2 - 1 = 1.
        bar->setValue(static_cast<int>(std::max<ptrdiff_t>(0, row - rows_.begin() - 1)));
    }
    viewport()->update();
}

void TrafficView::WrapFrom(size_t lineStart) {
    // Rows from lineStart on are stale; popping them keeps the rows sorted by start, which
    // Relayout()'s binary search needs.
    while (!rows_.empty() && rows_.back().start >= lineStart) {
        rows_.pop_back();
    }
    // Spaces hang at the end of a row; a row breaks after its last space that fits, or
    // anywhere when a word alone is wider than the box. A width of 0 (not laid out yet)
    // wraps nothing.
    const bool wraps = wrapWidth_ > 0;
    size_t begin = lineStart;
    for (;;) {
        size_t end = text_.find('\n', begin);
        if (end == std::string::npos) {
            end = text_.size();
        }
        lastLineStart_ = begin;
        size_t at = begin;
        // Runs at least once, so an empty line gets a row of length 0, as does the end of a text
        // that ends in a newline.
        do {
            const size_t rowStart = at;
            size_t breakAfter = rowStart;
            qreal width = 0;
            for (; at < end; ++at) {
                const qreal advance = Advance(text_[at]);
                if (text_[at] == ' ') {
                    width += advance;
                    breakAfter = at + 1;
                    continue;
                }
                // At least one character goes into a row, or the loop would not end in a very
                // narrow box. With room for 5 equal characters, "abc defg" overflows at e; at goes
                // back to 4, giving "abc " and "defg". "abcdefg" has no space and splits into
                // "abcde" and "fg".
                if (wraps && width + advance > wrapWidth_ && at > rowStart) {
                    if (breakAfter > rowStart) {
                        at = breakAfter;
                    }
                    break;
                }
                width += advance;
            }
            rows_.push_back(
                {static_cast<uint32_t>(rowStart), static_cast<uint32_t>(at - rowStart)});
        } while (at < end);
        if (end == text_.size()) {
            break;
        }
        begin = end + 1;
    }
}

void TrafficView::UpdateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    const int inSight = FullRowsInSight();
    bar->setPageStep(inSight);
    // The maximum is the top row that puts the last row at the bottom: 100 rows with 12 in sight
    // give 88.
    bar->setRange(0, std::max(0, static_cast<int>(rows_.size()) - inSight));
}

void TrafficView::ShowEnd() {
    anchor_ = cursor_ = text_.size();
    // The range comes first, as a scroll bar clamps its value to it.
    UpdateScrollRange();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

void TrafficView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPalette& colours = palette();
    const int rowHeight = RowHeight();
    const int ascent = fontMetrics().ascent();
    const size_t selectionBegin = SelectionBegin();
    const size_t selectionEnd = SelectionEnd();
    auto draw = [&](qreal x, int baseline, size_t begin, size_t end) {
        painter.drawText(
            QPointF(x, baseline),
            QString::fromLatin1(text_.data() + begin, static_cast<qsizetype>(end - begin)));
    };
    painter.setPen(colours.color(QPalette::Text));
    const int height = viewport()->height();
    for (size_t i = static_cast<size_t>(verticalScrollBar()->value()), y = kMargin;
         i < rows_.size() && static_cast<int>(y) < height; ++i, y += rowHeight) {
        const Row& row = rows_[i];
        const size_t rowEnd = row.start + row.length;
        const int baseline = static_cast<int>(y) + ascent;
        // The part of the selection in this row: a row from 10 to 15 and a selection from 12 to 20
        // give 12 to 15. When that part is empty, the row takes the cached path.
        const size_t from = std::max<size_t>(selectionBegin, row.start);
        const size_t to = std::min(selectionEnd, rowEnd);
        if (from >= to) {
            painter.drawStaticText(QPointF(kMargin, static_cast<qreal>(y)),
                                   RowText(row.start, rowEnd));
            continue;
        }
        const qreal x0 = kMargin + WidthOf(row.start, from);
        const qreal x1 = x0 + WidthOf(from, to);
        draw(kMargin, baseline, row.start, from);
        draw(x1, baseline, to, rowEnd);
        // The highlight is filled before the selected text, which it would otherwise cover.
        painter.fillRect(QRectF(x0, y, x1 - x0, rowHeight), colours.brush(QPalette::Highlight));
        painter.setPen(colours.color(QPalette::HighlightedText));
        draw(x0, baseline, from, to);
        painter.setPen(colours.color(QPalette::Text));
    }
}

void TrafficView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    if (viewport()->width() - 2 * kMargin != wrapWidth_) {
        Relayout();
    } else {
        UpdateScrollRange();
    }
}

void TrafficView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        Relayout();
    }
}

void TrafficView::scrollContentsBy(int, int) {
    viewport()->update();
}

// Returns the gap between characters nearest to the point, from 0 to text_.size(), so the result
// may lie one past the last character. Points below the last row count as in that row.
size_t TrafficView::PositionAt(QPoint point) const {
    if (rows_.empty()) {
        return 0;
    }
    const int row = verticalScrollBar()->value() + (point.y() - kMargin) / RowHeight();
    if (point.y() < kMargin && row <= 0) {
        return 0;
    }
    const Row& r =
        rows_[std::clamp<size_t>(static_cast<size_t>(std::max(row, 0)), 0, rows_.size() - 1)];
    qreal x = kMargin;
    for (size_t i = r.start; i < r.start + r.length; ++i) {
        const qreal advance = Advance(text_[i]);
        // The middle of a character decides: for one from x = 4 to 12, x = 7 gives the place
        // before it and x = 9 the place after.
        if (point.x() < x + advance / 2) {
            return i;
        }
        x += advance;
    }
    return r.start + r.length;
}

void TrafficView::SetSelection(size_t anchor, size_t cursor) {
    // Clamped so that the reads in selectedText() and paintEvent() stay inside the text.
    anchor_ = std::min(anchor, text_.size());
    cursor_ = std::min(cursor, text_.size());
    viewport()->update();
}

void TrafficView::SelectTo(size_t position) {
    SetSelection(anchor_, position);
}

void TrafficView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const size_t at = PositionAt(event->position().toPoint());
    if (event->modifiers() & Qt::ShiftModifier) {
        SelectTo(at);
    } else {
        SetSelection(at, at);
    }
}

void TrafficView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        return;
    }
    // Dragging past the top or bottom edge scrolls on.
    const QPoint point = event->position().toPoint();
    // Scrolling comes before PositionAt(), which reads the scroll value, so the selection reaches
    // the row just brought in.
    QScrollBar* bar = verticalScrollBar();
    if (point.y() < 0) {
        bar->setValue(bar->value() - 1);
    } else if (point.y() > viewport()->height()) {
        bar->setValue(bar->value() + 1);
    }
    SelectTo(PositionAt(point));
}

void TrafficView::mouseReleaseEvent(QMouseEvent* event) {
    QClipboard* clipboard = QApplication::clipboard();
    if (event->button() == Qt::LeftButton && SelectionEnd() > SelectionBegin() &&
        clipboard->supportsSelection()) {
        clipboard->setText(selectedText(), QClipboard::Selection);
    }
}

void TrafficView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The word under the pointer: a run of characters between blanks or line ends.
    size_t begin = PositionAt(event->position().toPoint());
    // PositionAt() can return text_.size(), so the loops test the bounds before inWord(). In "ab
    // cd", position 2 (the right half of b) reaches back to 0 and selects "ab"; between two blanks
    // nothing is selected.
    size_t end = begin;
    auto inWord = [this](size_t i) { return text_[i] != ' ' && text_[i] != '\n'; };
    while (begin > 0 && inWord(begin - 1)) {
        --begin;
    }
    while (end < text_.size() && inWord(end)) {
        ++end;
    }
    SetSelection(begin, end);
}

void TrafficView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::MoveToStartOfDocument) {
        bar->setValue(bar->minimum());
    } else if (event == QKeySequence::MoveToEndOfDocument) {
        bar->setValue(bar->maximum());
    } else {
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void TrafficView::contextMenuEvent(QContextMenuEvent* event) {
    // The texts of Qt's own text boxes, so Qt's translations apply to them too.
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"),
                                         this, &TrafficView::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    // copy() tests this again, as text that arrives while the menu is open clears the selection.
    copyAction->setEnabled(SelectionEnd() > SelectionBegin());
    menu.addSeparator();
    QAction* selectAllAction =
        menu.addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"), this,
                       &TrafficView::selectAll);
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(!text_.empty());
    menu.exec(event->globalPos());
}

}  // namespace velmora
