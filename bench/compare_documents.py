#!/usr/bin/env python3
"""Compares KelvoCli measurement documents written before and after a change.

    compare_documents.py BEFORE AFTER          two documents
    compare_documents.py BEFORE_DIR AFTER_DIR  every *.json of BEFORE_DIR with its namesake

For example, with an earlier build in old/ and the current one in build/:

    old/cli/KelvoCli measure ref#3 --out=before/ref3.json
    build/cli/KelvoCli measure ref#3 --out=after/ref3.json
    bench/compare_documents.py before after

Every value must be equal, except those that legitimately change from one run to the next:
the time of measurement and the measured processing times. Numbers are compared as the
document writes them; for each document the number of differing values and the largest
relative difference |a - b| / max(|a|, |b|) are printed. Exit status 1 when anything differs
(or beyond --tolerance, when one is given), or a document or a key is missing.
"""

import argparse
import json
import math
import os
import sys

# Keys whose values are timings or dates: they differ between any two runs.
VOLATILE = {("measured_at",), ("perf_curve", "p50_pct"), ("perf_curve", "p99_pct"), ("perf_curve", "max_pct")}


def volatile(path):
    keys = tuple(p for p in path if isinstance(p, str))
    return any(keys[-len(v):] == v for v in VOLATILE)


class Comparison:
    def __init__(self):
        self.values = 0
        self.differing = 0
        self.max_relative = 0.0
        self.worst = None
        self.structural = []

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


def compare(before, after, tolerance):
    with open(before, encoding="utf-8") as f:
        a = json.load(f)
    with open(after, encoding="utf-8") as f:
        b = json.load(f)
    c = Comparison()
    c.walk(a, b)
    name = os.path.basename(after)
    if c.differing == 0 and not c.structural:
        print("%-16s identical (%d values)" % (name, c.values))
        return True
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
        ok = compare(before, after, args.tolerance) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
