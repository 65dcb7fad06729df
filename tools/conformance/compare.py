#!/usr/bin/env python3
"""Compares two result files of the conformance program, the first taken as the
reference (Direct3D 8 on Wine or Windows), the second measured on the stand-in.

A line is "<name> <tolerance> <values...>"; the values agree when each differs by at
most the larger of the two tolerances. An "error" line in either file is a failure.
Measurements listed in documented_differences.txt beside this file are not compared.
Exit code 0 when every measurement of the reference agrees.
"""
import os
import sys


def read_results(path):
    results, errors = {}, []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "error":
                errors.append(" ".join(fields[1:]))
                continue
            results[fields[0]] = (int(fields[1]), [int(v) for v in fields[2:]])
    return results, errors


DOCUMENTED = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          "documented_differences.txt")


def documented_differences(path=DOCUMENTED):
    """{name: reason} of the differences that are known and explained."""
    known = {}
    with open(path) as f:
        for line in f:
            fields = line.split(None, 1)
            if fields and not fields[0].startswith("#"):
                known[fields[0]] = fields[1].strip() if len(fields) > 1 else ""
    return known


def disagreements(reference, measured, documented=None):
    """Yields one line of text for each measurement that does not agree and is not
    a documented difference."""
    documented = documented_differences() if documented is None else documented
    for name, (tol_ref, want) in reference.items():
        if name in documented:
            continue
        if name not in measured:
            yield f"{name}: missing (reference {want})"
            continue
        tol_got, got = measured[name]
        tol = max(tol_ref, tol_got)
        if len(got) != len(want) or any(abs(a - b) > tol for a, b in zip(want, got)):
            yield f"{name}: reference {want}, measured {got} (tolerance {tol})"


def main(argv):
    if len(argv) != 3:
        print(f"usage: {argv[0]} REFERENCE MEASURED", file=sys.stderr)
        return 2
    (reference, ref_errors), (measured, got_errors) = map(read_results, argv[1:])
    problems = [f"reference error: {e}" for e in ref_errors]
    problems += [f"measured error: {e}" for e in got_errors]
    documented = documented_differences()
    differing = list(disagreements(reference, measured, documented))
    problems += differing
    for p in problems:
        print(p)
    skipped = sum(1 for name in reference if name in documented)
    agreed = len(reference) - len(differing) - skipped
    print(f"conformance: {agreed} of {len(reference)} measurements agree, {skipped} documented")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
