#include "FriendForm.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QValidator>
#include <algorithm>
#include <utility>

#include "AddressList.h"
#include "AddressRecord.h"
#include "ListLook.h"
#include "WindowLinks.h"
#include "forms/AccessibleNames.h"
#include "forms/HoverHelp.h"
#include "forms/Placement.h"
#include "services.h"
#include "text/Cp932.h"
#include "text/Strings.h"

using namespace Qt::StringLiterals;

namespace {

// Client area as designed, in twips.
constexpr int kClientWidthTwips = 8400;
constexpr int kClientHeightTwips = 5880;

// The help box over the boxes below the list, clear of the buttons that show help, or
// far above the window when the main window's 説明表示 is off, so that its texts are
// never seen.
constexpr forms::HoverHelpPlace kHelp{120, 3240, -4000, 5160, 1215};

// What the user may type into the name and address boxes, in characters.
constexpr qsizetype kNameTypingLimit = 30;
constexpr qsizetype kAddressTypingLimit = 60;

const QString kCommand1Help = u"コピーして来たメールアドレスを貼り付けます。"_s;
const QString kCommand3Help =
    u"登録を行います。これにより新規作成でのメールアドレスの一発入力が可能になります。"_s;
const QString kCommand38Help =
    u"名詞の挿入を行います。例えばあなたのメールアドレスが sakura@example.jp の場合、"
    u"名詞を桜井花子と設定すると、自動的に桜井花子<sakura@example.jp>と登録され、"
    u"受信した相手側には名詞挿入のメールアドレスが表示されます。\n\n"
    u"必要なければ挿入する必要はありません。"_s;
const QString kCommand4Help = u"不要になったメールアドレスを削除します。"_s;

forms::FormSlot<FriendForm>& slot() {
    static forms::FormSlot<FriendForm> s;
    return s;
}

// A box's typing limit that only the user's edits meet: a text set from code (a
// sender's address that the list window hands over) stays whole, and the user can
// still shorten it. What goes past the limit is cut from the piece just typed or
// pasted. Line breaks the user brings in become blanks, as in every single-line box.
class TypingLimit final : public QValidator {
  public:
    TypingLimit(QLineEdit* box, qsizetype limit) : QValidator(box), box_(box), limit_(limit) {
        connect(box, &QLineEdit::textChanged, this,
                [this](const QString& t) { before_ = t.size(); });
    }

    State validate(QString& input, int& pos) const override {
        if (!box_->isModified()) return Acceptable;
        if (text::breaksLine(input)) input = text::toOneLine(input, &pos);
        const qsizetype excess = input.size() - std::max(limit_, before_);
        if (excess > 0) {
            qsizetype begin = std::max<qsizetype>(0, pos - excess);
            if (begin > 0 && input[begin].isLowSurrogate()) --begin;
            input.remove(begin, std::min(input.size() - begin, std::max<qsizetype>(excess, 1)));
            pos = int(begin);
        }
        return Acceptable;
    }

  private:
    QLineEdit* box_;
    qsizetype limit_;
    qsizetype before_ = 0;
};

void report(const platform::Status& s) {
    platform::services().msgBox(s.message(), QString(), platform::MsgIcon::Exclamation);
}

}  // namespace

namespace forms {
FriendForm* friendForm() { return slot().get(); }
bool friendFormExists() { return slot().exists(); }
}  // namespace forms

FriendForm::FriendForm() {
    setObjectName(u"FriendForm"_s);
    setWindowTitle(u"アドレス帳"_s);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    forms::fixClientSizeTwips(this, kClientWidthTwips, kClientHeightTwips);
    // Moves over the background hide the help.
    setMouseTracking(true);

    addressList_ = new AddressList(this);
    MailListView = new QTreeView(this);
    MailListView->setObjectName(u"MailListView"_s);
    MailListView->setModel(addressList_);
    MailListView->setRootIsDecorated(false);
    MailListView->setItemsExpandable(false);
    MailListView->setUniformRowHeights(true);
    MailListView->setAllColumnsShowFocus(true);
    MailListView->setSelectionMode(QAbstractItemView::SingleSelection);
    MailListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    MailListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MailListView->header()->setStretchLastSection(false);
    MailListView->header()->setSectionsMovable(false);
    forms::placeTwips(MailListView, 120, 120, 8160, 3000);
    // The list has no caption; the window's title is the book's, not the list's.
    MailListView->setAccessibleName(u"アドレス一覧"_s);

    auto label = [this](const QString& caption, int left, int top, int width) {
        return forms::placedLabel(this, caption, left, top, width, 300);
    };
    auto box = [this](int left, int top, int width) {
        auto* b = new QLineEdit(this);
        forms::placeTwips(b, left, top, width, 330);
        return b;
    };
    auto button = [this](const QString& caption, int left, int top, int width, int height) {
        return forms::placedButton(this, caption, left, top, width, height);
    };

    Label1 = label(u"名前（名称）"_s, 120, 3255, 1500);
    Text2 = box(1680, 3240, 5400);
    forms::nameAfter(Text2, Label1);
    Command5 = button(u"貼付"_s, 7200, 3240, 1080, 330);
    Label2 = label(u"メールアドレス"_s, 120, 3735, 1500);
    Text4 = box(1680, 3720, 5400);
    forms::nameAfter(Text4, Label2);
    Command1 = button(u"貼付"_s, 7200, 3720, 1080, 330);
    // Two keys share one caption; a screen reader tells them apart by the box each fills.
    for (auto [key, caption] : {std::pair{Command5, Label1}, std::pair{Command1, Label2}})
        key->setAccessibleDescription(
            u"%1の欄にクリップボードの文字を貼り付けます"_s.arg(forms::captionName(caption)));
    Label3 = label(u"名刺"_s, 120, 4215, 1500);
    Text50 = box(1680, 4200, 3600);
    forms::nameAfter(Text50, Label3);
    Command38 = button(u"名刺挿入"_s, 5400, 4200, 1680, 330);

    Command3 = button(u"登録"_s, 1680, 4740, 1200, 420);
    Command4 = button(u"削除"_s, 3000, 4740, 1200, 420);
    Command2 = button(u"Command2"_s, 4320, 4740, 1440, 420);
    Label4 = label(u"登録件数"_s, 5880, 4800, 1200);
    Text3 = box(7080, 4785, 1200);
    forms::nameAfter(Text3, Label4);
    Text3->setReadOnly(true);
    Text3->setAlignment(Qt::AlignRight);

    Label7 = label(QString(), 120, 5400, 8160);

    Text2->setValidator(new TypingLimit(Text2, kNameTypingLimit));
    Text4->setValidator(new TypingLimit(Text4, kAddressTypingLimit));

    Text5 = forms::newHoverHelpBox(this, u"Text5"_s, kHelp);
    Text5->setAccessibleName(u"説明"_s);
    Text5->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    forms::setColour(Text5, QPalette::Base, QColor(192, 255, 192));
    Text5->hide();

    for (QWidget* w : {Command1, Command3, Command38, Command4}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    connect(MailListView, &QTreeView::pressed, this, [this] { ShowPickedAddress(); });
    connect(Command3, &QPushButton::clicked, this, &FriendForm::RegisterAddress);
    connect(Command4, &QPushButton::clicked, this, &FriendForm::DeleteAddress);
    connect(Command38, &QPushButton::clicked, this, &FriendForm::InsertCardName);
    connect(Command2, &QPushButton::clicked, this, &FriendForm::LoadAddressList);
    connect(Command1, &QPushButton::clicked, this,
            [this] { Text4->setText(QGuiApplication::clipboard()->text()); });
    connect(Command5, &QPushButton::clicked, this,
            [this] { Text2->setText(QGuiApplication::clipboard()->text()); });
}

void FriendForm::load() {
    forms::centreOnScreen(this);
    forms::placeHoverHelp(Text5, kHelp, forms::hoverHelpOn());
    const int listWidth = MailListView->width();
    MailListView->header()->resizeSection(AddressList::AddressColumn, listWidth / 2);
    MailListView->header()->resizeSection(AddressList::NameColumn, int(listWidth / 2.38));
    look::applyListLook(MailListView);
    Label7->clear();
    LoadAddressList();
}

void FriendForm::LoadAddressList() {
    const records::RecordFile book = stores::addressBook();
    // Counting creates the book empty when it does not exist yet.
    const platform::Result<int> n = book.count();
    const int rows = n ? std::min(n.value(), records::kMaxRecords) : 0;
    addressList_->setBook(book.path(), rows);
    Text3->setText(QString::number(rows));
    if (!n) report(n.status());
}

int FriendForm::selectedRecord() const {
    const QModelIndexList rows = MailListView->selectionModel()->selectedRows();
    return rows.isEmpty() ? 0 : rows.front().row() + 1;
}

void FriendForm::RegisterAddress() {
    // The boxes keep their text when nothing was stored, so nothing typed is lost.
    const platform::Result<int> n = stores::WriteAddressRecord(Text2->text(), Text4->text());
    if (!n) {
        report(n.status());
        return;
    }
    Label7->setText(u"　登録が完了しました。"_s);
    LoadAddressList();
}

void FriendForm::showEntry(int record) {
    const platform::Result<std::optional<stores::AddressEntry>> entry =
        stores::readAddressEntry(record);
    if (!entry) {
        report(entry.status());
        return;
    }
    if (!entry.value()) return;
    Text2->setText(text::trimBlanks(entry.value()->name));
    Text4->setText(text::trimBlanks(entry.value()->address));
    Label7->setText(u"　選択しました。"_s);
}

void FriendForm::ShowPickedAddress() {
    const int n = selectedRecord();
    if (n != 0) showEntry(n);
}

void FriendForm::DeleteAddress() {
    const int n = selectedRecord();
    if (Text4->text().isEmpty() || n == 0) {
        platform::services().msgBox(u"データが選択されていません"_s);
        return;
    }
    showEntry(n);
    Label7->setText(u" "_s);
    if (platform::services().ask(u"選択された（行、青色）データを削除します。よろしいですか"_s,
                                 u"確認"_s)) {
        // The book is replaced by a copy without the record and never written in
        // place: a delete that fails or is cut short leaves every record as it was.
        if (const platform::Status removed = stores::removeAddressRecord(n); removed)
            Label7->setText(u"削除が完了しました"_s);
        else
            report(removed);
    }
    LoadAddressList();
    Text2->clear();
    Text4->clear();
    Text50->clear();
}

void FriendForm::InsertCardName() {
    if (Text4->text().isEmpty()) {
        platform::services().msgBox(u"メールアドレスが入力されていません"_s);
        return;
    }
    if (Text50->text().isEmpty()) {
        platform::services().msgBox(u"名詞が入力されていません"_s);
        return;
    }
    const QString withCard = Text50->text() + u'<' + text::trimBlanks(Text4->text()) + u'>';
    // Registering would cut the address field at 90 bytes and lose the closing '>' or
    // part of the address itself: refuse here, while the user can still shorten the card.
    const qsizetype stored = text::encodeCp932(text::trimBlanks(withCard)).size();
    if (stored > stores::kAddressAddressField.width) {
        platform::services().msgBox(
            u"名刺を付けるとメールアドレスが%1バイトになり、登録できる%2バイトを超えます。\n"
            u"名刺を短くしてから挿入して下さい。"_s.arg(stored)
                .arg(stores::kAddressAddressField.width),
            QString(), platform::MsgIcon::Exclamation);
        return;
    }
    Text4->setText(withCard);
}

void FriendForm::showHelp(const QString& help) { forms::showHoverHelp(Text5, help); }

void FriendForm::hoverOver(QWidget* w) {
    if (!w) return;
    if (w == Command1)
        showHelp(kCommand1Help);
    else if (w == Command3)
        showHelp(kCommand3Help);
    else if (w == Command38)
        showHelp(kCommand38Help);
    else if (w == Command4)
        showHelp(kCommand4Help);
    else if (w == this)
        Text5->hide();
}

bool FriendForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        hoverOver(qobject_cast<QWidget*>(watched));
    return forms::Form::eventFilter(watched, event);
}

void FriendForm::mouseMoveEvent(QMouseEvent* event) {
    // A move that a control passed on arrives here too: the control under the pointer
    // decides, not the window.
    QWidget* under = childAt(event->position().toPoint());
    hoverOver(under ? under : this);
    forms::Form::mouseMoveEvent(event);
}

void FriendForm::offerAddress(const QString& address) { Text4->setText(address); }
