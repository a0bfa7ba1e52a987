#pragma once
// The small windows that choose one of five pages (the standby page, the new-mail
// page, the VIP page): five option buttons in a row, and the hidden Text1 that holds the
// chosen page number as text. Other windows read it through chosenPage(); only the exact
// texts "1".."5" choose a page, anything else (the marker "GetPPSErr", " 1", "") chooses
// none.

#include "Settings.h"
#include "forms/Form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class PageChoiceForm : public forms::Form {
    Q_OBJECT
  public:
    // Each window gives its caption, its client area in twips and the key of its choice.
    PageChoiceForm(const QString& caption, int clientWidthTwips, int clientHeightTwips,
                   const settings::Key& choiceKey);

    void load() override;
    void unload() override;

    void Option1_Click() { choose(1); }
    void Option2_Click() { choose(2); }
    void Option3_Click() { choose(3); }
    void Option4_Click() { choose(4); }
    void Option5_Click() { choose(5); }

    // Option1..Option5 by page number (1..5).
    QRadioButton* option(int page) const;
    // The chosen page as Text1 holds it.
    QString chosenPage() const;

    QGroupBox* Frame1;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QRadioButton* Option4;
    QRadioButton* Option5;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* Text1;  // the chosen page, "1".."5", or what was stored

  protected:
    // Writes what the window keeps; unload() reports a failure. A window with more to
    // keep writes it after the choice and gives back the first failure.
    virtual platform::Status saveChoice();

  private:
    void choose(int page);

    const settings::Key choiceKey_;
};
