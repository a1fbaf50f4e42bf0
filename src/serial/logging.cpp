// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/logging.h"

// Defines the logging category lcSerial, whose messages carry the name kt.serial.
Q_LOGGING_CATEGORY(lcSerial, "kt.serial")
