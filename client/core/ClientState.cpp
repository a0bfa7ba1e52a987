/*
 * Stores the values that windows share and tells listeners when one changes. Every setter hands
 * its field, the new value and the matching signal to assign, which compares, stores and then
 * emits. The own address takes the same path but is stored in the account, so code that writes the
 * account field directly sends no signal. Setters belong on the GUI thread; the send engine's host
 * switches to it before calling one.
 */
#include "ClientState.h"

#include "Account.h"
#include "text/Strings.h"

namespace client {

// Two overloads exist because signals carry numbers and switches by value but texts by const
// reference; the signal's signature selects the overload.
template <typename T>
void ClientState::assign(T& field, const T& value, void (ClientState::*changed)(T)) {
    // Only a real change is told: a view that writes back what it was shown stops here.
    if (field == value) return;
    // Stored before the signal goes out, so a directly connected slot that calls the getter finds
    // the new value, and one that sets the same value again ends at the comparison.
    field = value;
    emit(this->*changed)(field);
}

template <typename T>
void ClientState::assign(T& field, const T& value, void (ClientState::*changed)(const T&)) {
    if (field == value) return;
    field = value;
    emit(this->*changed)(field);
}

int ClientState::checkInterval() const {
    // Only a whole number counts; a text that is none ("5分") means no automatic check.
    bool isNumber = false;
    // toInt also fails on a number too large for an int, so such a text gives 0 too, as do "0" and
    // "-3"; " 5 " gives 5.
    const int minutes = text::trimBlanks(checkIntervalText_).toInt(&isNumber);
    return isNumber && minutes > 0 ? minutes : 0;
}

const QString& ClientState::ownAddress() const { return account::current().OwnAddress; }

void ClientState::setOwnAddress(const QString& v) {
    assign(account::current().OwnAddress, v, &ClientState::ownAddressChanged);
}
void ClientState::setDisplayName(const QString& v) {
    assign(displayName_, v, &ClientState::displayNameChanged);
}
void ClientState::setDateText(const QString& v) {
    assign(dateText_, v, &ClientState::dateTextChanged);
}
void ClientState::setStartupPasswordHash(const QString& v) {
    assign(startupPasswordHash_, v, &ClientState::startupPasswordHashChanged);
}
void ClientState::setKeepNoHistory(bool v) {
    assign(keepNoHistory_, v, &ClientState::keepNoHistoryChanged);
}
void ClientState::setHangUpAfterReceiving(bool v) {
    assign(hangUpAfterReceiving_, v, &ClientState::hangUpAfterReceivingChanged);
}
void ClientState::setShowOnNewMail(bool v) {
    assign(showOnNewMail_, v, &ClientState::showOnNewMailChanged);
}
void ClientState::setVipAddress(const QString& v) {
    assign(vipAddress_, v, &ClientState::vipAddressChanged);
}
// The text is compared, not the minutes: going from "5" to "05" sends the signal although
// checkInterval() stays 5.
void ClientState::setCheckIntervalText(const QString& v) {
    assign(checkIntervalText_, v, &ClientState::checkIntervalTextChanged);
}
void ClientState::setCleanBeforeReceiving(bool v) {
    assign(cleanBeforeReceiving_, v, &ClientState::cleanBeforeReceivingChanged);
}
void ClientState::setCleanWhenMemoryLow(bool v) {
    assign(cleanWhenMemoryLow_, v, &ClientState::cleanWhenMemoryLowChanged);
}
void ClientState::setGrowthCount(int v) {
    assign(growthCount_, v, &ClientState::growthCountChanged);
}
void ClientState::setStandbyView(int v) {
    assign(standbyView_, v, &ClientState::standbyViewChanged);
}
void ClientState::setBackground(const QString& v) {
    assign(background_, v, &ClientState::backgroundChanged);
}
void ClientState::setKeptText(const QString& v) {
    assign(keptText_, v, &ClientState::keptTextChanged);
}
void ClientState::setKeptSwitch(int v) { assign(keptSwitch_, v, &ClientState::keptSwitchChanged); }
void ClientState::setShownStore(std::int16_t v) {
    assign(shownStore_, v, &ClientState::shownStoreChanged);
}
// Moving from one Cc entry mode to the other sets 1 again, which sends no signal.
void ClientState::setCcMode(std::int16_t v) { assign(ccMode_, v, &ClientState::ccModeChanged); }

// Goes through the setters so that views follow, with a signal only for values that differ. They
// go out one by one, so a slot reading another value midway may still find the old one. A new
// field needs its own line here.
void ClientState::reset() {
    // This empties the address in the account as well; the account's servers and login stay as
    // they are.
    setOwnAddress({});
    setDisplayName({});
    setDateText({});
    setStartupPasswordHash({});
    setKeepNoHistory(false);
    setHangUpAfterReceiving(false);
    setShowOnNewMail(false);
    setVipAddress({});
    setCheckIntervalText({});
    setCleanBeforeReceiving(false);
    setCleanWhenMemoryLow(false);
    setGrowthCount(0);
    setStandbyView(0);
    setBackground({});
    setKeptText({});
    setKeptSwitch(0);
    setShownStore(0);
    setCcMode(0);
}

// Created by the first call and owned, as a QObject, by the thread that makes it, so that call has
// to come from the GUI thread.
ClientState& state() {
    static ClientState s;
    return s;
}

}  // namespace client
