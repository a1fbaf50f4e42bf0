#include "exchange/logging.h"

Q_LOGGING_CATEGORY(lcExchange, "kt.exchange")
