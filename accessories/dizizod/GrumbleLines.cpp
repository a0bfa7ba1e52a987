/*
 * Holds the fish's fixed sayings and joins one to the user's form of address; nothing is kept
 * between calls, and the choice of line is the caller's.
 */
#include "GrumbleLines.h"

#include <algorithm>
#include <array>

namespace dizizod {
namespace {

// The writer in line 9 is made up; the fish only pretends to read him.
const std::array<const char16_t*, kGrumbleLineCount> kLines = {
    u"ワテ？　ワテの名前はアロちゃん言いますの。",
    u"空腹ですわ。エサおくれ！　エーッ、またカエルでんの？",
    u"アジアアロワナって、中国では幸福を呼ぶお魚って、知ってた？",
    u"オー、サブッ！？　不景気風が吹きまくりやがってますわ！！",
    u"まあ、何とかなりまっしゃろ！",
    u"あんまり気にせんときや～、明日は明日の風が吹きますわ。",
    u"この景気、誰のせい？　エッ！？　ワテのせいでんの？　ごめん。",
    u"あんさんお魚食べまんのん？　オー、コワッ！！",
    u"たまにはエサおくれ！　奈良郡山の金魚なんかええでんなあ～。",
    u"ま、まま、待って！　今哲学してますのや。オルフェ・ザンダリウスの・・・？",
    u"じろじろ見んといてんか！",
    u"何かええことおまへんかな～",
    u"ああ！　飲みに行きてえっ！！　スナックアロワナってか。",
    u"あんたなかなか美形ですなあ。いや、ホンマ！！　ホンマですがな！",
    u"人生山あり谷あり！　水の中かよっ！ここ！！",
    u"何か悩みでもあるような顔でんなあ。ひとつ、その悩みこのアロちゃんに・・・",
};

}  // namespace

QString grumbleLine(int k) {
    return QString::fromUtf16(kLines[std::size_t(std::clamp(k, 0, kGrumbleLineCount - 1))]);
}

QString grumbleText(const QString& name, int k) {
    return name + QStringLiteral("はん。") + grumbleLine(k);
}

}  // namespace dizizod
