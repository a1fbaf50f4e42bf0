// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/logging.h"

// Defines the log category kt.common, under which StepTrap reports its failed steps.
Q_LOGGING_CATEGORY(lcCommon, "kt.common")
