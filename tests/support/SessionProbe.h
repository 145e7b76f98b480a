#pragma once

#include "Session.h"

namespace kelvo::test
{

/** What tests look at inside a Session that the view and the processor never see: its job
    planner (the bookkeeping per target, the signatures, planning without starting) and its
    worker. */
struct SessionProbe
{
    static ui::JobPlanner& planner (ui::Session& s) { return s.planner; }
    static ui::JobPlanner::Record& record (ui::Session& s, int target) { return s.planner.record (target); }
    static ui::Worker& worker (ui::Session& s) { return s.worker; }
};

} // namespace kelvo::test
