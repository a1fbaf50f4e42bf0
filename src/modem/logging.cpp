#include "modem/logging.h"

Q_LOGGING_CATEGORY(lcModem, "kt.modem")
