// SPDX-License-Identifier: GPL-3.0-or-later
#include "central/logging.h"

// Messages in this category can be filtered by Qt's logging rules.
Q_LOGGING_CATEGORY(lcCentral, "kt.central")
