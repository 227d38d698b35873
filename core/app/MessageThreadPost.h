#pragma once

#include "core/service/Scheduler.h"

namespace ravu::core
{

/** The post function that queues a call to the framework's message thread; any thread. */
PostFunction messageThreadPost();

} // namespace ravu::core
