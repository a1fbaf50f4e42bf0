#include "serial/logging.h"

Q_LOGGING_CATEGORY(lcSerial, "kt.serial")
