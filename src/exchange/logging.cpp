// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/logging.h"

// Defines the logging category lcExchange, which logging rules address as kt.exchange.
Q_LOGGING_CATEGORY(lcExchange, "kt.exchange")
