// SPDX-License-Identifier: GPL-3.0-or-later
#include "modem/logging.h"

Q_LOGGING_CATEGORY(lcModem, "kt.modem")
