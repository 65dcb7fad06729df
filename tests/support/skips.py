#!/usr/bin/python3
"""The skips a test may make, from tests/README.md's list, and the test command's table
of the skips of one run.

  skips.py check REASON          exit 0 where REASON holds on this machine, 1 where not
  skips.py table [--junit NAME=FILE]... [--stage NAME STATUS LOG]...

table reads CTest's JUnit files (--output-junit) and the logs of the stages run outside
CTest (with their exit status: 77 is a skip), prints one row per skip with its reason
and whether the reason holds here, and exits 1 when any row's does not, or names none.
A skip is a line "[skip: REASON] why" in a test's output; a test that CTest counts as
skipped without one is a row with no reason.
"""

import argparse
import glob
import os
import re
import subprocess
import sys
import urllib.error
import urllib.request
import xml.etree.ElementTree as ElementTree

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "README.md")
MARKER = re.compile(r"\[skip: ([^\]\s]*)\] ?([^\n]*)")
ARCHIVE_TIMEOUT = 20.0


def reasons():
    """The reasons of tests/README.md's table, in its order."""
    with open(README) as handle:
        return re.findall(r"^\| `([a-z0-9-]+)` \|", handle.read(), re.M)


def marker(reason, detail):
    if reason not in reasons():
        raise ValueError("%s is not a reason of tests/README.md" % reason)
    return "[skip: %s] %s" % (reason, detail)


def find(text):
    """[(reason, detail)] of the skip lines in a test's output, each once."""
    found = []
    for reason, detail in MARKER.findall(text or ""):
        # unittest quotes a skip's message: "skipped '[skip: ...] ...'".
        item = (reason, detail.strip().rstrip("'\""))
        if item not in found:
            found.append(item)
    return found


# --- the checks, one per reason ---------------------------------------------------


def _not_root():
    uid = os.geteuid()
    return uid != 0, "user id %d" % uid


def _no_i386():
    try:
        arch = subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return False, "no dpkg to ask (not a Debian system: not a reason of the list)"
    return arch not in ("amd64", "i386"), "dpkg's architecture is %s" % arch


def archive_url():
    """The Release file of the first Debian archive apt uses (not the security one), or
    of VELMORIN_ARCHIVE where that names one."""
    base = os.environ.get("VELMORIN_ARCHIVE")
    if not base:
        uris = []
        for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")) + [
                "/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
            try:
                with open(path) as handle:
                    text = handle.read()
            except OSError:
                continue
            uris += re.findall(r"^URIs:\s*(\S+)", text, re.M)
            uris += re.findall(r"^deb\s+(?:\[[^]]*\]\s+)?(\S+)", text, re.M)
        uris = [uri for uri in uris if "security" not in uri]
        base = uris[0] if uris else "http://deb.debian.org/debian"
    codename = "stable"
    try:
        with open("/etc/os-release") as handle:
            codename = re.search(r"^VERSION_CODENAME=(\S+)", handle.read(), re.M).group(1)
    except (OSError, AttributeError):
        pass
    return "%s/dists/%s/Release" % (base.rstrip("/"), codename)


def _archive_unreachable():
    url = archive_url()
    try:
        with urllib.request.urlopen(url, timeout=ARCHIVE_TIMEOUT) as answer:
            return False, "%s answers (%d)" % (url, answer.status)
    except (urllib.error.URLError, OSError, ValueError) as error:
        return True, "%s: %s" % (url, error)


CHECKS = {"not-root": _not_root, "no-i386": _no_i386, "archive-unreachable": _archive_unreachable}


_seen = {}  # each reason is checked once a run: the archive's answer takes a while


def holds(reason):
    """(True where the reason holds on this machine, what was seen)."""
    cache = _seen
    if reason not in cache:
        if reason not in reasons():
            cache[reason] = (False, "not a reason of tests/README.md")
        elif reason not in CHECKS:
            cache[reason] = (False, "tests/README.md names it, skips.py has no check for it")
        else:
            cache[reason] = CHECKS[reason]()
    return cache[reason]


# --- the table --------------------------------------------------------------------


def _last_lines(text, count=3):
    lines = [line.strip() for line in (text or "").splitlines() if line.strip()]
    return " | ".join(lines[-count:]) or "(no output)"


def rows_of_junit(where, path):
    """(where, test, reason, detail) of one CTest JUnit file."""
    rows = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        output = case.findtext("system-out") or ""
        found = find(output)
        for reason, detail in found:
            rows.append((where, case.get("name"), reason, detail))
        if case.get("status") == "notrun" and not found:
            skipped = case.find("skipped")
            why = skipped.get("message") if skipped is not None else "not run"
            rows.append((where, case.get("name"), None, "%s: %s" % (why, _last_lines(output))))
    return rows


def rows_of_stage(where, status, path):
    try:
        with open(path, errors="replace") as handle:
            text = handle.read()
    except OSError:
        text = ""
    rows = [(where, "(stage)", reason, detail) for reason, detail in find(text)]
    if status == 77 and not rows:
        rows.append((where, "(stage)", None, "exit 77: %s" % _last_lines(text)))
    return rows


def judge(rows):
    """[(row, allowed, why)]."""
    judged = []
    for row in rows:
        reason = row[2]
        if reason is None:
            judged.append((row, False, "names no reason of tests/README.md"))
        else:
            allowed, seen = holds(reason)
            judged.append((row, allowed, ("holds here: " if allowed else "does not hold here: ")
                           + seen))
    return judged


def print_table(judged, out=None):
    out = out or sys.stdout
    if not judged:
        print("== skipped: none", file=out)
        return
    print("== skipped: %d (reasons: tests/README.md)" % len(judged), file=out)
    for (where, test, reason, detail), allowed, why in judged:
        print("  %-10s %-40s [skip: %s] %s" % (where, test, reason or "?", detail), file=out)
        print("  %-10s %-40s -> %s (%s)" % ("", "", "allowed" if allowed else "NOT ALLOWED", why),
              file=out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    check = commands.add_parser("check")
    check.add_argument("reason")
    table = commands.add_parser("table")
    table.add_argument("--junit", action="append", default=[], metavar="NAME=FILE")
    table.add_argument("--stage", action="append", nargs=3, default=[],
                       metavar=("NAME", "STATUS", "LOG"))
    options = parser.parse_args(argv)

    if options.command == "check":
        allowed, seen = holds(options.reason)
        print("%s: %s" % (options.reason, seen))
        return 0 if allowed else 1

    rows = []
    for item in options.junit:
        where, _, path = item.partition("=")
        if os.path.exists(path):
            rows += rows_of_junit(where, path)
    for where, status, path in options.stage:
        rows += rows_of_stage(where, int(status), path)
    unique = []
    for row in rows:
        if row not in unique:
            unique.append(row)
    judged = judge(unique)
    print_table(judged)
    return 0 if all(allowed for _row, allowed, _why in judged) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
