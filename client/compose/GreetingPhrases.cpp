/*
 * Decides when the greeting box's text replaces the body by comparing it with one remembered text,
 * which focusIn, chosen and a reporting focusOut each overwrite.
 */
#include "GreetingPhrases.h"

using namespace Qt::StringLiterals;

namespace compose {

const QStringList& GreetingPhrases::phrases() {
    static const QStringList list = {
        u"御社益々ご清祥の事とお慶び申し上げます。"_s,
        u"平素のご愛顧誠にありがとうございます。"_s,
        u"平素は格別のご愛顧を賜り深謝申し上げます。"_s,
        u"いつもお世話になっております。"_s,
        u"メールありがとうございました。確かに受け取りました。"_s,
        u"はじめまして、突然のメールで恐縮です。"_s,
        u"こんにちわ。はじめてメールいたします。"_s,
        u"こんにちわ。お変わりなく、お元気ですか？"_s,
    };
    return list;
}

QString GreetingPhrases::chosen(const QString& boxText) {
    unchanged_ = boxText;
    return boxText;
}

void GreetingPhrases::focusIn(const QString& boxText) { unchanged_ = boxText; }

std::optional<QString> GreetingPhrases::focusOut(const QString& boxText) {
    if (boxText == unchanged_) return std::nullopt;
    // Remembering the reported text makes a second focusOut with the same text give nothing.
    unchanged_ = boxText;
    return boxText;
}

}  // namespace compose
