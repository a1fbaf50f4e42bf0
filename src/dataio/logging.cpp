// SPDX-License-Identifier: GPL-3.0-or-later
#include "dataio/logging.h"

// Defines the category object behind the lcDataIo() function the header declares.
Q_LOGGING_CATEGORY(lcDataIo, "kt.dataio")
