#pragma once
// The compose windows as the windows below them reach them: the list window's reply and
// address-book commands, and the emoticon palette's inserts.

namespace compose {

// Registers the compose windows' link (client::composeWindows()); the main window does
// at its creation. Registering again changes nothing.
void linkComposeWindows();

// Shows the emoticon palette; a palette created here puts its inserts into the compose
// and reply bodies.
void showEmoticonPalette();

}  // namespace compose
