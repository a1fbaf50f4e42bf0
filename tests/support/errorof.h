// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/errors.h"

#include <QString>

// The operator-visible text of the OperationError that f throws, or the empty text.
template <class F> QString errorOf(F &&f)
{
    try {
        f();
    } catch (const OperationError &e) {
        return e.message();
    }
    return QString();
}
