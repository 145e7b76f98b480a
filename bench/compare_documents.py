#!/usr/bin/env python3
"""Compares KelvoCli measurement documents written before and after a change.

    compare_documents.py BEFORE AFTER          two documents
    compare_documents.py BEFORE_DIR AFTER_DIR  every *.json of BEFORE_DIR with its namesake

For example, with an earlier build in old/ and the current one in build/:

    old/cli/KelvoCli measure ref#3 --out=before/ref3.json
    build/cli/KelvoCli measure ref#3 --out=after/ref3.json
    bench/compare_documents.py before after

By default every value must be equal, except those that legitimately change from one run to
the next: the time of measurement and the measured processing times. Numbers are compared as
the document writes them; for each document the number of differing values and the largest
relative difference |a - b| / max(|a|, |b|) are printed. Exit status 1 when anything differs
(or beyond --tolerance, when one is given), or a document or a key is missing.

With --rounding, values may move by rounding only, and each field that moved is listed with
its largest change:
  - texts, flags ("detected", "valid", "steady", ...), whole numbers and the below-limit mark
    -999 (a value not measured or below its limit) must be equal;
  - a level at the noise floor may move by up to --floor-tolerance dB (default 0.5): a noise,
    limit or floor field, or a level at or below --floor-db (default -120 dB) on both sides
    (the method's own floor lies near -150 dB, set by the devices' single-precision samples;
    a Hammerstein kernel of order n, given per unit amplitude, counts (n - 1) times the test
    level lower, where the signal carried it);
  - any other level (a key ending in "db", and the static curve's "in" and "out") within
    1e-9 relative or 1e-6 dB;
  - a phase within 1e-9 relative or the angle of the same complex change as its level may
    make: 6.6e-6 degrees beside a level that must stay within 1e-6 dB, 3.4 degrees beside a
    level at the floor (0.5 dB) or below its limit (3.4 degrees);
  - any other number within 1e-9 relative.
"""

import argparse
import collections
import json
import math
import os
import re
import sys

# Keys whose values are timings or dates: they differ between any two runs.
VOLATILE = {("measured_at",), ("perf_curve", "p50_pct"), ("perf_curve", "p99_pct"), ("perf_curve", "max_pct")}

# The mark of a value that was not measured or lies below its limit.
MARK = -999

RELATIVE = 1e-9
LEVEL_DB = 1e-6
# The angle, in degrees, of a complex change whose magnitude part is `db` decibels.
def angle_of(db):
    return math.degrees(10 ** (db / 20.0) - 1.0)

# Each phase field and the level that belongs to the same value.
PHASE_LEVEL = {"hammer_phase": "hammer_db", "phase_deg": "mag_db"}


def volatile(path):
    keys = tuple(p for p in path if isinstance(p, str))
    return any(keys[-len(v):] == v for v in VOLATILE)


def is_level(path):
    keys = [p for p in path if isinstance(p, str)]
    if not keys:
        return False
    return keys[-1].endswith("db") or (len(keys) >= 2 and keys[-2] == "static" and keys[-1] in ("in", "out"))


def names_floor(path):
    keys = [p for p in path if isinstance(p, str)]
    return bool(keys) and re.search(r"limit|noise|floor", keys[-1]) is not None


def pattern(path):
    return "/".join(p if isinstance(p, str) else "#" for p in path)


class Comparison:
    def __init__(self, rounding=False, floor_db=-120.0, floor_tolerance=0.5):
        self.values = 0
        self.differing = 0
        self.max_relative = 0.0
        self.worst = None
        self.structural = []
        self.rounding = rounding
        self.floor_db = floor_db
        self.floor_tolerance = floor_tolerance
        # (pattern, class) -> [count, largest |a - b|, largest relative, classes, failures, example]
        self.moved = collections.OrderedDict()
        self.failures = []
        self.root_before = None

    def lookup(self, root, path):
        node = root
        for p in path:
            try:
                node = node[p]
            except (KeyError, IndexError, TypeError):
                return None
        return node

    def referred(self, path, value):
        """A level as it stands against the floor: a Hammerstein kernel of order n is given per
        unit amplitude, (n - 1) times the test level (dBFS) above what the signal carried."""
        if len(path) >= 3 and path[0] == "hammer" and path[1] in ("hammer_db", "hammer_limit_db") \
                and isinstance(path[2], int):
            level = self.root_before.get("level") if isinstance(self.root_before, dict) else None
            if isinstance(level, (int, float)):
                return value + path[2] * level
        return value

    def at_floor(self, path, a, b):
        return names_floor(path) or (self.referred(path, a) <= self.floor_db and self.referred(path, b) <= self.floor_db)

    def classify(self, path, a, b):
        """The class of a numeric pair and whether it passes."""
        diff = abs(a - b)
        scale = max(abs(a), abs(b))
        rel = diff / scale if scale > 0 and math.isfinite(scale) else math.inf
        if a == MARK or b == MARK:
            return "mark", False
        if isinstance(a, int) and isinstance(b, int) and not is_level(path):
            return "whole number", False
        if is_level(path):
            if self.at_floor(path, a, b):
                return "floor level", diff <= self.floor_tolerance
            return "level", rel <= RELATIVE or diff <= LEVEL_DB
        key = path[-1] if isinstance(path[-1], str) else [p for p in path if isinstance(p, str)][-1]
        if key in PHASE_LEVEL:
            level_path = tuple(PHASE_LEVEL[key] if p == key else p for p in path)
            la = self.lookup(self.root_before, level_path)
            lb = self.lookup(self.root_after, level_path)
            floor = (not isinstance(la, (int, float)) or not isinstance(lb, (int, float)) or la == MARK or lb == MARK
                     or self.at_floor(level_path, la, lb))
            if floor:
                return "floor phase", diff <= angle_of(self.floor_tolerance)
            return "phase", rel <= RELATIVE or diff <= angle_of(LEVEL_DB)
        return "number", rel <= RELATIVE

    def number(self, path, a, b):
        self.values += 1
        if a == b or (isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b)):
            return
        self.differing += 1
        scale = max(abs(a), abs(b))
        rel = abs(a - b) / scale if scale > 0 and math.isfinite(scale) else math.inf
        if rel > self.max_relative or self.worst is None:
            self.max_relative = max(rel, self.max_relative)
            self.worst = (path, a, b)
        if not self.rounding:
            return
        kind, ok = self.classify(path, a, b)
        entry = self.moved.setdefault((pattern(path), kind), [0, 0.0, 0.0, set(), 0, None])
        entry[0] += 1
        if abs(a - b) >= entry[1]:
            entry[1] = abs(a - b)
            entry[5] = (path, a, b)
        entry[2] = max(entry[2], rel)
        entry[3].add(kind)
        if not ok:
            entry[4] += 1
            self.failures.append(("/".join(map(str, path)), "%s %r -> %r" % (kind, a, b)))

    def walk(self, a, b, path=()):
        if volatile(path):
            return
        if isinstance(a, dict) and isinstance(b, dict):
            for k in sorted(set(a) | set(b)):
                if k not in a or k not in b:
                    self.structural.append(("/".join(map(str, path + (k,))), "missing on one side"))
                else:
                    self.walk(a[k], b[k], path + (k,))
        elif isinstance(a, list) and isinstance(b, list):
            if len(a) != len(b):
                self.structural.append(("/".join(map(str, path)), "lengths %d and %d" % (len(a), len(b))))
            for i, (x, y) in enumerate(zip(a, b)):
                self.walk(x, y, path + (i,))
        elif isinstance(a, bool) or isinstance(b, bool) or not isinstance(a, (int, float)) or not isinstance(b, (int, float)):
            self.values += 1
            if a != b:
                self.differing += 1
                self.structural.append(("/".join(map(str, path)), "%r and %r" % (a, b)))
        else:
            self.number(path, a, b)


def compare(before, after, tolerance, args):
    with open(before, encoding="utf-8") as f:
        a = json.load(f)
    with open(after, encoding="utf-8") as f:
        b = json.load(f)
    c = Comparison(args.rounding, args.floor_db, args.floor_tolerance)
    c.root_before, c.root_after = a, b
    c.walk(a, b)
    name = os.path.basename(after)
    if c.differing == 0 and not c.structural:
        print("%-16s identical (%d values)" % (name, c.values))
        return True
    if args.rounding:
        ok = not c.structural and not c.failures
        print("%-16s %d of %d values moved%s" % (name, c.differing, c.values, "" if ok else "  <-- FAILS"))
        for (field, kind), (count, largest, rel, kinds, failed, example) in sorted(c.moved.items()):
            path, x, y = example
            print("    %-30s %-12s %6d moved, by up to %.3g (%.3g relative)%s; largest at %s: %r -> %r" %
                  (field, kind, count, largest, rel, "" if failed == 0 else ", %d OUTSIDE" % failed,
                   "/".join(map(str, path)), x, y))
        for where, what in (c.structural + c.failures)[:10]:
            print("    FAILS %s: %s" % (where, what))
        return ok
    ok = not c.structural and c.max_relative <= tolerance
    print("%-16s %d of %d values differ, largest relative difference %.3g%s" %
          (name, c.differing, c.values, c.max_relative, "" if ok else "  <-- FAILS"))
    if c.worst is not None:
        print("    worst at %s: %r -> %r" % ("/".join(map(str, c.worst[0])), c.worst[1], c.worst[2]))
    for where, what in c.structural[:10]:
        print("    %s: %s" % (where, what))
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--tolerance", type=float, default=0.0,
                        help="largest relative difference accepted (default 0: equal)")
    parser.add_argument("--rounding", action="store_true",
                        help="accept changes by rounding only, by the classes above, and list what moved")
    parser.add_argument("--floor-db", type=float, default=-120.0,
                        help="with --rounding: levels at or below this count as the noise floor (default -120)")
    parser.add_argument("--floor-tolerance", type=float, default=0.5,
                        help="with --rounding: dB a level at the noise floor may move (default 0.5)")
    args = parser.parse_args()

    if os.path.isdir(args.before):
        names = sorted(n for n in os.listdir(args.before) if n.endswith(".json"))
        pairs = [(os.path.join(args.before, n), os.path.join(args.after, n)) for n in names]
    else:
        pairs = [(args.before, args.after)]

    ok = True
    for before, after in pairs:
        if not os.path.exists(after):
            print("%-16s missing" % os.path.basename(after))
            ok = False
            continue
        ok = compare(before, after, args.tolerance, args) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
