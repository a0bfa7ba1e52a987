#pragma once
// The hover-help texts that the compose and reply windows share: their controls of the
// same use explain themselves in the same words.

#include <QString>

namespace compose::helps {

using namespace Qt::StringLiterals;

inline const QString kEmoticons =
    u"顔・絵文字の本文への挿入を行います。\n\n"
    u"使用方法：使用したい顔・絵文字をマウスで選択状態（青色反転）にし、「新規作成本文に挿入」ボタ"
    u"ンを。"
    u"クリックしますと、本分中に挿入されます。\n\n"
    u"素材の県名や氏名、電話番号はあなた用に変更してご使用下さい。画面を終了させると自動的に保存さ"
    u"れます。\n"
    u"上手な使用方法：素材が豊富ですので、お気に入りに追加しておいた方が良いでしょう。\n"
    u"お気に入りに追加（注意:IEではありません）する場合も、マウスで選択状態にし、顔・絵文字画面での「お気に入りに追加」ボタンをクリックして下さい。"_s;
inline const QString kCancel = u"送信を中止します。"_s;
inline const QString kHold =
    u"記入途中、あるいは書き終えたメールを保留（保存）とします。書き溜めておいて後でまとめて送信する場合に便利です。"_s;
inline const QString kRecallHeld =
    u"保留（保存）扱いとしておいたメールデータを呼び出します。呼び出されたメールデータは右側のアドレス欄に件名のみが表示されます。マウスで選択すると、メールアドレス、件名、本文に自動的に挿入されます。"_s;
inline const QString kDeleteHeld =
    u"保留（保存）扱いとしていたメールデータの削除を１件単位で行います。"_s;
inline const QString kAddAttachment =
    u"添付ファイルを複数送信する際に使用します。確認しやすいように、リストボックスが表示されます。"_s;
inline const QString kAttachmentList =
    u"添付ファイルを複数選択した際、リストが自動的に表示されます。このリストの表示、非表示を操作します。リストが非表示になっても、選択したファイルがクリアされた訳ではありません。クリアする場合は「取り消し」か「クリア」をクリックして下さい。"_s;

}  // namespace compose::helps
