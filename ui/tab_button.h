#pragma once

#include <QAbstractButton>
#include <QImage>

namespace velmora {

// A tab drawn as the view switch draws its tabs: chosen (checked) dark with light text,
// otherwise light; darkened under the mouse. The trend view's tab and its span tabs.
class CTabButton : public QAbstractButton {
    Q_OBJECT
  public:
    CTabButton(const QString& text, bool chinese, QWidget* parent = nullptr);

    bool hovering() const { return hovering_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QSize sizeHint() const override;

  private:
    bool chinese_;
    bool hovering_ = false;
    QImage drawn_;
    bool drawnChecked_ = false;
    QString drawnText_;
};

}  // namespace velmora
