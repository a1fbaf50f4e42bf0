// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program-wide transmission flag. The main window owns one and hands it to the transmitter and
// to the cancel window. cancelTransmit is false only while a transmission runs and has not been
// cancelled; the cancel window's button sets it, the transmitter tests it before each block and
// during the wait after each block.
struct TransmitState
{
    bool cancelTransmit = true;
};
