#pragma once
// The compose windows as the windows below them reach them: the list window's reply and
// address-book commands, and the emoticon palette's inserts.

namespace compose {

// Registers the compose windows' link (client::composeWindows()); the main window does
// at its creation. Registering again changes nothing.
void linkComposeWindows();

// Asked on every road by which the program ends (the main window's "終了" and close
// box, the standby window's closing, the reply window's "終了"): while a send runs,
// whether to end all the same, the mails not yet handed over being lost. False keeps
// the program and the send running. True when no send runs, or when the user answered
// "はい"; the send's journal is then on disk, so that the next start tells who may not
// have the mail.
bool mayEndProgram();

// Shows the emoticon palette; a palette created here puts its inserts into the compose
// and reply bodies.
void showEmoticonPalette();

}  // namespace compose
