#include "TenpFoldForm.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <climits>

#include "BrowserView.h"
#include "Settings.h"
#include "forms/AccessibleNames.h"
#include "forms/Placement.h"
#include "forms/Twips.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace {

namespace keys = settings::keys;

constexpr int kClientWidthTwips = 10605;
constexpr int kClientHeightTwips = 7530;
// The outer size that goes with the client area: a sizable frame with a title bar.
constexpr int kDesignOuterWidthTwips = 10725;
constexpr int kDesignOuterHeightTwips = 7950;
// A stored size below this is no size the window was ever given: the key's other
// owner wrote its switch there ("0" or "1").
constexpr int kLeastOuterTwips = 1500;
// Below this outer height the browser keeps its size.
constexpr int kResizeFromTwips = 3500;

constexpr int kImageWidthTwips = 3015;
// The browser lays a text file out whole before it shows anything: a file of some
// gigabytes (or one long run of NULs) keeps it busy for good, and every later preview
// with it. Larger files are left to other programs.
constexpr qint64 kLargestBrowserPreview = 16 * 1024 * 1024;
constexpr int kBrowserLeftTwips = 3120;

forms::FormSlot<TenpFoldForm>& slot() {
    static forms::FormSlot<TenpFoldForm> s;
    return s;
}

QLineEdit* hiddenBox(QWidget* parent, const QString& name, int left, int top, int width,
                     int height) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    forms::placeTwips(box, left, top, width, height);
    box->hide();
    return box;
}

QLabel* blueLabel(QWidget* parent, const QString& text, int left, int top, int width, int height) {
    QLabel* l = forms::placedLabel(parent, text, left, top, width, height);
    forms::setColour(l, QPalette::WindowText, QColor(0, 0, 255));
    return l;
}

// The label strips are picture boxes in the system's face colour, not the window's blue.
QWidget* labelStrip(QWidget* parent, const QString& name, int left, int top, int width,
                    int height) {
    auto* strip = new QWidget(parent);
    strip->setObjectName(name);
    forms::placeTwips(strip, left, top, width, height);
    forms::paintBackground(strip, QApplication::palette().color(QPalette::Button));
    return strip;
}

// A stored outer size is taken when it is one the window can have on this screen.
bool usable(int twips, int screenPixels) {
    return twips >= kLeastOuterTwips && forms::twipsToPx(twips) <= screenPixels;
}

// The pictures the preview shows in the picture box, recognised by their bytes and not
// by their names; everything else goes to the browser.
bool isPictureFormat(const QByteArray& format) {
    static const QByteArrayList formats{"bmp", "gif", "jpeg", "png", "ico"};
    return formats.contains(format);
}

}  // namespace

namespace forms {
TenpFoldForm* tenpFoldForm() { return slot().get(); }
bool tenpFoldFormExists() { return slot().exists(); }
}  // namespace forms

TenpFoldForm::TenpFoldForm() {
    setObjectName(u"TenpFoldForm"_s);
    setWindowTitle(u"添付フォルダの状況"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    forms::paintBackground(this, QColor(128, 128, 255));
    setMinimumSize(forms::twipsToPx(kLeastOuterTwips), forms::twipsToPx(kLeastOuterTwips));
    resize(forms::twipsToPx(kClientWidthTwips), forms::twipsToPx(kClientHeightTwips));

    File1 = new QListWidget(this);
    File1->setObjectName(u"File1"_s);
    File1->setSelectionMode(QAbstractItemView::SingleSelection);
    forms::placeTwips(File1, 0, 120, 3015, 2550);
    // The list has no caption; it shows the folder's files.
    File1->setAccessibleName(u"添付フォルダ"_s);

    Command1 = forms::placedButton(this, u"削除"_s, 120, 2760, 855, 300);
    Command1->setObjectName(u"Command1"_s);

    Picture5 = labelStrip(this, u"Picture5"_s, 1080, 2760, 1095, 300);
    Label1[3] = blueLabel(Picture5, u"ファイル数"_s, 120, 40, 975, 255);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(u"Text1"_s);
    Text1->setReadOnly(true);
    Text1->setAlignment(Qt::AlignRight);
    forms::placeTwips(Text1, 2280, 2760, 615, 300);
    forms::nameAfter(Text1, Label1[3]);

    Picture1 = labelStrip(this, u"Picture1"_s, 80, 3120, 2960, 300);
    // Wider than designed, to the strip's edge: the caption needs it in our font.
    Label1[0] = blueLabel(Picture1, u"画像表示用（JPEG,GIF等）"_s, 600, 45, 2340, 255);

    Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setScaledContents(true);
    forms::placeTwips(Image1, 0, 3480, kImageWidthTwips, 2415);

    WebBrowser1 = new BrowserView(this, BrowserView::Content::FromStrangers);
    WebBrowser1->setObjectName(u"WebBrowser1"_s);
    forms::placeTwips(WebBrowser1, kBrowserLeftTwips, 0, 7455, 7455);

    Text2 = hiddenBox(this, u"Text2"_s, 3360, 4320, 735, 270);
    Text3 = hiddenBox(this, u"Text3"_s, 3360, 3840, 735, 270);
    Text4 = hiddenBox(this, u"Text4"_s, 2640, 7080, 735, 375);

    // A file is chosen by a click on it or by moving to it with the keys; the list's
    // own moves (its first focus picks a row) choose nothing.
    File1->installEventFilter(this);
    connect(File1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (keying_) File1_Click(row);
    });
    connect(File1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { File1_Click(File1->row(item)); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
}

void TenpFoldForm::load() {
    Text4->setText(u"0"_s);
    fillList();

    // Width and height each on their own: a missing, zero or unusable value keeps
    // that side of the design.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize room = s ? s->availableGeometry().size() : QSize(INT_MAX, INT_MAX);
    const int width = settings::readInt(keys::attachmentWindowWidth);
    const int height = settings::readInt(keys::attachmentWindowHeight);
    setOuterSizeTwips(usable(width, room.width()) ? width : kDesignOuterWidthTwips,
                      usable(height, room.height()) ? height : kDesignOuterHeightTwips);
    forms::centreOnScreen(this);
}

void TenpFoldForm::unload() {
    (void)settings::write(keys::attachmentWindowWidth, QString::number(outerWidthTwips()));
    (void)settings::write(keys::attachmentWindowHeight, QString::number(outerHeightTwips()));
}

void TenpFoldForm::fillList() {
    // Filling the list is no selection by the user.
    const QSignalBlocker quiet(File1);
    File1->clear();
    File1->addItems(folder_.files());
    Text1->setText(QString::number(File1->count()));
}

void TenpFoldForm::File1_Click(int row) {
    const QListWidgetItem* item = File1->item(row);
    if (!item) return;
    const QString path = folder_.fullPath(item->text());
    // From here on the delete button acts on this file, whatever the answer.
    Text4->setText(u"1"_s);
    Text3->setText(path);
    const bool yes = platform::services().ask(
        u"信頼できるファイルですか？ この選択が削除のためなら問題ありませんが、\n"
        u"実行する場合はウイルス（知らない人からのメールは特に注意）に注意して下さい。 \n"
        u"ウイルスはViewTypeもあります。HTML形式にも注意！\n\n"
        u"「いいえ」でキャンセルします。"_s,
        u"確認"_s);
    if (!yes) return;
    if (showPicture(path)) return;
    // What became a folder, a link or a pipe since the list was filled is not opened.
    const QFileInfo file(path);
    if (file.exists() && !folder_.holds(path)) return;
    if (file.size() > kLargestBrowserPreview) {
        platform::services().msgBox(u"このファイルは大きすぎるため、ここでは表示できません。"_s);
        return;
    }
    Text2->setText(path);
    WebBrowser1->navigate(QUrl::fromLocalFile(path));
}

bool TenpFoldForm::showPicture(const QString& path) {
    if (!folder_.holds(path)) return false;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!isPictureFormat(reader.format())) return false;
    const QImage picture = reader.read();
    if (picture.isNull()) return false;
    Image1->setPixmap(QPixmap::fromImage(picture));
    return true;
}

void TenpFoldForm::Command1_Click() {
    if (Text4->text().toInt() == 0) {
        platform::services().msgBox(u"ファイルが選択されていません。"_s);
        return;
    }
    if (!platform::services().ask(u"選択したファイルを削除しますか？ "_s, u"確認"_s)) {
        Text4->setText(u"0"_s);
        return;
    }
    const platform::Status removed = folder_.remove(Text3->text());
    fillList();
    if (removed)
        Text4->setText(u"0"_s);
    else
        platform::services().msgBox(
            u"削除出来ないファイルです。ファイルマネージャで削除して下さい。"_s);
}

void TenpFoldForm::resizeEvent(QResizeEvent* event) {
    forms::Form::resizeEvent(event);
    const int W = outerWidthTwips();
    const int H = outerHeightTwips();
    if (H <= kResizeFromTwips) return;
    int width = forms::pxToTwips(WebBrowser1->width());
    if (W > kResizeFromTwips) width = W - kImageWidthTwips - 200;
    forms::placeTwips(WebBrowser1, kBrowserLeftTwips, 0, width, H - 500);
}

bool TenpFoldForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == File1 && event->type() == QEvent::KeyPress && !keying_) {
        const QScopedValueRollback keys(keying_, true);
        static_cast<QObject*>(File1)->event(event);
        return true;
    }
    return forms::Form::eventFilter(watched, event);
}
