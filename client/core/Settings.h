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
// Each key by what it holds, beside its file, section and the name it has in that file; the
// names in the files never change, so that files written by any version read alike.
inline constexpr const char16_t* kExeIni = u"EXEINI";
inline constexpr const char16_t* kSetting = u"Setting";
// clang-format off
// ini.ini
inline constexpr Key composeFontSize             = intKey(File::Ini, kExeIni, u"NUMBER5");
inline constexpr Key replyFontSize               = intKey(File::Ini, kExeIni, u"NUMBER6");
inline constexpr Key showHoverHelp               = intKey(File::Ini, kExeIni, u"NUMBER7");   // "説明表示"
inline constexpr Key listWindowWidth             = intKey(File::Ini, kExeIni, u"NUMBER9");   // twips
inline constexpr Key listWindowHeight            = intKey(File::Ini, kExeIni, u"NUMBER10");
inline constexpr Key helpWindowWidth             = intKey(File::Ini, kExeIni, u"NUMBER11");
inline constexpr Key helpWindowHeight            = intKey(File::Ini, kExeIni, u"NUMBER12");
inline constexpr Key keptSwitch                  = intKey(File::Ini, kExeIni, u"NUMBER13");  // nothing depends on it
inline constexpr Key keepNoSentHistory           = intKey(File::Ini, kExeIni, u"NUMBER14");  // "送信履歴を残さない"
inline constexpr Key hangUpAfterReceiving        = intKey(File::Ini, kExeIni, u"NUMBER15");
inline constexpr Key checkIntervalMinutes        = intKey(File::Ini, kExeIni, u"NUMBER16");  // 0: no automatic check
inline constexpr Key showOnNewMail               = intKey(File::Ini, kExeIni, u"NUMBER18");  // from the task tray
inline constexpr Key replyWindowWidth            = intKey(File::Ini, kExeIni, u"NUMBER19");
inline constexpr Key replyWindowHeight           = intKey(File::Ini, kExeIni, u"NUMBER20");
inline constexpr Key attachmentWindowWidth       = intKey(File::Ini, kExeIni, u"NUMBER21");
inline constexpr Key attachmentWindowHeight      = intKey(File::Ini, kExeIni, u"NUMBER22");
inline constexpr Key composeWindowWidth          = intKey(File::Ini, kExeIni, u"NUMBER23");
inline constexpr Key composeWindowHeight         = intKey(File::Ini, kExeIni, u"NUMBER24");
inline constexpr Key growthCount                 = intKey(File::Ini, kExeIni, u"NUMBER28");  // the dizizod's, mails received
inline constexpr Key closeListAfterReply         = intKey(File::Ini, kExeIni, u"NUMBER29");
inline constexpr Key openVipRoomOnVipMail        = intKey(File::Ini, kExeIni, u"NUMBER30");
inline constexpr Key showArrivalPageOnNewMail    = intKey(File::Ini, kExeIni, u"NUMBER31");
inline constexpr Key cleanMemoryAtStart          = intKey(File::Ini, kExeIni, u"NUMBER32");
inline constexpr Key cleanMemoryBeforeReceiving  = intKey(File::Ini, kExeIni, u"NUMBER33");
inline constexpr Key cleanMemoryWhenLow          = intKey(File::Ini, kExeIni, u"NUMBER34");
inline constexpr Key ccHoverHelp                 = intKey(File::Ini, kExeIni, u"NUMBER35");  // the Cc window's
inline constexpr Key keptText                    = markerKey(File::Ini, kExeIni, u"NAME8");  // nothing depends on it
inline constexpr Key senderDisplayName           = textKey(File::Ini, kExeIni, u"NAME9");
inline constexpr Key startupPassword             = textKey(File::Ini, kExeIni, u"NAME10");   // kept as a hash
inline constexpr Key startupPasswordConfirmation = textKey(File::Ini, kExeIni, u"NAME11");
inline constexpr Key vipSenderAddress            = textKey(File::Ini, kExeIni, u"NAME12");
inline constexpr Key backgroundPicture           = textKey(File::Ini, kExeIni, u"NAME22");   // full path
// iniIdPass.ini
inline constexpr Key popUserId                   = textKey(File::IdPass, kExeIni, u"NAME");
inline constexpr Key popPassword                 = textKey(File::IdPass, kExeIni, u"NAME2");  // kept encrypted
inline constexpr Key popLoginSaved               = textKey(File::IdPass, kExeIni, u"NAME3");
// FStay.ini, Flash.ini, Stay.ini, Vip.ini
inline constexpr Key standbyView                 = intKey(File::FStay, kExeIni, u"NUMBER");   // 1: the standby page
inline constexpr Key newMailPage                 = markerKey(File::Flash, kExeIni, u"NAME");
inline constexpr Key standbyPage                 = markerKey(File::Stay, kExeIni, u"NAME");
inline constexpr Key vipPage                     = markerKey(File::Vip, kExeIni, u"NAME");
inline constexpr Key showVipPage                 = markerKey(File::Vip, kExeIni, u"NAME2");
// newini.ini: the list window's body font
inline constexpr Key listFontBold                = markerKey(File::NewIni, kExeIni, u"NAME");
inline constexpr Key listFontItalic              = markerKey(File::NewIni, kExeIni, u"NAME2");
inline constexpr Key listFontSize                = markerKey(File::NewIni, kExeIni, u"NAME3");
inline constexpr Key listFontStrikeout           = markerKey(File::NewIni, kExeIni, u"NAME4");
inline constexpr Key listFontUnderline           = markerKey(File::NewIni, kExeIni, u"NAME5");
// Sivraker.ini
inline constexpr Key showCleanerProgress         = intKey(File::Sivraker, kSetting, u"DlgVisble");
inline constexpr Key memoryShareToClean          = intKey(File::Sivraker, kSetting, u"ClearMemory");  // percent
// clang-format on
}  // namespace keys

}  // namespace settings
