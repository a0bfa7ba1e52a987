#include "ComposeWindows.h"

#include "BackForm.h"
#include "ComposeSend.h"
#include "EditorServices.h"
#include "FriendForm.h"
#include "KaoForm.h"
#include "SendJournal.h"
#include "WindowLinks.h"
#include "WriteForm.h"
#include "services.h"

namespace compose {

void linkComposeWindows() {
    client::ComposeWindowsLink link;
    link.showReply = [](const QString& subject, const QString& to, const QString& body) {
        // The first touch creates and loads the reply window, so its load runs before
        // the texts go in; an open reply window is overwritten.
        BackForm* reply = forms::backForm();
        reply->fillReply(subject, to, body);
        forms::showInFront(reply);
    };
    link.showAddressBookWith = [](const QString& address) {
        FriendForm* book = forms::friendForm();
        book->offerAddress(address);
        forms::showInFront(book);
    };
    client::setComposeWindows(std::move(link));
}

bool mayEndProgram() {
    // The user pressed send and was told the mail goes when the receive ends: ending now
    // would drop it unsaid, with the window's text.
    const bool waits = (forms::writeFormExists() && forms::writeForm()->sendWaits()) ||
                       (forms::backFormExists() && forms::backForm()->sendWaits());
    const bool sending = ComposeSend::sending();
    if (!sending && !waits) return true;
    // The question lets events run: another road taken meanwhile waits for its answer.
    static bool asking = false;
    if (asking) return false;
    asking = true;
    const QString question = !sending ? ComposeSend::endWhileSendWaitsQuestion()
                             : waits  ? ComposeSend::endDuringSendWithOneWaitingQuestion()
                                      : ComposeSend::endDuringSendQuestion();
    const bool end = platform::services().ask(question, QStringLiteral("確認"));
    asking = false;
    if (!end) return false;
    // A waiting send may have started while the question stood.
    if (!ComposeSend::sending()) return true;
    if (platform::Status s = SendJournal::syncRunning(); !s)
        platform::services().msgBox(s.message(), ComposeSend::errorTitle(),
                                    platform::MsgIcon::Exclamation);
    return true;
}

void showEmoticonPalette() {
    const bool created = !forms::kaoFormExists();
    editing::showEmoticonPalette();
    if (!created || !forms::kaoFormExists()) return;
    // The bodies are reached when an insert comes: the reply window is created hidden
    // by an insert into it, as the first touch of a window creates it.
    KaoForm* palette = forms::kaoForm();
    QObject::connect(palette, &KaoForm::insertIntoComposeAsked, palette,
                     [](const QString& text) { forms::writeForm()->insertIntoBody(text); });
    QObject::connect(palette, &KaoForm::insertIntoReplyAsked, palette,
                     [](const QString& text) { forms::backForm()->insertIntoBody(text); });
}

}  // namespace compose
