// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/logging.h"

// Defines the lcTerminal logging category, which filter rules address as kt.terminal.
Q_LOGGING_CATEGORY(lcTerminal, "kt.terminal")
