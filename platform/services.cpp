#include "services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "forms/FontPicker.h"
#include "forms/OnScreen.h"

namespace platform {
namespace {

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// Qt's own file dialog sizes its detail columns for English samples ("128.88 GB",
// "10/29/81 02:02PM"): in Japanese the sizes, kinds and dates come out cut ("50…iB",
// "平…ト", "2026/1…"). Whenever a folder's rows come in, the size, kind and date columns
// take the width of what they show, and the dialog grows, as far as the screen allows,
// so that the name column keeps its room beside them.
void fitColumnsToContents(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!view || !model) return;
    auto* due = new QTimer(view);
    due->setSingleShot(true);
    due->setInterval(0);
    QObject::connect(due, &QTimer::timeout, view, [view, &dialog] {
        QHeaderView* header = view->header();
        for (int column = 1; column < header->count(); ++column)
            view->resizeColumnToContents(column);
        const int lack = header->length() - view->viewport()->width();
        if (lack <= 0 || !dialog.isVisible() || !dialog.screen()) return;
        const int frame = dialog.frameGeometry().width() - dialog.width();
        const int room = dialog.screen()->availableGeometry().width() - frame;
        dialog.resize(std::min(dialog.width() + lack, std::max(dialog.width(), room)),
                      dialog.height());
    });
    const auto fit = [due] { due->start(); };
    QObject::connect(model, &QFileSystemModel::directoryLoaded, due, fit);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, due, fit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, due, fit);
}

// Catches the first exposure of a window after the dialog over it has closed.
class ExposeWatch : public QObject {
  public:
    explicit ExposeWatch(QWindow* window) : window_(window) { window->installEventFilter(this); }
    ~ExposeWatch() override {
        if (window_) window_->removeEventFilter(this);
    }
    bool exposed() const { return exposed_ || !window_ || !window_->isVisible(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Expose) exposed_ = true;
        return false;
    }

  private:
    QPointer<QWindow> window_;
    bool exposed_ = false;
};

// Keeps the program's windows from closing while it lives: a close the window manager asks
// for is put off and asked again, as it was, once the caller has what it waited for.
class CloseHold : public QObject {
  public:
    CloseHold() { qApp->installEventFilter(this); }
    ~CloseHold() override {
        qApp->removeEventFilter(this);
        for (const QPointer<QWidget>& w : held_)
            if (w) QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
    }
    CloseHold(const CloseHold&) = delete;
    CloseHold& operator=(const CloseHold&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Close || !watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow()) return false;
        if (!held_.contains(w)) held_.append(w);
        event->ignore();
        return true;
    }

  private:
    QList<QPointer<QWidget>> held_;
};

// The windows a closed dialog covered draw themselves again only when the event loop
// next runs, and the work that follows a choice (reading a large file) can keep it from
// running for seconds, with the dialog's picture left on the screen all that time. Before
// the choice is handed back, waits until the window manager has taken the dialog's frame
// away and each of the program's windows under it has drawn what the dialog covered (a
// window is drawn as soon as it hears that it is exposed). A manager that keeps the
// windows' pictures itself sends no such word: the wait then ends at its short limit.
// Input stays queued meanwhile, and a window asked to close closes only after the wait,
// so that the caller's window is still there when the choice reaches it.
void redrawWindowsUnder(const QRect& frame) {
    if (QGuiApplication::platformName() != u"xcb") return;
    const CloseHold hold;
    std::vector<std::unique_ptr<ExposeWatch>> watches;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !w->windowHandle() || !forms::frameOf(w).intersects(frame)) continue;
        watches.push_back(std::make_unique<ExposeWatch>(w->windowHandle()));
    }
    QElapsedTimer waited;
    waited.start();
    const auto done = [&] {
        return std::all_of(watches.begin(), watches.end(),
                           [](const auto& watch) { return watch->exposed(); });
    };
    while (!done() && waited.elapsed() < 250) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString runFileDialog(QWidget* parent, const QString& caption, const QString& folder,
                      const QString& filter, bool save) {
    QFileDialog dialog(parent, caption, folder, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    fitColumnsToContents(dialog);
    forms::keepOnScreen(&dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted) return QString();
    redrawWindowsUnder(forms::frameOf(&dialog));
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

// The caption of the button that opens a box's details ("詳細を表示..."), without its dots.
QString detailsCaption(const QMessageBox& box) {
    for (QAbstractButton* b : box.buttons()) {
        if (box.buttonRole(b) != QMessageBox::ActionRole) continue;
        QString caption = b->text().remove(u'&');
        while (caption.endsWith(u'.') || caption.endsWith(u'…')) caption.chop(1);
        return caption;
    }
    return QStringLiteral("詳細を表示");
}

// A box grows with its text, and a text taller than the screen pushes the box's buttons
// off it, out of reach. What fits stays in the box and the whole text goes into the
// details, whose pane keeps a height of its own and scrolls.
void setFittingText(QMessageBox& box, const QString& text, const QString& details) {
    box.setTextFormat(Qt::PlainText);
    const QScreen* screen = box.screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QFontMetrics metrics = label ? label->fontMetrics() : box.fontMetrics();
    // The box wraps its text at about half the screen's width, at most 500 pixels, less
    // its icon and margins; the estimate wraps narrower and anywhere, and so counts more
    // lines than the box shows.
    const int wrap = std::max(200, std::min(area.width() / 2, 500) - 150);
    // Besides the text: the title bar, the margins, the buttons and the details' pane
    // when it opens (about 100 pixels), each counted generously.
    const int room = area.height() - 6 * metrics.lineSpacing() - 220;
    const auto height = [&](const QString& t) {
        return metrics.boundingRect(QRect(0, 0, wrap, 1 << 20), Qt::TextWrapAnywhere, t).height();
    };
    if (height(text) <= room) {
        box.setText(text);
        if (!details.isEmpty()) box.setDetailedText(details);
        return;
    }
    box.setDetailedText(details.isEmpty() ? text : text + QStringLiteral("\n\n") + details);
    const QString more =
        QStringLiteral("……\n（続きは「%1」で見られます。）").arg(detailsCaption(box));
    QString head;
    for (const QString& line : text.split(u'\n')) {
        const QString longer = head.isEmpty() ? line : head + u'\n' + line;
        if (height(longer + u'\n' + more) > room) {
            // A first line too long for the box alone goes in as far as it fits.
            if (head.isEmpty()) {
                qsizetype fits = 0;
                for (qsizetype step = line.size(); step > 0; step /= 2)
                    while (fits + step <= line.size() &&
                           height(line.left(fits + step) + u'\n' + more) <= room)
                        fits += step;
                head = line.left(fits);
            }
            break;
        }
        head = longer;
    }
    box.setText(head + u'\n' + more);
}

QString& titleStore() {
    static QString title = QStringLiteral("Tovaro");
    return title;
}

class RealServices final : public Services {
  public:
    RealServices() { clock_.start(); }

    void msgBox(const QString& text, const QString& title, MsgIcon icon) override {
        msgBoxWithDetails(text, QString(), title, icon);
    }

    void msgBoxWithDetails(const QString& text, const QString& details, const QString& title,
                           MsgIcon icon) override {
        QMessageBox box(qtIcon(icon), title.isEmpty() ? programTitle() : title, QString(),
                        QMessageBox::Ok);
        setFittingText(box, text, details);
        forms::keepOnScreen(&box);
        box.exec();  // a nested event loop: timers keep running meanwhile
    }

    bool ask(const QString& text, const QString& title) override {
        QMessageBox box(QMessageBox::Question, title.isEmpty() ? programTitle() : title, QString(),
                        QMessageBox::Yes | QMessageBox::No);
        setFittingText(box, text, QString());
        box.setDefaultButton(QMessageBox::Yes);
        forms::keepOnScreen(&box);
        return box.exec() == QMessageBox::Yes;
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return runFileDialog(parent, caption, folder, filter, false);
    }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return runFileDialog(parent, caption, folder, filter, true);
    }

    bool startProcess(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments, QFileInfo(program).path());
    }

    QDateTime now() override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceStart() override { return clock_.elapsed(); }
    double random() override { return QRandomGenerator::global()->generateDouble(); }

  private:
    QElapsedTimer clock_;
};

}  // namespace

void Services::msgBoxWithDetails(const QString& text, const QString& details, const QString& title,
                                 MsgIcon icon) {
    msgBox(details.isEmpty() ? text : text + QStringLiteral("\n\n") + details, title, icon);
}

bool Services::printDialog(QWidget* parent, QPrinter& printer, bool selectionOffered) {
    QPrintDialog dialog(&printer, parent);
    // The selection choice is always shown and greyed without a selection; hiding it,
    // as the option alone does, leaves the user looking for it.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    if (auto* choice = dialog.findChild<QRadioButton*>(QStringLiteral("printSelection")))
        choice->setEnabled(selectionOffered);
    if (selectionOffered) dialog.setPrintRange(QAbstractPrintDialog::Selection);
    // The options part opens below the rest and the dialog grows downwards: opened over a
    // window low on the screen, its print and cancel buttons would leave the screen.
    forms::keepOnScreen(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

bool Services::fontDialog(QWidget* parent, QFont& font, int minPoints, int maxPoints) {
    forms::FontPicker dialog(font, QColor(Qt::black), minPoints, maxPoints, parent);
    forms::keepOnScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted) return false;
    font = dialog.chosenFont();
    return true;
}

namespace {

std::unique_ptr<Services>& current() {
    static std::unique_ptr<Services> s;
    return s;
}

std::function<void()>& endHandler() {
    static std::function<void()> h;
    return h;
}

}  // namespace

Services& services() {
    auto& s = current();
    if (!s) s = std::make_unique<RealServices>();
    return *s;
}

void setServices(std::unique_ptr<Services> replacement) { current() = std::move(replacement); }

QString programTitle() { return titleStore(); }
void setProgramTitle(const QString& title) { titleStore() = title; }

void endProgramNow() {
    if (auto& h = endHandler()) h();
    std::_Exit(0);
}

void setEndProgramHandler(std::function<void()> handler) { endHandler() = std::move(handler); }

}  // namespace platform
