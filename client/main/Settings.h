#pragma once
// Every settings file and key of the client, with its default and how it is read: the
// one place that spells them. A key's row here mirrors the settings-file table.

#include <QString>
#include <optional>

#include "Status.h"

namespace settings {

enum class File {
    Ini,       // ★MailData\ini.ini, the main settings
    IdPass,    // ★MailData\iniIdPass.ini, the POP login
    FStay,     // ★MailData\FStay.ini, the standby view
    Flash,     // ★MailData\Flash.ini, the new-mail page
    Stay,      // ★MailData\Stay.ini, the standby page
    Vip,       // ★MailData\DATA\VIP\Vip.ini, the VIP page
    NewIni,    // ★MailData\newini.ini, the list window's body font
    Sivraker,  // ★MailData\DATA\Fdata\Sivraker.ini, the memory cleaner's hand-over
};

enum class EmptyValue {
    AsStored,     // an empty stored value reads as the empty text
    MeansDefault  // an empty stored value reads as the default
};

struct Key {
    File file;
    const char16_t* section;
    const char16_t* name;
    const char16_t* textDefault;  // the default of a text read
    EmptyValue empty;
};

constexpr Key intKey(File f, const char16_t* section, const char16_t* name) {
    return {f, section, name, u"", EmptyValue::AsStored};
}
constexpr Key textKey(File f, const char16_t* section, const char16_t* name) {
    return {f, section, name, u"", EmptyValue::AsStored};
}
// The marker default "GetPPSErr", which an empty stored value reads as too.
constexpr Key markerKey(File f, const char16_t* section, const char16_t* name) {
    return {f, section, name, u"GetPPSErr", EmptyValue::MeansDefault};
}

QString filePath(File file);

// The number a stored integer value stands for: an empty value is 0; anything but
// digits (with ASCII blanks around them) or a number beyond the range of int is nothing,
// so that the key reads as its default.
std::optional<int> wholeNumber(const QString& stored);

// Integer read (default 0, also for a value that is no whole number), text read, write. A failed
// write (a missing folder) is reported to the caller, which decides whether the user hears of it.
int readInt(const Key& key);
QString readText(const Key& key);
platform::Status write(const Key& key, const QString& value);

// A free text the user typed or chose (a name, an address, a path) is stored only as it
// is: the files are CP932, and a character without a CP932 form would be stored as "?"
// and read back as another text. The failure names the field (as the window calls it)
// and the characters; the caller stores nothing for the value.
platform::Status storable(const QString& field, const QString& value);

namespace keys {
inline constexpr const char16_t* kExeIni = u"EXEINI";
// ini.ini
inline constexpr Key NUMBER5 = intKey(File::Ini, kExeIni, u"NUMBER5");    // compose font size
inline constexpr Key NUMBER6 = intKey(File::Ini, kExeIni, u"NUMBER6");    // reply font size
inline constexpr Key NUMBER7 = intKey(File::Ini, kExeIni, u"NUMBER7");    // hover help on
inline constexpr Key NUMBER9 = intKey(File::Ini, kExeIni, u"NUMBER9");    // list window width
inline constexpr Key NUMBER10 = intKey(File::Ini, kExeIni, u"NUMBER10");  // list window height
inline constexpr Key NUMBER11 = intKey(File::Ini, kExeIni, u"NUMBER11");  // help window width
inline constexpr Key NUMBER12 = intKey(File::Ini, kExeIni, u"NUMBER12");  // help window height
inline constexpr Key NUMBER13 = intKey(File::Ini, kExeIni, u"NUMBER13");  // hidden Check2
inline constexpr Key NUMBER14 = intKey(File::Ini, kExeIni, u"NUMBER14");  // keep no sent history
inline constexpr Key NUMBER15 = intKey(File::Ini, kExeIni, u"NUMBER15");  // hang up after receiving
inline constexpr Key NUMBER16 = intKey(File::Ini, kExeIni, u"NUMBER16");  // check interval, minutes
inline constexpr Key NUMBER18 = intKey(File::Ini, kExeIni, u"NUMBER18");  // show on new mail
inline constexpr Key NUMBER19 = intKey(File::Ini, kExeIni, u"NUMBER19");  // reply window width
inline constexpr Key NUMBER20 = intKey(File::Ini, kExeIni, u"NUMBER20");  // reply window height
inline constexpr Key NUMBER21 = intKey(File::Ini, kExeIni, u"NUMBER21");  // attachment window width
inline constexpr Key NUMBER22 =
    intKey(File::Ini, kExeIni, u"NUMBER22");  // attachment window height
inline constexpr Key NUMBER23 = intKey(File::Ini, kExeIni, u"NUMBER23");  // compose window width
inline constexpr Key NUMBER24 = intKey(File::Ini, kExeIni, u"NUMBER24");  // compose window height
inline constexpr Key NUMBER28 = intKey(File::Ini, kExeIni, u"NUMBER28");  // dizizod growth count
inline constexpr Key NUMBER29 = intKey(File::Ini, kExeIni, u"NUMBER29");  // list closes after reply
inline constexpr Key NUMBER30 =
    intKey(File::Ini, kExeIni, u"NUMBER30");  // open VIP room on VIP mail
inline constexpr Key NUMBER31 =
    intKey(File::Ini, kExeIni, u"NUMBER31");  // arrival page on new mail
inline constexpr Key NUMBER32 = intKey(File::Ini, kExeIni, u"NUMBER32");  // clean memory at start
inline constexpr Key NUMBER33 = intKey(File::Ini, kExeIni, u"NUMBER33");  // clean before receiving
inline constexpr Key NUMBER34 =
    intKey(File::Ini, kExeIni, u"NUMBER34");  // clean when memory is low
inline constexpr Key NUMBER35 = intKey(File::Ini, kExeIni, u"NUMBER35");  // Cc help switch
inline constexpr Key NAME8 = markerKey(File::Ini, kExeIni, u"NAME8");     // hidden Text1
inline constexpr Key NAME9 = textKey(File::Ini, kExeIni, u"NAME9");       // sender display name
inline constexpr Key NAME10 = textKey(File::Ini, kExeIni, u"NAME10");     // start-up password
inline constexpr Key NAME11 = textKey(File::Ini, kExeIni, u"NAME11");     // its confirmation
inline constexpr Key NAME12 = textKey(File::Ini, kExeIni, u"NAME12");     // VIP sender address
inline constexpr Key NAME22 = textKey(File::Ini, kExeIni, u"NAME22");     // background picture
// iniIdPass.ini
inline constexpr Key PopUserIdKey = textKey(File::IdPass, kExeIni, u"NAME");
inline constexpr Key PopPasswordKey = textKey(File::IdPass, kExeIni, u"NAME2");
inline constexpr Key PopLoginSavedKey = textKey(File::IdPass, kExeIni, u"NAME3");
// FStay.ini, Flash.ini, Stay.ini, Vip.ini
inline constexpr Key StandbyView = intKey(File::FStay, kExeIni, u"NUMBER");
inline constexpr Key FlashPage = markerKey(File::Flash, kExeIni, u"NAME");
inline constexpr Key StayPage = markerKey(File::Stay, kExeIni, u"NAME");
inline constexpr Key VipPage = markerKey(File::Vip, kExeIni, u"NAME");
inline constexpr Key VipPageOn = markerKey(File::Vip, kExeIni, u"NAME2");
// newini.ini
inline constexpr Key FontBold = markerKey(File::NewIni, kExeIni, u"NAME");
inline constexpr Key FontItalic = markerKey(File::NewIni, kExeIni, u"NAME2");
inline constexpr Key FontSize = markerKey(File::NewIni, kExeIni, u"NAME3");
inline constexpr Key FontStrikeout = markerKey(File::NewIni, kExeIni, u"NAME4");
inline constexpr Key FontUnderline = markerKey(File::NewIni, kExeIni, u"NAME5");
// Sivraker.ini
inline constexpr Key DlgVisble = intKey(File::Sivraker, u"Setting", u"DlgVisble");
inline constexpr Key ClearMemory = intKey(File::Sivraker, u"Setting", u"ClearMemory");
}  // namespace keys

}  // namespace settings
