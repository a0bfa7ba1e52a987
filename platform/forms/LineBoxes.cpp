#include "forms/LineBoxes.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <QValidator>

#include "text/Strings.h"

namespace forms {
namespace {

class OneLineValidator final : public QValidator {
  public:
    explicit OneLineValidator(QLineEdit* box) : QValidator(box), box_(box) {}

    State validate(QString& input, int& pos) const override {
        // The box validates a text set from code with the box unmodified, and every
        // edit of the user's (a key, a paste, a drop, an input method) with the box
        // modified: only the user's text is changed.
        if (box_->isModified() && text::breaksLine(input)) input = text::toOneLine(input, &pos);
        return Acceptable;
    }

  private:
    QLineEdit* box_;
};

class AsteriskStyle final : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return u'*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

void keepBoxesOnOneLine(QWidget* window) {
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        if (!box->validator()) box->setValidator(new OneLineValidator(box));
}

void makePasswordBox(QLineEdit* box) {
    // Widgets hold their style without owning it and boxes come and go with their
    // windows: one instance lives as long as the program and every password box shares it.
    static AsteriskStyle* const style = new AsteriskStyle;
    box->setEchoMode(QLineEdit::Password);
    box->setStyle(style);
}

}  // namespace forms
