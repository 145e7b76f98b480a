#include "OpenedChains.h"

namespace kelvo::cli
{

void closeOpenedChains() {}

} // namespace kelvo::cli
