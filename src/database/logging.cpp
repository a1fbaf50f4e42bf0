// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/logging.h"

// Defines the logging category under which database messages are filtered.
Q_LOGGING_CATEGORY(lcDatabase, "kt.database")
