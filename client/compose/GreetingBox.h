#pragma once
// The compose window's greeting box Combo1: an editable drop-down box of the greeting
// phrases whose choice becomes the whole body, as plain text. The rules live in
// GreetingPhrases; this box forwards its events and writes the body.

#include <QComboBox>

#include "GreetingPhrases.h"

class QPlainTextEdit;

class GreetingBox : public QComboBox {
    Q_OBJECT
  public:
    explicit GreetingBox(QWidget* parent = nullptr);

    // The body whose whole text a choice replaces (the window's rtfEd).
    void setBody(QPlainTextEdit* body) { body_ = body; }

    // The window's load: the phrases as the box's items, its text left empty.
    void fillPhrases();

    // The list opens as wide as its longest phrase.
    void showPopup() override;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void Combo1_Click(int index);
    void writeBody(const QString& text);
    bool popupOpen() const;

    QPlainTextEdit* body_ = nullptr;
    compose::GreetingPhrases phrases_;
};
