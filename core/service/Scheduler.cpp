#include "core/service/Scheduler.h"
