#!/usr/bin/env python3
"""Measures what boast costs beside the shell loop a user would otherwise write.

boast, SHELL_LOOP run by sh -c, and the floor (a bare C loop of one write and one nanosleep a line,
built with the machine's cc; n/a without one) print a line a second, side by side for --lines
lines. The table shows for each, with shell/boast and boast/floor ratios where they mean something:

- CPU time per line: user + system from wait4, children included, over the whole run; and from
  line 2 to the last, boast's and the floor's own from /proc/PID/schedstat, the shell loop's
  (mostly its children's) as its whole run less the median of three 2-line runs.
- Time to first byte on a pipe: the median of --starts starts, beside /bin/echo's.
- Pacing: the mean and largest deviation of a gap from 1000 ms, and the drift of the last line
  from (n - 1) s after the first (below zero if the first was read late).

Every figure moves with the load: run it on an idle machine. Exits 0 when no target (see measure)
is missed, n/a not being judged; 3 when one is; 2 on a usage error; 1 when it could not measure.
"""

import argparse, os, shutil, signal, statistics, subprocess, sys, tempfile, time
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHELL_LOOP = "while :; do printf '%s\\n' 'mam free fortnite esse!'; sleep 1; done"
FLOOR_LOOP = r"""#include <time.h>
#include <unistd.h>
static const char line[] = "mam free fortnite esse!\n";
static const struct timespec second = {1, 0};
int main(void) { while (write(1, line, sizeof line - 1) >= 0) nanosleep(&second, NULL); return 1; }
"""
HEADER = ("", "boast", "shell loop", "bare C loop", "shell / boast", "boast / C loop", "/bin/echo")

class Run:
    """One subject, run until it has written a number of lines and then ended with SIGTERM."""

    def __init__(self, argv, lines):
        self.argv, self.lines = argv, lines
        self.times = []  # seconds from its start to each line
        self.on_cpu_ns = {}  # its own processor time as line 2 and the last came
        self.cpu_seconds = None

    def execute(self):
        started = time.monotonic()
        read_end, write_end = os.pipe()
        # A session of its own, so that SIGTERM reaches the shell's sleep as well.
        pid = os.posix_spawn(self.argv[0], self.argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, write_end, 1)], setsid=True)
        os.close(write_end)
        with os.fdopen(read_end, "rb", buffering=0) as out:
            while len(self.times) < self.lines and (chunk := out.read(4096)):
                for _ in range(min(chunk.count(b"\n"), self.lines - len(self.times))):
                    self.times.append(time.monotonic() - started)
                    if len(self.times) in (2, self.lines):
                        self.on_cpu_ns[len(self.times)] = on_cpu_ns(pid)
            os.killpg(pid, signal.SIGTERM)
            usage = os.wait4(pid, 0)[2]
        # A reaped process's usage includes that of every child it reaped in turn.
        self.cpu_seconds = usage.ru_utime + usage.ru_stime

def on_cpu_ns(pid):
    """Its time on a processor to the scheduler's precision (clock ticks are 10 ms), or None."""
    try:
        with open(f"/proc/{pid}/schedstat", encoding="ascii") as schedstat:
            return int(schedstat.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None

def steady_on_cpu_ms(run):
    first, last = (run.on_cpu_ns.get(2), run.on_cpu_ns.get(run.lines)) if run else (None, None)
    return None if first is None or last is None else (last - first) / 1e6 / (run.lines - 2)

def run_side_by_side(runs):
    with ThreadPoolExecutor(len(runs)) as pool:
        list(pool.map(Run.execute, runs))  # so that an exception in one comes out here
    for run in runs:
        if len(run.times) < run.lines:
            sys.exit(f"bench: {run.argv[0]} stopped after {len(run.times)} lines")
    return runs

def run_in_turn(argv, lines, count):
    return [run_side_by_side([Run(argv, lines)])[0] for _ in range(count)]

def median_first_byte_ms(argv, starts):
    return statistics.median(run.times[0] * 1000 for run in run_in_turn(argv, 1, starts))

def pacing(times):
    """The mean and largest deviation of a gap from 1000 ms, and the drift, in ms."""
    deviations = [abs((later - earlier - 1) * 1000) for earlier, later in zip(times, times[1:])]
    drift = (times[-1] - times[0] - len(deviations)) * 1000
    return statistics.mean(deviations), max(deviations), drift

def build_floor(work):
    """The bare C loop, built in the folder work; None where the machine has no C compiler."""
    if not (compiler := shutil.which("cc")):
        return None
    program = os.path.join(work, "floor")
    built = subprocess.run([compiler, "-O2", "-x", "c", "-o", program, "-"], input=FLOOR_LOOP,
                           capture_output=True, text=True, check=False)
    if built.returncode != 0:
        sys.exit(f"bench: {compiler} could not build the bare C loop:\n{built.stderr}")
    return [program]

def measure(program, lines, starts):
    """Gives the table's rows, (label, [boast's, the shell loop's, the floor's figure or None],
    form, /bin/echo's figure, whether ratios mean anything), and the targets, each with True
    (met), False (missed) or None (not measured here)."""
    with tempfile.TemporaryDirectory() as work:
        subjects = [[os.path.abspath(program)], ["/bin/sh", "-c", SHELL_LOOP], build_floor(work)]
        print(f"Running each for {lines} lines ({lines - 1} s), side by side, then the shell loop "
              "for 2...", file=sys.stderr)
        runs = [Run(argv, lines) if argv else None for argv in subjects]
        run_side_by_side([run for run in runs if run])
        shell_start = statistics.median(run.cpu_seconds for run in run_in_turn(subjects[1], 2, 3))
        print(f"...and {starts} starts of each for the first byte.", file=sys.stderr)
        first_byte = [median_first_byte_ms(argv, starts) if argv else None for argv in subjects]
        echo = median_first_byte_ms(["/bin/echo", "mam free fortnite esse!"], starts)
    boast, shell, floor = runs
    steady = [steady_on_cpu_ms(boast), (shell.cpu_seconds - shell_start) * 1000 / (lines - 2),
              steady_on_cpu_ms(floor)]
    paced = list(zip(*(pacing(run.times) if run else (None,) * 3 for run in runs)))
    cpu = [run.cpu_seconds * 1000 / lines if run else None for run in runs]
    rows = [("CPU time per line (user + system)", cpu, "{:.3f} ms", None, True),
            ("CPU time per line, steady state", steady, "{:.3f} ms", None, True),
            (f"time to first byte, median of {starts}", first_byte, "{:.2f} ms", echo, True),
            ("mean deviation of a gap from 1000 ms", paced[0], "{:.3f} ms", None, True),
            ("largest deviation of a gap from 1000 ms", paced[1], "{:.3f} ms", None, True),
            # A drift is signed, and one drift over another says nothing.
            (f"drift of line {lines} from {lines - 1} s", paced[2], "{:.2f} ms", None, False)]
    targets = [("CPU time per line in steady state at least 20 times below the shell loop's",
                steady[0] * 20 <= steady[1] if steady[0] is not None else None),
               ("mean gap deviation under 1 ms", paced[0][0] < 1),
               ("time to first byte within 2 times /bin/echo's", first_byte[0] <= 2 * echo)]
    return rows, targets

def cell(value, form):
    return form.format(value) if value is not None else "n/a"

def ratio(over, under):
    return f"{over / under:.1f}x" if over is not None and under else "n/a"

def report(rows, targets, lines):
    """Prints the table and the targets; gives the exit status."""
    table = [HEADER]
    for label, (boast, shell, floor), form, echo, ratios in rows:
        table.append((label, *(cell(value, form) for value in (boast, shell, floor)),
                      *((ratio(shell, boast), ratio(boast, floor)) if ratios else ("", "")),
                      cell(echo, form) if echo else ""))
    widths = [max(map(len, column)) for column in zip(*table)]
    print(f"boast beside `sh -c \"{SHELL_LOOP}\"` and a bare C loop of write and nanosleep, "
          f"{lines} lines, {time.strftime('%Y-%m-%d')}, {os.cpu_count()} cores\n")
    for row in table:
        print("  ".join([row[0].ljust(widths[0]), *map(str.rjust, row[1:], widths[1:])]).rstrip())
    print("\nTARGETS")
    for text, met in targets:
        print(f"  {'met   ' if met else 'n/a   ' if met is None else 'MISSED'}  {text}")
    return 3 if any(met is False for _, met in targets) else 0  # not 1, Python's for a failure

def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                     formatter_class=argparse.ArgumentDefaultsHelpFormatter)
    parser.add_argument("--lines", type=int, default=10, help="lines to run each for, at least 3")
    parser.add_argument("--starts", type=int, default=30, help="starts to time the first byte of")
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "boast"),
                        help="the boast to measure")
    args = parser.parse_args()
    if args.lines < 3 or args.starts < 1:
        parser.error("--lines must be at least 3 and --starts at least 1")
    if not os.access(args.program, os.X_OK):
        parser.error(f"{args.program} not found: build it first (see the README)")
    return args

def main():
    args = parse_arguments()
    return report(*measure(args.program, args.lines, args.starts), args.lines)

if __name__ == "__main__":
    sys.exit(main())
