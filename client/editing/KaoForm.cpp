#include "KaoForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextCursor>

#include "EditorCommands.h"
#include "EditorServices.h"
#include "forms/Placement.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kClientWidthTwips = 8700;
constexpr int kClientHeightTwips = 7095;

// Three tabs to a row, four rows, above the page of the tab in front.
constexpr int kTabsPerRow = 3;
constexpr int kTabRowHeight = 285;
constexpr int kTabWidth = 2820;
constexpr int kPageTop = 120 + 4 * kTabRowHeight;
constexpr int kPageHeight = 5475;
constexpr int kButtonHeight = 375;

// The tab in front when the palette opens.
constexpr int kFirstTab = 8;

const std::array<QString, KaoForm::kTabs> kCaptions = {
    u"顔文字"_s,
    u"飾りライン・抽象画"_s,
    u"顔"_s,
    u"春夏秋冬、年中行事"_s,
    u"干支、星座、その他"_s,
    u"乗り物、機械、昆虫、花"_s,
    u"飲物、食べ物"_s,
    u"衣料、雑貨、ゲーム、スポーツ"_s,
    u"SF、場所、音楽"_s,
    u"その他"_s,
    u"動物、その他"_s,
    u"○お気に入り"_s,
};

forms::FormSlot<KaoForm>& slot() {
    static forms::FormSlot<KaoForm> s;
    return s;
}

// A plain-text selection as the clipboard and the bodies take it: Qt marks line
// breaks inside a selection with the paragraph separator.
QString selectedText(const QPlainTextEdit* box) {
    QString s = box->textCursor().selectedText();
    s.replace(QChar::ParagraphSeparator, u'\n');
    return s;
}

}  // namespace

KaoForm::KaoForm() : files_(std::make_unique<editing::EmoticonFiles>()) {
    setWindowTitle(u"絵・顔文字"_s);
    forms::fixClientSizeTwips(this, kClientWidthTwips, kClientHeightTwips);

    tabGroup_ = new QButtonGroup(this);
    SSTab1 = new QStackedWidget(this);
    SSTab1->setObjectName(u"SSTab1"_s);
    forms::placeTwips(SSTab1, 120, kPageTop, kTabsPerRow * kTabWidth, kPageHeight);

    for (int tab = 0; tab < kTabs; ++tab) {
        const auto i = size_t(tab);
        auto* head = new QPushButton(kCaptions[i], this);
        head->setCheckable(true);
        head->setFocusPolicy(Qt::NoFocus);
        forms::placeTwips(head, 120 + (tab % kTabsPerRow) * kTabWidth,
                          120 + (tab / kTabsPerRow) * kTabRowHeight, kTabWidth, kTabRowHeight);
        tabGroup_->addButton(head, tab);

        auto* page = new QWidget(SSTab1);
        SSTab1->addWidget(page);
        auto* hint = new QLabel(
            u"本文に挿入したい部分をマウスで選択（青色反転）し、「新規作成本文に挿入」をクリック！"_s,
            page);
        hint->setObjectName(u"Label3"_s);
        hint->setTextFormat(Qt::PlainText);
        forms::placeTwips(hint, 120, 60, 8175, 300);

        TabButtons& b = buttons_[i];
        b.insertCompose = new QPushButton(u"新規作成本文に挿入"_s, page);
        b.insertReply = new QPushButton(u"返事を書く本文に挿入"_s, page);
        b.addClipboard = new QPushButton(u"追加（貼付）"_s, page);
        b.addFavourite =
            tab == kFavourites ? nullptr : new QPushButton(u"お気に入りに追加"_s, page);
        forms::placeTwips(b.insertCompose, 120, 390, 2535, kButtonHeight);
        forms::placeTwips(b.insertReply, 2700, 390, 2535, kButtonHeight);
        forms::placeTwips(b.addClipboard, 120, 795, 2535, kButtonHeight);
        if (b.addFavourite) forms::placeTwips(b.addFavourite, 2700, 795, 2535, kButtonHeight);

        auto* box = new QPlainTextEdit(page);
        box->setObjectName(tab == 0 ? u"Kao1"_s : u"Text%1"_s.arg(tab));
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        forms::placeTwips(box, 120, 1200, tab == 0 ? 8175 : 8055, 4215);
        // The page's box is named as its tab.
        box->setAccessibleName(kCaptions[i]);
        boxes_[i] = box;

        connect(b.insertCompose, &QPushButton::clicked, this,
                [this, tab] { insertIntoCompose(tab); });
        connect(b.insertReply, &QPushButton::clicked, this, [this, tab] { insertIntoReply(tab); });
        connect(b.addClipboard, &QPushButton::clicked, this,
                [this, tab] { addFromClipboard(tab); });
        if (b.addFavourite)
            connect(b.addFavourite, &QPushButton::clicked, this,
                    [this, tab] { addToFavourites(tab); });
    }
    connect(tabGroup_, &QButtonGroup::idToggled, this, [this](int tab, bool on) {
        if (on) SSTab1->setCurrentIndex(tab);
    });

    Label4 = new QLabel(
        u"追加・削除、編集自由自在。自動で保存されます。県名や電話番号、氏名をあなた用に変更して下さい。"_s,
        this);
    Label4->setTextFormat(Qt::PlainText);
    forms::placeTwips(Label4, 120, kPageTop + kPageHeight + 15, 8460, 300);
}

void KaoForm::load() {
    files_->load();
    for (int tab = 0; tab < kTabs; ++tab) {
        const auto i = size_t(tab);
        boxes_[i]->setPlainText(files_->text(tab));
        // What the box gives back for the text it was given: an untouched box is then
        // recognised even where the box normalises a character.
        shown_[i] = boxes_[i]->toPlainText();
        // A file that could not be read must not look like an empty collection that
        // the user could fill; what is typed there would never be saved.
        boxes_[i]->setReadOnly(!files_->readable(tab));
    }
    setCurrentTab(kFirstTab);
}

void KaoForm::unload() {
    std::array<QString, kTabs> texts;
    for (int tab = 0; tab < kTabs; ++tab) {
        const auto i = size_t(tab);
        const QString now = boxes_[i]->toPlainText();
        texts[i] = now == shown_[i] ? files_->text(tab) : now;
    }
    // Only the tabs that are written can lose characters: those whose text changed.
    QString written;
    for (int tab = 0; tab < kTabs; ++tab)
        if (files_->readable(tab) && texts[size_t(tab)] != files_->text(tab))
            written += texts[size_t(tab)];
    // No keeps every file as it was.
    if (!editing::agreeToCp932Loss(written)) return;
    // A file that failed keeps its old text whole; the palette reports no failure.
    (void)files_->save(texts);
}

int KaoForm::currentTab() const { return SSTab1->currentIndex(); }

void KaoForm::setCurrentTab(int tab) {
    tabGroup_->button(tab)->setChecked(true);
    SSTab1->setCurrentIndex(tab);
}

QString KaoForm::copyStep(int tab) {
    QPlainTextEdit* b = box(tab);
    b->hide();
    QTextCursor cursor = b->textCursor();
    const int end = cursor.hasSelection() ? cursor.selectionEnd() : 0;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(selectedText(b));
    cursor.setPosition(end);
    b->setTextCursor(cursor);
    b->show();
    b->setFocus();
    return text::trimBlanks(clipboard->text());
}

void KaoForm::replaceSelection(QPlainTextEdit* box, const QString& text) {
    // An unreadable file's box is not saved: what went in would be lost silently.
    if (box->isReadOnly()) return;
    QTextCursor cursor = box->textCursor();
    cursor.insertText(text);
    box->setTextCursor(cursor);
}

void KaoForm::insertIntoCompose(int tab) {
    const QString text = copyStep(tab);
    emit insertIntoComposeAsked(text);
    unloadForm();
}

void KaoForm::insertIntoReply(int tab) {
    const QString text = copyStep(tab);
    emit insertIntoReplyAsked(text);
    unloadForm();
}

void KaoForm::addToFavourites(int tab) {
    const QString text = copyStep(tab);
    replaceSelection(box(kFavourites), text);
}

void KaoForm::addFromClipboard(int tab) {
    replaceSelection(box(tab), text::trimBlanks(QApplication::clipboard()->text()));
}

namespace forms {
KaoForm* kaoForm() { return slot().get(); }
bool kaoFormExists() { return slot().exists(); }
}  // namespace forms

namespace editing {

void showEmoticonPalette() {
    KaoForm* palette = forms::kaoForm();
    forms::showInFront(palette);
}

}  // namespace editing
