// SPDX-License-Identifier: GPL-3.0-or-later
#include "signing/logging.h"

// Defines the logging category kt.signing, which logging filter rules can address.
Q_LOGGING_CATEGORY(lcSigning, "kt.signing")
