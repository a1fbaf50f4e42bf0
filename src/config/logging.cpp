// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/logging.h"

// Defines the log category kt.config, which can be filtered separately from kt.common.
Q_LOGGING_CATEGORY(lcConfig, "kt.config")
