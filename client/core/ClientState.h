#pragma once
// The values of this run that more than one window reads or writes: the own address and
// display name of a sent mail, the date text, the options the receive and the send
// follow, the picture area's choices, which store the list shows and whether the Cc list
// replaces the recipients. Windows read and write them here, never in each other's
// controls; a window that shows one (the settings window's boxes) follows its signal.
// Lives on the GUI thread: the receive and the send take a snapshot before they start.

#include <QObject>
#include <QString>
#include <cstdint>

namespace client {

class ClientState : public QObject {
    Q_OBJECT
  public:
    // The own address, the sender of every mail: the account's (account::current()),
    // read from the account file at start and replaced by the settings window's "設定",
    // in force from the next send on. Kept in the account alone, so that no copy of it
    // can fall behind.
    const QString& ownAddress() const;
    // The display name before the own address ("山田太郎<taro@example.jp>"; NAME9).
    const QString& displayName() const { return displayName_; }
    // "yyyy/MM/dd  HH:mm:ss", renewed each second: the date of a sent or held record.
    const QString& dateText() const { return dateText_; }
    // The start-up password as stored (NAME10); empty when none is set.
    const QString& startupPasswordHash() const { return startupPasswordHash_; }
    // "送信履歴を残さない" (NUMBER14).
    bool keepNoHistory() const { return keepNoHistory_; }
    // Hang up dial-up lines after receiving (NUMBER15).
    bool hangUpAfterReceiving() const { return hangUpAfterReceiving_; }
    // Bring the main window up when new mail came (NUMBER18).
    bool showOnNewMail() const { return showOnNewMail_; }
    // The sender whose mail goes into the VIP store (NAME12).
    const QString& vipAddress() const { return vipAddress_; }
    // The automatic check's interval as typed (NUMBER16), and the minutes it puts in
    // force: only a whole number above 0 counts, anything else means no automatic check.
    const QString& checkIntervalText() const { return checkIntervalText_; }
    int checkInterval() const;
    // The memory cleaner before each receive (NUMBER33) and when memory runs low (NUMBER34).
    bool cleanBeforeReceiving() const { return cleanBeforeReceiving_; }
    bool cleanWhenMemoryLow() const { return cleanWhenMemoryLow_; }
    // The dizizod's growth count as written last (NUMBER28).
    int growthCount() const { return growthCount_; }
    // The picture area's view of this run: 1 the standby page, 0 the still picture.
    int standbyView() const { return standbyView_; }
    // The background picture chosen in this run (NAME22).
    const QString& background() const { return background_; }
    // The kept text (NAME8) and the kept switch (NUMBER13), read at start and written back.
    const QString& keptText() const { return keptText_; }
    int keptSwitch() const { return keptSwitch_; }
    // The store the list window shows: 1 received … 6 VIP, 0 none yet.
    std::int16_t shownStore() const { return shownStore_; }
    // 1 while the Cc window is open: the compose window's send then goes once to every
    // address of the Cc list instead of to its To box.
    std::int16_t ccMode() const { return ccMode_; }

    void setOwnAddress(const QString& v);
    void setDisplayName(const QString& v);
    void setDateText(const QString& v);
    void setStartupPasswordHash(const QString& v);
    void setKeepNoHistory(bool v);
    void setHangUpAfterReceiving(bool v);
    void setShowOnNewMail(bool v);
    void setVipAddress(const QString& v);
    void setCheckIntervalText(const QString& v);
    void setCleanBeforeReceiving(bool v);
    void setCleanWhenMemoryLow(bool v);
    void setGrowthCount(int v);
    void setStandbyView(int v);
    void setBackground(const QString& v);
    void setKeptText(const QString& v);
    void setKeptSwitch(int v);
    void setShownStore(std::int16_t v);
    void setCcMode(std::int16_t v);

    // Every value as at the start of a run, before anything was read.
    void reset();

  signals:
    void ownAddressChanged(const QString&);
    void displayNameChanged(const QString&);
    void dateTextChanged(const QString&);
    void startupPasswordHashChanged(const QString&);
    void keepNoHistoryChanged(bool);
    void hangUpAfterReceivingChanged(bool);
    void showOnNewMailChanged(bool);
    void vipAddressChanged(const QString&);
    void checkIntervalTextChanged(const QString&);
    void cleanBeforeReceivingChanged(bool);
    void cleanWhenMemoryLowChanged(bool);
    void growthCountChanged(int);
    void standbyViewChanged(int);
    void backgroundChanged(const QString&);
    void keptTextChanged(const QString&);
    void keptSwitchChanged(int);
    void shownStoreChanged(std::int16_t);
    void ccModeChanged(std::int16_t);

  private:
    template <typename T>
    void assign(T& field, const T& value, void (ClientState::*changed)(T));
    template <typename T>
    void assign(T& field, const T& value, void (ClientState::*changed)(const T&));

    QString displayName_;
    QString dateText_;
    QString startupPasswordHash_;
    bool keepNoHistory_ = false;
    bool hangUpAfterReceiving_ = false;
    bool showOnNewMail_ = false;
    QString vipAddress_;
    QString checkIntervalText_;
    bool cleanBeforeReceiving_ = false;
    bool cleanWhenMemoryLow_ = false;
    int growthCount_ = 0;
    int standbyView_ = 0;
    QString background_;
    QString keptText_;
    int keptSwitch_ = 0;
    std::int16_t shownStore_ = 0;
    std::int16_t ccMode_ = 0;
};

// The one state of this run.
ClientState& state();

}  // namespace client
