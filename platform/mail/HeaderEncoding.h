#pragma once
// Header fields of outgoing mail as they go on the wire. Every text comes back exactly
// as given (blanks at either end included) to a reader that follows RFC 2047 and RFC
// 5322: plain ASCII stands as it is where it can, anything else goes as encoded words
// in ISO-2022-JP (when the text has that form, as Japanese readers expect) or UTF-8.
// No encoded word passes 75 characters and no line 78, as the RFCs ask: the value is
// folded between words, never inside one.

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QString>

namespace mail {

struct Mailbox;

inline constexpr int kMaxEncodedWord = 75;
inline constexpr int kMaxHeaderLine = 78;

// The text as base64 encoded words, each complete in itself (a reader decodes each on
// its own) and at most kMaxEncodedWord characters, the first at most firstWord.
QByteArrayList encodedWords(const QString& text, int firstWord = kMaxEncodedWord);

// The value of an unstructured field (Subject) that follows "Name:" of nameWidth
// characters: a blank, the text, folded lines joined by "\n ", and no line end.
QByteArray unstructuredValue(const QString& text, int nameWidth);

// The value of an address field (From, To) that follows "Name:" of nameWidth
// characters: each mailbox as "name <address>" (the name quoted or encoded as it
// needs) or a bare address, joined by commas, folded as above.
QByteArray mailboxListValue(const QList<Mailbox>& list, int nameWidth);

}  // namespace mail
