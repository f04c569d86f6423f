#!/usr/bin/env python3
"""Measures what boast costs beside the shell loop a user would otherwise write.

All subjects print one line a second: boast, the shell loop
(`while :; do printf '%s\n' 'mam free fortnite esse!'; sleep 1; done`, run by sh), and the
floor, a bare C loop of one write and one nanosleep a line built here with the machine's cc (n/a
without one). They run side by side for the same number of lines, and one table shows for each:

- CPU time per line: user + system time, the shell's children included, from wait4. Over the
  whole run it includes the cost of starting and ending a process, which at 10 lines is most of
  what boast spends.
- CPU time per line in steady state: for boast and the floor, their own time on a processor from
  line 2 to the last line, read from /proc/PID/schedstat while they run; for the shell loop,
  whose time is mostly its children's (sleep), the difference between its whole run and the
  median of three runs of 2 lines.
- Time to first byte: from the start of a process to the first byte on a pipe, the median of a
  number of starts, with /bin/echo beside them as the cost of merely starting a process.
- Peak resident memory: the largest VmHWM among the processes of each, sampled every 20 ms.
- Pacing: the mean and the largest deviation of the gap between two lines from 1000 ms, and the
  drift of the last line from (n - 1) seconds after the first, in ms. The drift is measured from
  the moment the first line was read, which may come late, so it can come out below zero.

with the shell loop's ratio to boast and boast's to the floor, where a ratio means something.
Then it judges boast against its targets (see judge). Run it on an otherwise idle machine: every
figure moves with the load. How many system calls a line takes is no figure here: the tests hold
it to one write and one pause.

Exits 0 when no target is missed (one not measured here shows as n/a and is not judged), 3 when
one is missed, 2 on a usage error, and 1 when it could not measure (a subject that stopped, say).
"""

import argparse
import dataclasses
import datetime
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHELL_LOOP = "while :; do printf '%s\\n' 'mam free fortnite esse!'; sleep 1; done"
FLOOR_LOOP = r"""
#include <time.h>
#include <unistd.h>

int main(void)
{
    static const char line[] = "mam free fortnite esse!\n";
    const struct timespec second = {1, 0};
    for (;;) {
        if (write(1, line, sizeof line - 1) < 0) {
            return 1;
        }
        nanosleep(&second, NULL);
    }
}
"""
MISSED_TARGET = 3  # the exit status when a target is missed; 1 is Python's for a failure


class Run:
    """One subject, run until it has written a number of lines and then ended with SIGTERM."""

    def __init__(self, argv, lines, watch_memory=False):
        self.argv = argv
        self.lines = lines
        self.watch_memory = watch_memory
        self.times = []  # time.monotonic() as each line was complete
        self.cpu_seconds = None
        self.max_rss_kib = 0
        self.on_cpu_ns = {}  # the process's own time on a processor as line 2 and the last came

    def __call__(self):
        read_end, write_end = os.pipe()
        # A session of its own, so that SIGTERM reaches the shell's sleep as well.
        pid = os.posix_spawn(self.argv[0], self.argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, write_end, 1)], setsid=True)
        os.close(write_end)
        done = threading.Event()
        watcher = threading.Thread(target=self._watch_memory, args=(pid, done))
        if self.watch_memory:
            watcher.start()
        with os.fdopen(read_end, "rb", buffering=0) as out:
            self._time_lines(out, pid)
            done.set()
            if self.watch_memory:
                watcher.join()
            os.killpg(pid, signal.SIGTERM)
            _, _, usage = os.wait4(pid, 0)
        # The usage of a reaped process includes that of every child it reaped in turn.
        self.cpu_seconds = usage.ru_utime + usage.ru_stime

    def _time_lines(self, out, pid):
        """Notes the time at which each line is complete, and the process's own processor time
        as line 2 and the last come, until the last has come or the output ends."""
        pending = b""
        while len(self.times) < self.lines:
            chunk = out.read(4096)
            if not chunk:
                return
            pending += chunk
            while b"\n" in pending and len(self.times) < self.lines:
                pending = pending.split(b"\n", 1)[1]
                self.times.append(time.monotonic())
                if len(self.times) in (2, self.lines):
                    self.on_cpu_ns[len(self.times)] = on_cpu_ns(pid)

    def _watch_memory(self, session, done):
        """Samples the peak resident memory (VmHWM) of every process in the subject's session.
        The rusage of wait4 cannot serve: on exec Linux carries over the peak of the process
        image being replaced, and that is this Python's."""
        while not done.wait(0.02):
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as stat:
                        fields = stat.read().rsplit(")", 1)[1].split()
                    if int(fields[3]) != session:  # the session id
                        continue
                    with open(f"/proc/{entry}/status", encoding="ascii") as status:
                        for line in status:
                            if line.startswith("VmHWM:"):
                                self.max_rss_kib = max(self.max_rss_kib, int(line.split()[1]))
                except (OSError, ValueError, IndexError):
                    continue  # the process ended while we looked


def on_cpu_ns(pid):
    """The time the process has run on a processor, user and system, in nanoseconds, to the
    scheduler's own precision (clock ticks would be 10 ms); None where Linux does not say."""
    try:
        with open(f"/proc/{pid}/schedstat", encoding="ascii") as schedstat:
            return int(schedstat.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None


def steady_on_cpu_ms(run):
    """The process's own processor time per line from line 2 to the last, read while it ran,
    so that neither its start nor its end is in it; None where that cannot be read."""
    first, last = run.on_cpu_ns.get(2), run.on_cpu_ns.get(run.lines)
    if first is None or last is None:
        return None
    return (last - first) / 1e6 / (run.lines - 2)


def run_side_by_side(runs):
    threads = [threading.Thread(target=run) for run in runs]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for run in runs:
        if len(run.times) < run.lines:
            sys.exit(f"bench: {run.argv[0]} stopped after {len(run.times)} lines")


def first_byte_ms(argv):
    read_end, write_end = os.pipe()
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_DUP2, write_end, 1)], setsid=True)
    os.close(write_end)
    os.read(read_end, 1)
    elapsed = time.perf_counter() - start
    os.close(read_end)
    try:
        os.killpg(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    return elapsed * 1000


def pacing(times):
    gaps = [(later - earlier) * 1000 for earlier, later in zip(times, times[1:])]
    deviations = [abs(gap - 1000) for gap in gaps]
    drift = (times[-1] - times[0]) * 1000 - 1000 * (len(times) - 1)
    return statistics.mean(deviations), max(deviations), drift


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lines", type=int, default=10,
                        help="lines to run each subject for (at least 3; default 10)")
    parser.add_argument("--starts", type=int, default=30,
                        help="starts to take the median time to first byte of (default 30)")
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "boast"),
                        help="the boast to measure (default: build/boast)")
    args = parser.parse_args()
    if args.lines < 3 or args.starts < 1:
        parser.error("--lines must be at least 3 and --starts at least 1")
    if not os.access(args.program, os.X_OK):
        parser.error(f"{args.program} not found: build it first (see the README)")
    return args


def build_floor(work):
    """The bare C loop, built in the folder work; None where the machine has no C compiler."""
    compiler = shutil.which("cc")
    if not compiler:
        return None
    source, program = os.path.join(work, "floor.c"), os.path.join(work, "floor")
    with open(source, "w", encoding="ascii") as out:
        out.write(FLOOR_LOOP)
    built = subprocess.run([compiler, "-O2", "-o", program, source], capture_output=True,
                           text=True, check=False)
    if built.returncode != 0:
        sys.exit(f"bench: {compiler} could not build the bare C loop:\n{built.stderr}")
    return [program]


@dataclasses.dataclass
class Figures:
    """What was measured, unjudged. Each list holds the figure of boast, of the shell loop and
    of the bare C loop, in that order, with None for one not measured here (the C loop without a
    C compiler, a process's own processor time where Linux does not give it)."""
    lines: int
    starts: int
    cpu_ms: list
    steady_cpu_ms: list
    first_byte_ms: list
    echo_first_byte_ms: float  # /bin/echo's, the cost of merely starting a process
    peak_rss_mib: list
    pacing: list  # (mean deviation of a gap, largest deviation, drift) in ms


def available(subjects):
    """The subjects that can run here: all but the floor where there is no C compiler."""
    return [argv for argv in subjects if argv]


def by_subject(subjects, figures):
    """The figures measured for the available subjects, laid back out by subject, with None for
    a subject that could not run."""
    figures = iter(figures)
    return [next(figures) if argv else None for argv in subjects]


def run_plain(subjects, lines):
    """All side by side for the number of lines. Gives the runs, by subject, and the shell
    loop's processor time in steady state: its processor time is mostly that of its children,
    the sleeps, so it is not read from the shell while it runs but is what the long run costs
    beyond a run of 2 lines, the median of three, since a start's cost varies."""
    print(f"Running each for {lines} lines ({lines - 1} s), side by side, then the shell loop "
          "for 2...", file=sys.stderr)
    runs = [Run(argv, lines, watch_memory=True) for argv in available(subjects)]
    run_side_by_side(runs)
    shell = subjects[1]
    starts = []
    for _ in range(3):
        starts.append(Run(shell, 2))
        run_side_by_side(starts[-1:])
    start_cpu = statistics.median(run.cpu_seconds for run in starts)
    runs = by_subject(subjects, runs)
    shell_steady_ms = (runs[1].cpu_seconds - start_cpu) * 1000 / (lines - 2)
    return runs, shell_steady_ms


def measure(program, lines, starts):
    with tempfile.TemporaryDirectory() as work:
        subjects = [[os.path.abspath(program)], ["/bin/sh", "-c", SHELL_LOOP], build_floor(work)]
        echo = ["/bin/echo", "mam free fortnite esse!"]
        runs, shell_steady_ms = run_plain(subjects, lines)
        print(f"...and {starts} starts of each for the first byte.", file=sys.stderr)
        def median_first_byte_ms(argv):
            return statistics.median(first_byte_ms(argv) for _ in range(starts))
        first_byte = [median_first_byte_ms(argv) if argv else None for argv in subjects]
        echo_first_byte = median_first_byte_ms(echo)
    boast, _, floor = runs
    return Figures(
        lines=lines,
        starts=starts,
        cpu_ms=[run.cpu_seconds * 1000 / lines if run else None for run in runs],
        steady_cpu_ms=[steady_on_cpu_ms(boast), shell_steady_ms,
                       steady_on_cpu_ms(floor) if floor else None],
        first_byte_ms=first_byte,
        echo_first_byte_ms=echo_first_byte,
        peak_rss_mib=[run.max_rss_kib / 1024 if run else None for run in runs],
        pacing=[pacing(run.times) if run else None for run in runs],
    )


def ratio(over, under):
    return f"{over / under:.1f}x" if over is not None and under else "n/a"


def cell(value, form):
    return form.format(value) if value is not None else "n/a"


def table_rows(figures):
    def paced(which_one):
        return [gaps[which_one] if gaps else None for gaps in figures.pacing]
    # Each row with /bin/echo's figure where it has one, and whether its ratios mean anything: a
    # drift is signed, and one drift over another says nothing.
    rows = [
        ("CPU time per line (user + system)", figures.cpu_ms, "{:.3f} ms", None, True),
        ("CPU time per line, steady state", figures.steady_cpu_ms, "{:.3f} ms", None, True),
        (f"time to first byte, median of {figures.starts}", figures.first_byte_ms,
         "{:.2f} ms", figures.echo_first_byte_ms, True),
        ("peak resident memory, largest process", figures.peak_rss_mib, "{:.1f} MiB", None,
         True),
        ("mean deviation of a gap from 1000 ms", paced(0), "{:.3f} ms", None, True),
        ("largest deviation of a gap from 1000 ms", paced(1), "{:.3f} ms", None, True),
        (f"drift of line {figures.lines} from {figures.lines - 1} s", paced(2), "{:.2f} ms",
         None, False),
    ]
    table = []
    for label, (boast, shell, floor), form, echo, ratios in rows:
        table.append((label, cell(boast, form), cell(shell, form), cell(floor, form),
                      ratio(shell, boast) if ratios else "", ratio(boast, floor) if ratios else "",
                      cell(echo, form) if echo else ""))
    return table


def print_table(figures):
    rows = table_rows(figures)
    header = ("", "boast", "shell loop", "bare C loop", "shell / boast", "boast / C loop",
              "/bin/echo")
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    today = datetime.date.today().isoformat()
    print(f"boast beside `sh -c \"{SHELL_LOOP}\"` and a bare C loop of write and nanosleep, "
          f"{figures.lines} lines, {today}, {os.cpu_count()} cores")
    print()
    for row in [header] + rows:
        print("  ".join(cell.ljust(widths[0]) if i == 0 else cell.rjust(widths[i])
                        for i, cell in enumerate(row)).rstrip())


def judge(figures):
    """Each target with True (met), False (missed) or None (not measured here)."""
    steady = figures.steady_cpu_ms
    return [
        ("CPU time per line in steady state at least 20 times below the shell loop's",
         steady[0] * 20 <= steady[1] if steady[0] is not None else None),
        ("mean gap deviation under 1 ms", figures.pacing[0][0] < 1),
        ("time to first byte within 2 times /bin/echo's",
         figures.first_byte_ms[0] <= 2 * figures.echo_first_byte_ms),
    ]


def print_targets(targets):
    """Prints the verdicts; gives the exit status: MISSED_TARGET when a target was missed."""
    print()
    print("TARGETS")
    for text, met in targets:
        print(f"  {'met   ' if met else 'n/a   ' if met is None else 'MISSED'}  {text}")
    return MISSED_TARGET if any(met is False for _, met in targets) else 0


def main():
    args = parse_arguments()
    figures = measure(args.program, args.lines, args.starts)
    print_table(figures)
    return print_targets(judge(figures))


if __name__ == "__main__":
    sys.exit(main())
