#include "database/logging.h"

Q_LOGGING_CATEGORY(lcDatabase, "kt.database")
