#pragma once

namespace kelvo::cli
{

/** Destroys every cached chain and leaves the cache empty. */
void closeOpenedChains();

} // namespace kelvo::cli
