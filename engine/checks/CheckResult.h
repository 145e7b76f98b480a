#pragma once

#include "CheckNames.h"

#include <string>

namespace kelvo
{

/** The outcome of one check: a plain value, copied whole. */
struct CheckResult
{
    enum Verdict { pass = 0, warn = 1, fail = 2, unknown = 3 };

    std::string id;         // the check's id (CheckNames.h)
    std::string name;       // its Russian display name (CheckNames.h)
    int verdict = unknown;
    double value = 0.0;     // the check's number
    std::string detail_ru;
    std::string detail_en;
};

/** A result as every check begins it: the check's id and Russian name from the list of
    checks, verdict unknown, value 0, no details. */
inline CheckResult startResult (const checks::CheckName& check)
{
    CheckResult r;
    r.id = check.id;
    r.name = check.ru;
    return r;
}

} // namespace kelvo
