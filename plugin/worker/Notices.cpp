#include "Notices.h"

#include <juce_events/juce_events.h>

namespace kelvo::ui
{

void Notices::post (std::function<void()> notice)
{
    juce::MessageManager::callAsync ([token = token, notice = std::move (notice)]
    {
        // Held while the notice runs, so the owner cannot be destroyed halfway through it.
        const std::lock_guard<std::recursive_mutex> guard (token->lock);
        if (token->alive)
            notice();
    });
}

void Notices::close()
{
    const std::lock_guard<std::recursive_mutex> guard (token->lock);
    token->alive = false;
}

} // namespace kelvo::ui
