#pragma once
// The nuisance keyword window: the user registers and deletes the keywords that make
// the receive session drop a mail unseen (Sorting.h). Its only state is the list on
// screen; the keyword file is written by the register and delete buttons alone.

#include "forms/Form.h"

class QLabel;
class QListWidget;
class QMouseEvent;
class QPlainTextEdit;
class QPushButton;

class GekitaiForm : public forms::Form {
    Q_OBJECT
  public:
    GekitaiForm();

    void load() override;

    void Command1_Click();  // register the keyword in Text1
    void Command2_Click();  // delete the keyword of the selected row

    QLabel* Label2;         // 撃退用キーワードの登録
    QPlainTextEdit* Text1;  // the keyword to register, at most 200 characters
    QPushButton* Command1;  // 登録
    QPushButton* Command2;  // 削除, in red
    QListWidget* List1;     // one row per record, row k showing record k + 1
    QPlainTextEdit* Text2;  // hover help

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    void Text1_Change();
    void fillList();
    void hoverOver(QWidget* w);
    void showHelp(const QString& text);

    int lastEditEnd_ = 0;  // where Text1's last change ended
};

namespace forms {
GekitaiForm* gekitaiForm();
bool gekitaiFormExists();
}  // namespace forms
