#pragma once
// The VIP page's choice: which of the five pages of folder Stay the main window shows
// when VIP mail arrived, and in Check1 whether VIP arrivals show it at all (Vip.ini in
// the data folder's DATA\VIP).

#include "PageChoiceForm.h"

class QCheckBox;

class VipFlashForm : public PageChoiceForm {
    Q_OBJECT
  public:
    VipFlashForm();

    void load() override;

    // Whether VIP arrivals show the VIP page (Check1).
    bool showsVipPage() const;

    QCheckBox* Check1;  // VIP arrivals show the VIP page; its caption is Label2
    // The note beside Check1, in blue. It hides the base's number label of the same
    // name, which stays reachable as PageChoiceForm::Label2.
    QLabel* Label2;

  protected:
    platform::Status saveChoice() override;
};

namespace forms {
VipFlashForm* vipFlashForm();
bool vipFlashFormExists();
}  // namespace forms
