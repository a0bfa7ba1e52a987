// The list window's hand-overs of the shown mail: to the vertical-text viewer, to a
// text file in ■TextQuickSave, and the body font into newini.ini.

#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "Accessories.h"
#include "EditorServices.h"
#include "Settings.h"
#include "TextExport.h"
#include "TyakuForm.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace {

// The one message for a hand-over or export that wrote nothing.
void saveFailure() {
    platform::services().msgBox(
        u"このメッセージが表示される場合は保存不可となります。件名をご確認下さい。\n"
        u"件名にRE:がついている場合は「RE:」の部分のみを削除して下さい。保存が出来るようになります。"_s,
        QString(), platform::MsgIcon::Information);
}

QString onOff(bool on) { return on ? u"True"_s : u"False"_s; }

}  // namespace

bool TyakuForm::takeRow() {
    if (Text5->text().isEmpty()) {
        platform::services().msgBox(u"データが選択されていません"_s);
        return false;
    }
    // The row is used up: the next action needs a new row click.
    rtfEd->setFocus();
    Text5->clear();
    return true;
}

void TyakuForm::ShowInVerticalViewer() {
    if (!takeRow()) return;
    // The viewer reads the file when it starts; a viewer that cannot start has nothing
    // to show, and the user hears of it either way.
    const bool handedOver = stores::writeViewerHandOver(rtfEd->toPlainText()).ok() &&
                            accessories::start(accessories::Program::Columbra).ok();
    if (!handedOver) saveFailure();
}

void TyakuForm::ChooseBodyFont() {
    editing::ShowFontDialog(rtfEd);
    // Chosen or cancelled, the body's font is what the next load of this window applies.
    const QFont f = rtfEd->font();
    const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 0.75;
    const std::pair<const settings::Key&, QString> values[] = {
        {settings::keys::listFontBold, onOff(f.bold())},
        {settings::keys::listFontItalic, onOff(f.italic())},
        {settings::keys::listFontSize, QString::number(points)},
        {settings::keys::listFontStrikeout, onOff(f.strikeOut())},
        {settings::keys::listFontUnderline, onOff(f.underline())},
    };
    for (const auto& [key, value] : values) {
        if (platform::Status s = settings::write(key, value); !s) {
            platform::services().msgBox(u"本文のフォントを保存できませんでした。\n"_s + s.message(),
                                        QString(), platform::MsgIcon::Exclamation);
            return;
        }
    }
}

void TyakuForm::QuickSaveAsText() {
    if (!takeRow()) return;
    const stores::ShownMail mail{Text7->text(), Text8->text(), Text9->text(), rtfEd->toPlainText()};
    // The subject is the sender's text: one that would name anything but a file in the
    // export folder is refused like a name the file system refuses.
    const std::optional<QString> name = stores::exportFileName(mail.subject);
    if (!name) {
        saveFailure();
        return;
    }
    const QString path = stores::exportFolder() + u'/' + *name;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QFileInfo existing(path);
    const bool exists = existing.exists() || existing.isSymLink();
    QGuiApplication::restoreOverrideCursor();
    if (exists && !platform::services().ask(u"同名のファイルが既に存在します。上書きしますか？ "_s,
                                            u"確認"_s))
        return;
    if (!stores::writeExport(path, mail)) {
        saveFailure();
        return;
    }
    rtfEd->setPlainText(stores::exportedText(mail));
}
