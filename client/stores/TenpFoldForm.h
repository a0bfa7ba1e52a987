#pragma once
// The attachment folder's browser: the files that receiving unpacked, their number, a
// preview of the clicked file (a picture in the picture box, anything else in a
// locked-down browser) and the deletion of the selected file. The window stays on that
// one folder.

#include <array>

#include "AttachmentFolder.h"
#include "forms/Form.h"

class BrowserView;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TenpFoldForm : public forms::Form {
    Q_OBJECT
  public:
    TenpFoldForm();

    void load() override;
    void unload() override;

    QListWidget* File1 = nullptr;     // the folder's files
    QPushButton* Command1 = nullptr;  // "削除"
    QWidget* Picture5 = nullptr;      // holds Label1[3]
    QLineEdit* Text1 = nullptr;       // number of files
    QWidget* Picture1 = nullptr;      // holds Label1[0]
    std::array<QLabel*, 4> Label1{};  // 0 "画像表示用（JPEG,GIF等）", 3 "ファイル数"
    QLabel* Image1 = nullptr;         // picture preview, scaled to the box
    BrowserView* WebBrowser1 = nullptr;
    // Hidden state.
    QLineEdit* Text2 = nullptr;  // the file last shown in the browser
    QLineEdit* Text3 = nullptr;  // the selected file, the one that 削除 deletes
    QLineEdit* Text4 = nullptr;  // "1" while a file is selected, "0" otherwise

    const stores::AttachmentFolder& folder() const { return folder_; }

    // A click on the row of File1: selects the file and, after the virus warning is
    // answered Yes, previews it.
    void File1_Click(int row);
    // Deletes the selected file after asking.
    void Command1_Click();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Lists the folder as it is now and counts it.
    void fillList();
    bool showPicture(const QString& path);

    stores::AttachmentFolder folder_;
    bool keying_ = false;  // the list is handling a key
};

namespace forms {
TenpFoldForm* tenpFoldForm();
bool tenpFoldFormExists();
}  // namespace forms
