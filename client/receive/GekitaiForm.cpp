#include "GekitaiForm.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <optional>

#include "Sorting.h"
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
constexpr int kClientWidthTwips = 7290;
constexpr int kClientHeightTwips = 5160;

// The help box over the lower part of the list, or far above the window when the main
// window's 説明表示 is off, so that its texts are never seen.
constexpr forms::HoverHelpPlace kHelp{840, 3480, -6000, 5655, 1215};

// What Text1 holds: a full 200-byte keyword field of half-width characters.
constexpr qsizetype kMaxKeywordChars = 200;

const QString kText1Help =
    u"登録は１件につき全角で１００文字（半角では２００文字）、件数は無制限に登録できます。"
    u"登録した文字を送信してきたメールアドレス、件名から検索し、あなたの目に触れることなく"
    u"削除します。"_s;
const QString kCommand1Help =
    u"登録は１件につき全角で１００文字（半角では２００文字）、件数は無制限に登録できます。"
    u"登録した文字を送信してきたメールアドレス、件名内から検索し、あなたの目に触れることなく"
    u"削除します。"_s;
const QString kCommand2Help =
    u"不要になったキーワードを削除します。リストでデータを選択し、このボタンをクリックして"
    u"下さい。"_s;

forms::FormSlot<GekitaiForm>& slot() {
    static forms::FormSlot<GekitaiForm> s;
    return s;
}

}  // namespace

namespace forms {
GekitaiForm* gekitaiForm() { return slot().get(); }
bool gekitaiFormExists() { return slot().exists(); }
}  // namespace forms

GekitaiForm::GekitaiForm() {
    setObjectName(u"GekitaiForm"_s);
    setWindowTitle(u"Spam/迷惑メール撃退"_s);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    forms::fixClientSizeTwips(this, kClientWidthTwips, kClientHeightTwips);
    // Moves over the background hide the help.
    setMouseTracking(true);

    Label2 = new QLabel(u"撃退用キーワードの登録"_s, this);
    forms::placeTwips(Label2, 120, 60, 5535, 255);

    Text1 = new QPlainTextEdit(this);
    Text1->setTabChangesFocus(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->document()->setDocumentMargin(0);
    forms::placeTwips(Text1, 120, 360, 5535, 270);
    forms::nameAfter(Text1, Label2);

    Command1 = new QPushButton(u"登録"_s, this);
    forms::placeTwips(Command1, 5760, 360, 615, 255);
    Command2 = new QPushButton(u"削除"_s, this);
    QPalette red = Command2->palette();
    red.setColor(QPalette::Button, QColor(255, 0, 0));
    Command2->setPalette(red);
    forms::placeTwips(Command2, 6480, 360, 615, 255);

    List1 = new QListWidget(this);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette list = List1->palette();
    list.setColor(QPalette::Base, Qt::white);
    list.setColor(QPalette::Text, Qt::black);
    List1->setPalette(list);
    forms::placeTwips(List1, 120, 720, 7095, 4350);
    List1->setAccessibleName(u"撃退用キーワード"_s);

    Text2 = forms::newHoverHelpBox(this, u"Text2"_s, kHelp);
    Text2->setAccessibleName(u"説明"_s);
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text2->hide();

    for (QWidget* w :
         {static_cast<QWidget*>(Text1), Text1->viewport(), static_cast<QWidget*>(Command1),
          static_cast<QWidget*>(Command2), static_cast<QWidget*>(List1), List1->viewport()}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    connect(Text1->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { lastEditEnd_ = position + added; });
    connect(Text1, &QPlainTextEdit::textChanged, this, &GekitaiForm::Text1_Change);
    connect(Command1, &QPushButton::clicked, this, &GekitaiForm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &GekitaiForm::Command2_Click);
}

void GekitaiForm::load() {
    forms::centreOnScreen(this);
    fillList();
    forms::placeHoverHelp(Text2, kHelp, forms::hoverHelpOn());
}

void GekitaiForm::fillList() {
    List1->clear();
    const platform::Result<QByteArray> records = sorting::readKeywordRecords();
    if (!records) {
        platform::services().msgBox(records.status().message(), QString(),
                                    platform::MsgIcon::Exclamation);
        return;
    }
    const QByteArray& block = records.value();
    for (qsizetype at = 0; at + sorting::kSpamKeywordRecordLength <= block.size();
         at += sorting::kSpamKeywordRecordLength) {
        // The keyword as the user typed it: without the padding, and up to a NUL, which
        // is where the receive session's comparison ends too.
        const QString field = sorting::keywordField(
            QByteArrayView(block).sliced(at, sorting::kSpamKeywordRecordLength));
        List1->addItem(text::fromCrLf(text::trimTrailingBlanks(TrimAtNul(field))));
    }
}

void GekitaiForm::Text1_Change() {
    // Like a box with a length limit: what goes past 200 characters is cut from the piece
    // just typed or pasted, and the text around it stays.
    const QString t = Text1->toPlainText();
    const qsizetype excess = t.size() - kMaxKeywordChars;
    if (excess <= 0) return;
    qsizetype end = std::clamp<qsizetype>(lastEditEnd_, excess, t.size());
    qsizetype begin = end - excess;
    if (begin > 0 && t[begin].isLowSurrogate()) --begin;
    if (end < t.size() && t[end].isLowSurrogate()) ++end;
    QTextCursor cut(Text1->document());
    cut.setPosition(int(begin));
    cut.setPosition(int(end), QTextCursor::KeepAnchor);
    cut.removeSelectedText();
}

void GekitaiForm::Command1_Click() {
    const QString keyword = Text1->toPlainText();
    if (keyword.isEmpty()) {
        platform::services().msgBox(u"キーワードが入力されていません。"_s);
        return;
    }
    // A character without a CP932 form would be stored as '?', a keyword that matches
    // mail the user never meant: such a keyword is not stored at all.
    const std::optional<QByteArray> bytes = text::encodeCp932Exact(text::toCrLf(keyword));
    if (!bytes) {
        platform::services().msgBox(
            u"キーワードに登録できない文字が含まれています：%1\n"
            u"この文字を除いてから登録して下さい。"_s.arg(
                text::charactersWithoutCp932(keyword).join(QString())),
            QString(), platform::MsgIcon::Exclamation);
        return;
    }
    const QByteArray record = sorting::makeSpamKeywordRecord(*bytes);
    const platform::Result<int> written = sorting::keywordFile().append(record.constData());
    fillList();
    if (!written) {
        // The text stays in the box, so that nothing the user typed is lost.
        platform::services().msgBox(written.status().message(), QString(),
                                    platform::MsgIcon::Exclamation);
        return;
    }
    Text1->clear();
}

void GekitaiForm::Command2_Click() {
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    if (selected.isEmpty()) {
        platform::services().msgBox(u"データが選択されていません。"_s);
        return;
    }
    const int n = List1->row(selected.front()) + 1;
    const bool yes = platform::services().ask(
        u"選択された（行、青色）データを削除します。よろしいですか"_s, u"確認"_s);
    if (!yes) {
        fillList();
        return;
    }
    // The file is replaced by a copy without the keyword and never written in place: a
    // delete that fails or is cut short leaves every keyword as it was.
    const platform::Status removed =
        sorting::keywordFile().compact(sorting::keywordTempPath(), {n});
    fillList();
    if (!removed)
        platform::services().msgBox(removed.message(), QString(), platform::MsgIcon::Exclamation);
}

void GekitaiForm::showHelp(const QString& help) { forms::showHoverHelp(Text2, help); }

void GekitaiForm::hoverOver(QWidget* w) {
    if (!w) return;
    if (forms::within(w, Text1)) {
        showHelp(kText1Help);
    } else if (w == Command1) {
        showHelp(kCommand1Help);
    } else if (w == Command2) {
        showHelp(kCommand2Help);
    } else if (w == this || forms::within(w, List1)) {
        Text2->hide();
    }
}

bool GekitaiForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        hoverOver(qobject_cast<QWidget*>(watched));
    return forms::Form::eventFilter(watched, event);
}

void GekitaiForm::mouseMoveEvent(QMouseEvent* event) {
    // A move that a control passed on arrives here too: the control under the pointer
    // decides, not the window.
    QWidget* under = childAt(event->position().toPoint());
    hoverOver(under ? under : this);
    forms::Form::mouseMoveEvent(event);
}
