#pragma once
// The help window: the program's own help pages (help/ in the program folder) in the
// embedded browser, with a row of topic buttons above it. It remembers its size in
// ini.ini (NUMBER11, NUMBER12).

#include <QUrl>

#include "forms/Form.h"

class BrowserView;
class QPushButton;

class HelpForm : public forms::Form {
    Q_OBJECT
  public:
    HelpForm();

    void load() override;
    void unload() override;

    // The help page of a name in help/ ("index.htm", "index2.htm" …).
    static QUrl pageAddress(const QString& page);

    QPushButton* Command1;  // 始めに
    QPushButton* Command2;  // 解凍
    QPushButton* Command3;  // 初期設定
    QPushButton* Command4;  // メールを使用
    QPushButton* Command7;  // フォルダ操作
    QPushButton* Command5;  // 画像/Flashの変更
    QPushButton* Command6;  // 送信あれこれ
    BrowserView* WebBrowser1;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void showTopic(const QString& page);
    void Form_Resize();
};

namespace forms {
HelpForm* helpForm();
bool helpFormExists();
// Shows the help window in front, modeless, as every window's help button and entry do.
void showHelpWindow();
}  // namespace forms
