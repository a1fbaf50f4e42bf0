// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// The logging category of this library: "kt.dataio".
Q_DECLARE_LOGGING_CATEGORY(lcDataIo)
