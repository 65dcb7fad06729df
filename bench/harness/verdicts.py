"""How the benchmark table judges a row: the ratios of paired measurements, their
spread, and whether the row's target is met, NOT met or not decided, or the row is
not measured at all.

Pure: values in, text out, no processes and no clocks, so that tests/bench can feed
these functions what a broken or noisy measurement gives. A time, a rate or a size
that is zero or negative is never a result: a row holding one says so and is not met.
"""
import math
import statistics

MET = "met"
NOT_MET = "NOT met"
NOT_DECIDED = "not decided"
NOT_MEASURED = "not measured"


def not_positive(ours, theirs):
    """How many of the paired measurements (either side) are zero, negative or not a
    number."""
    return sum(1 for a, b in zip(ours, theirs) for v in (a, b) if not v > 0)


def pair_ratios(ours, theirs):
    """ours / theirs for each pair whose two measurements are both positive."""
    return [a / b for a, b in zip(ours, theirs) if a > 0 and b > 0]


def meets(ratio, target):
    """Whether a ratio meets a target written as the table shows it: "<= 1.2",
    ">= 0.95"."""
    op, bound = target.split()
    if op == "<=":
        return ratio <= float(bound)
    if op == ">=":
        return ratio >= float(bound)
    raise ValueError("unknown target %r" % target)


def _refuse(ours, theirs, lost=0):
    """The verdict of a row that cannot be judged, or None when it can. lost: the
    pairs run but left out of ours and theirs (a side measured nothing)."""
    count = min(len(ours), len(theirs))
    if count == 0:
        return "%s: %s" % (NOT_MEASURED, lost_text(lost, 0)) if lost else NOT_MEASURED
    bad = not_positive(ours, theirs)
    if bad:
        return "%s: %d of %d measurements not positive" % (NOT_MET, bad, 2 * count)
    return _too_many_lost(lost, count)


def lost_text(lost, kept, what="pairs"):
    """How many pairs (or runs) of a row were lost (a run that ended before it
    measured anything), as the row says it; empty when none were."""
    return "%d of %d %s lost" % (lost, lost + kept, what) if lost else ""


def _too_many_lost(lost, kept, what="pairs"):
    """not decided when more than one pair in five was lost: the pairs that are left
    are then those of the runs that happened to work, not a sample of the program."""
    if lost and lost * 5 > lost + kept:
        return "%s: %s" % (NOT_DECIDED, lost_text(lost, kept, what))
    return None


def _with_lost(verdict, lost, kept, what="pairs"):
    return "%s (%s)" % (verdict, lost_text(lost, kept, what)) if lost else verdict


def with_lost(verdict, lost, kept):
    """A verdict reached on the kept runs of a row whose other runs were lost (a row
    that judges several measurements of each run: lost and kept count runs): not
    decided when more than one run in five was lost, else the verdict saying how many.
    A verdict that judged nothing (not measured, a measurement not positive) stands."""
    if lost and not kept:
        return "%s: %s" % (NOT_MEASURED, lost_text(lost, kept, "runs"))
    if not lost or not decided(verdict) or verdict.startswith(NOT_MET + ":"):
        return _with_lost(verdict, lost, kept, "runs")
    return _too_many_lost(lost, kept, "runs") or _with_lost(verdict, lost, kept, "runs")


def median_verdict(ours, theirs, target, lost=0):
    """met / NOT met by the median of the per-pair ratios against target. lost: the
    pairs run but left out of ours and theirs (a side measured nothing)."""
    refused = _refuse(ours, theirs, lost)
    if refused:
        return refused
    verdict = MET if meets(statistics.median(pair_ratios(ours, theirs)), target) else NOT_MET
    return _with_lost(verdict, lost, len(ours))


def whole_reference_verdict(ours, whole, steps, needed, target, tolerance=0.25, lost=0):
    """median_verdict of ours against a reference timed whole (one loop doing every
    step) and step by step: not measured when a reference run did not time one of the
    needed steps, or when its whole costs less than (1 - tolerance) of its steps' sum,
    as a loop that skipped a step would. whole: per-pair times; steps: per-pair dicts
    of step name to time."""
    lacking = sorted({name for run in steps for name in needed if not run.get(name, 0) > 0})
    if lacking or len(steps) != len(whole):
        return "%s: the reference did not time %s" % (
            NOT_MEASURED, ", ".join(lacking) or "every step")
    if whole and all(w > 0 for w in whole):
        summed = statistics.median(sum(run[name] for name in needed) for run in steps)
        if statistics.median(whole) < (1 - tolerance) * summed:
            return "%s: the reference's whole load (%.2f) is less than its steps (%.2f)" % (
                NOT_MEASURED, statistics.median(whole), summed)
    return median_verdict(ours, whole, target, lost)


def median_interval(values, confidence=0.95):
    """A distribution-free interval for the median of values: from the k-th smallest
    to the k-th largest, with k as large as still covers the true median with at least
    the given confidence (the sign test's binomial). None when there are too few values
    for any interval at that confidence (fewer than 6 at 95 %)."""
    n = len(values)
    ordered = sorted(values)
    k = 0
    # The interval [k+1-th smallest, k+1-th largest] misses the median when k or
    # fewer values fall on one side of it: twice P(Binomial(n, 1/2) <= k).
    while k < n // 2:
        miss = 2 * sum(math.comb(n, i) for i in range(k + 1)) / 2 ** n
        if 1 - miss < confidence:
            break
        k += 1
    if k == 0:
        return None
    return ordered[k - 1], ordered[n - k]


def decided(verdict):
    """Whether a verdict is met or NOT met, not a refusal or an open question."""
    return verdict.split(":")[0].split(" (")[0] in (MET, NOT_MET)


def spread_verdict(ours, theirs, target, lost=0, confidence=0.95):
    """met / NOT met only when the interval of the median ratio lies wholly on one side
    of target; otherwise not decided, saying why. The interval is the whole margin: a
    ratio far from the target needs no narrower interval than one that is near it.
    Returns (verdict, interval or None)."""
    refused = _refuse(ours, theirs, lost)
    if refused:
        return refused, None
    ratios = pair_ratios(ours, theirs)
    interval = median_interval(ratios, confidence)
    if interval is None:
        return "%s: %d pairs are too few for a %.0f %% interval" % (
            NOT_DECIDED, len(ratios), confidence * 100), None
    low, high = interval
    if meets(low, target) and meets(high, target):
        return _with_lost(MET, lost, len(ours)), interval
    if not meets(low, target) and not meets(high, target):
        return _with_lost(NOT_MET, lost, len(ours)), interval
    return "%s: the interval reaches across %s" % (NOT_DECIDED, target), interval


def mean_rate(times_ns):
    """Frames per second over the time a run's presents span: frames / seconds, so that
    every stall counts, where a median interval would pass over a stall that comes
    every few frames. None for fewer than two presents or no time between them."""
    if len(times_ns) < 2 or not times_ns[-1] > times_ns[0]:
        return None
    return (len(times_ns) - 1) / ((times_ns[-1] - times_ns[0]) / 1e9)


def percentile(values, fraction):
    """The nearest-rank percentile (fraction 0.99: the 99th) of values: a value that
    was measured, the smallest that at least that fraction of them do not exceed.
    None for no values."""
    if not values:
        return None
    ordered = sorted(values)
    return ordered[max(0, math.ceil(fraction * len(ordered)) - 1)]


def refresh_verdict(rates, refresh_hz, tolerance, lost=0):
    """Frames per second of a paced run against the refresh rate the display reports:
    met within tolerance (a fraction) of it. A display that reports no rate gives no
    verdict: a rate made up in its place would judge the program by its own guess.
    lost: the runs that gave no rate, as with_lost counts them."""
    if not refresh_hz or not refresh_hz > 0:
        return "%s: the display reports no refresh rate" % NOT_MEASURED
    if not rates and not lost:
        return "%s: no frames" % NOT_MEASURED
    refused = _refuse(rates, [refresh_hz] * len(rates))
    if refused:
        return with_lost(refused, lost, len(rates))
    ratio = statistics.median(rates) / refresh_hz
    return with_lost(MET if abs(ratio - 1) <= tolerance else NOT_MET, lost, len(rates))


def alternate_pairs(ours, theirs, least, most, enough=lambda pairs: False):
    """Runs ours() and theirs() as pairs, ours first in even pairs and theirs first in
    odd ones, so that neither side always runs on the heels of the other; at least
    `least` pairs, then until enough(pairs) or `most` pairs. Returns [(ours, theirs)]."""
    pairs = []
    for index in range(most):
        if index >= least and enough(pairs):
            break
        if index % 2 == 0:
            a = ours()
            b = theirs()
        else:
            b = theirs()
            a = ours()
        pairs.append((a, b))
    return pairs
