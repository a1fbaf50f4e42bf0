#include "terminal/logging.h"

Q_LOGGING_CATEGORY(lcTerminal, "kt.terminal")
