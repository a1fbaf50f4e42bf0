#include "central/logging.h"

Q_LOGGING_CATEGORY(lcCentral, "kt.central")
