#include "ComposeKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QWidget>

namespace compose {

void chainTabOrder(const QList<QWidget*>& widgets) {
    for (qsizetype i = 1; i < widgets.size(); ++i) QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

namespace {

// The number box only shows the slider's value: its arrow keys step the slider, Right
// and Up larger, as on the slider.
class SizeBoxKeys : public QObject {
  public:
    SizeBoxKeys(QScrollBar* slider, QWidget* on) : QObject(on), slider_(slider) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Right:
                slider_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                return true;
            case Qt::Key_Down:
            case Qt::Key_Left:
                slider_->triggerAction(QAbstractSlider::SliderSingleStepSub);
                return true;
            case Qt::Key_PageUp:
                slider_->triggerAction(QAbstractSlider::SliderPageStepAdd);
                return true;
            case Qt::Key_PageDown:
                slider_->triggerAction(QAbstractSlider::SliderPageStepSub);
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }

  private:
    QScrollBar* slider_;
};

}  // namespace

void sizeKeys(QScrollBar* slider, QLineEdit* number) {
    slider->setFocusPolicy(Qt::StrongFocus);
    number->setFocusPolicy(Qt::StrongFocus);
    // A scroll bar's own keys run against its arrows unless told otherwise; the number
    // box beside it has none of its own and lends them to the bar.
    slider->setInvertedControls(false);
    number->installEventFilter(new SizeBoxKeys(slider, number));
}

}  // namespace compose
