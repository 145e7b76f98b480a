#pragma once

#include "ChainDevice.h"
#include "ChainRequest.h"
#include "SlotSyntax.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

/** The process-wide cache of opened chains. A serving KelvoCli gets many requests for the
    same chain; the cache keeps up to four chains open between them so that plug-ins are not
    reopened each time. Main thread only; not locked. */
namespace kelvo::cli
{

/** One cached chain. Shared: the cache holds one owner and every request that uses the chain
    holds another, so that emptying the cache in the middle of a request (a difference
    measurement whose second chain is a miss on a full cache) never deletes devices the
    request is still driving. */
struct Opened
{
    std::vector<std::unique_ptr<Device>> devices; // the slots in chain order, owned
    ChainDevice chain;                            // the same devices in series
    std::vector<juce::MemoryBlock> states;        // per slot: the state blob last applied, or empty
};

/** More chains than this, and the whole cache is emptied before the next one is opened. */
inline constexpr size_t kMaxOpened = 4;

/** Cached chains by key (see chainKey()). */
extern std::map<juce::String, std::shared_ptr<Opened>> gOpened;

/** The cache key of a chain: its option (which chain), sample rate, block size, raw
    --index= text and the head of every slot, joined by "|". States and settings are not part
    of it: requests that differ only in those share one chain. */
juce::String chainKey (const ChainRequest& request, double sampleRate, int blockSize);

/** The chain `request` names, from the cache or newly opened (see openChain()). On a
    cache hit nothing is reopened or re-prepared: the plug-in slots get their slot text
    applied again (a state file whose bytes equal the last applied blob is not resent;
    settings and --set= values always are). Null on failure, reported as by openChain(); a
    failed hit stays cached. The chain lives as long as the returned owner or the cache
    holds it, whichever is longer. */
std::shared_ptr<Opened> openChainCached (const ChainRequest& request, double sampleRate, int blockSize);

/** Drops every cached chain and leaves the cache empty; a chain no request holds any more is
    destroyed at once. Hosted plug-ins must go while the framework is still initialised, so
    main() calls this before it ends, when no request holds a chain. */
void closeOpenedChains();

} // namespace kelvo::cli
