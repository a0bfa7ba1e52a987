#pragma once
// The memory options window: when the client cleans memory by itself (ini.ini), and
// what it hands over to the memory cleaner Sivrak (Sivraker.ini). The two switches that
// the receive and the memory watch follow are views of the client state.

#include "forms/Form.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QScrollBar;

class MemoryForm : public forms::Form {
    Q_OBJECT
  public:
    MemoryForm();

    void load() override;
    void unload() override;

    void HScroll1_Change();
    // Whether the client starts the memory cleaner at its start (NUMBER32), as stored.
    static bool cleansAtStart();
    // The stored switches into the client state: the window's load, and again when it
    // closes.
    static void readSwitches();

    QGroupBox* Frame1;  // メモリの掃除
    QCheckBox* Check1;  // clean at start (NUMBER32)
    QGroupBox* Frame2;
    QCheckBox* Check2;  // clean before each new-mail check (NUMBER33)
    QLabel* Label1;     // （推奨）, in blue
    QCheckBox* Check3;  // clean when free memory is low (NUMBER34)
    QFrame* Line1;
    QLabel* Label2;        // the warning above the cleaner's own options
    QCheckBox* Check4;     // the cleaner shows its progress (DlgVisble)
    QLabel* Label3;        // メモリ最適化割合
    QLineEdit* Text1;      // HScroll1's value
    QScrollBar* HScroll1;  // how much the cleaner frees, 0..100 (ClearMemory)
};

namespace forms {
MemoryForm* memoryForm();
bool memoryFormExists();
}  // namespace forms
