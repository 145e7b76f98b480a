#include "Commands.h"
#include "Options.h"

namespace kelvo::cli
{

// Not built yet: answers with the usage status.
int serve() { return usage(); }

} // namespace kelvo::cli
