#pragma once
// The emoticon palette: twelve user-editable collections of emoticons and picture
// characters, one per tab, each kept in a file of its own (EmoticonFiles). The user
// selects part of a collection and inserts it into the compose or reply body (the
// palette asks; whoever opened it connects the bodies), adds
// clipboard text to a collection, or copies the selection into the favourites tab.
// Every collection is read when the palette opens and written back when it closes.

#include <array>
#include <memory>

#include "EmoticonFiles.h"
#include "forms/Form.h"

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class KaoForm : public forms::Form {
    Q_OBJECT
  public:
    static constexpr int kTabs = editing::EmoticonFiles::kTabs;
    static constexpr int kFavourites = 11;

    KaoForm();

    void load() override;
    void unload() override;

    // The four kinds of button of a tab.
    void insertIntoCompose(int tab);
    void insertIntoReply(int tab);
    void addToFavourites(int tab);
    void addFromClipboard(int tab);

    // The tab in front.
    int currentTab() const;
    void setCurrentTab(int tab);

    // Tab n's box: Kao1 for tab 0, Text1 to Text11 after it.
    QPlainTextEdit* box(int tab) const { return boxes_[size_t(tab)]; }

    struct TabButtons {
        QPushButton* insertCompose;  // 新規作成本文に挿入
        QPushButton* insertReply;    // 返事を書く本文に挿入
        QPushButton* addClipboard;   // 追加（貼付）
        QPushButton* addFavourite;   // お気に入りに追加; none on the favourites tab
    };
    const TabButtons& buttons(int tab) const { return buttons_[size_t(tab)]; }

    QStackedWidget* SSTab1;
    QLabel* Label4;

    const editing::EmoticonFiles& files() const { return *files_; }

  signals:
    // The chosen text, for the compose or the reply body; the palette closes after.
    void insertIntoComposeAsked(const QString& text);
    void insertIntoReplyAsked(const QString& text);

  private:
    QString copyStep(int tab);
    static void replaceSelection(QPlainTextEdit* box, const QString& text);

    std::unique_ptr<editing::EmoticonFiles> files_;
    std::array<QPlainTextEdit*, kTabs> boxes_{};
    std::array<TabButtons, kTabs> buttons_{};
    std::array<QString, kTabs> shown_;
    QButtonGroup* tabGroup_;
};

namespace forms {
KaoForm* kaoForm();
bool kaoFormExists();
}  // namespace forms
