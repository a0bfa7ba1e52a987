#include "HeldPicks.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "HeldBox.h"
#include "WindowLinks.h"
#include "services.h"

using namespace Qt::StringLiterals;

namespace compose {

bool deletePickedHeld(const HeldBox& box, QListWidget* list, QLineEdit* pickFlag,
                      QPlainTextEdit* body) {
    const int row = list->currentRow();
    // Without a picked row there is nothing to delete: the window and the box stay.
    if (pickFlag->text().isEmpty() || row < 0 || list->selectedItems().isEmpty()) {
        platform::services().msgBox(u"データが選択されていません"_s);
        return false;
    }
    const int sel = row + 1;
    const bool agreed = platform::services().ask(
        u"選択された（行、青色）データを削除します。よろしいですか"_s, u"確認"_s);
    // Declining deletes nothing and keeps what the user wrote.
    body->setFocus();
    pickFlag->clear();
    if (!agreed) return false;
    platform::Status removed = platform::Status::success();
    {
        StoreOperation holdReceiving;
        removed = box.remove(sel);
    }
    if (!removed) {
        platform::services().msgBox(removed.message(), QString(), platform::MsgIcon::Exclamation);
        return false;
    }
    return true;
}

}  // namespace compose
