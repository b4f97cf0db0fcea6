#pragma once

#include <QAbstractScrollArea>
#include <QStaticText>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/window_views.h"

namespace velmora {

// The traffic box's view: read-only text that takes in a thousand lines a second. Only
// the rows in sight are painted, and new text is wrapped as it arrives (at spaces, to the
// box's width), so appending costs next to nothing however full the box is. The text can
// be selected with the mouse and copied (Ctrl+C, Ctrl+A, the context menu) as in any
// read-only text box; assistive tools read it as the box's value.
class TrafficView : public QAbstractScrollArea, public TrafficBoxView {
    Q_OBJECT

  public:
    explicit TrafficView(QWidget* parent = nullptr);

    // Both drop carriage returns (lines end at "\n"), clear the selection and scroll to
    // the end, where the new text is.
    void AppendText(std::string_view text) override;
    void SetText(std::string_view text) override;

    QString toPlainText() const;
    // Rows the text takes at the box's width.
    int RowCount() const { return static_cast<int>(rows_.size()); }
    QString selectedText() const;
    void selectAll();
    void copy() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    struct Row {
        uint32_t start;
        uint32_t length;
    };

    void Relayout();
    // Wraps text_ from `lineStart` (the start of a line) to its end into rows_.
    void WrapFrom(size_t lineStart);
    void ShowEnd();
    void UpdateScrollRange();
    int RowHeight() const;
    int FullRowsInSight() const;
    qreal Advance(char c) const { return advances_[static_cast<unsigned char>(c)]; }
    qreal WidthOf(size_t begin, size_t end) const;
    const QStaticText& RowText(size_t begin, size_t end);
    size_t PositionAt(QPoint point) const;
    void SelectTo(size_t position);
    void SetSelection(size_t anchor, size_t cursor);
    size_t SelectionBegin() const { return std::min(anchor_, cursor_); }
    size_t SelectionEnd() const { return std::max(anchor_, cursor_); }

    std::string text_;
    std::vector<Row> rows_;
    size_t lastLineStart_ = 0;  // the last line may still grow with the next text
    std::array<qreal, 256> advances_{};
    qreal wrapWidth_ = 0;
    // Laid-out rows by their text: a sensor's rows repeat, so a paint seldom shapes text.
    std::unordered_map<std::string, QStaticText> rowTexts_;
    size_t anchor_ = 0;
    size_t cursor_ = 0;
};

}  // namespace velmora
