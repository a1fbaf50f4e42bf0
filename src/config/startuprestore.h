#pragma once

class SerialPort;
class SettingsStore;
class Prompter;

// Restores the stored port configuration at start-up (the port is still closed):
// "Settings", then "CommPort", then "Handshaking", then "Echo" of section "Properties".
// A rejected Settings value ends the restore silently; a rejected CommPort is ignored;
// a rejected Handshaking value is shown to the operator and ends the restore.
void restorePortConfiguration(SerialPort &port, const SettingsStore &store, Prompter &prompter,
                              bool &echoOn);
