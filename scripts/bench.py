#!/usr/bin/env python3
"""Builds in Release (build-bench/), or takes a build already made (--build DIR), measures the benchmark figures against the local demo site and
prints them as one table with their guards and goals; exits 1 when a figure crosses its guard (the line a
regression crosses). A goal not reached yet is shown beside the guard and never fails the bench.
With --record the table, the machine and the date also replace the latest table in bench/README.md;
--figures 5,12 measures only those figures (and records nothing); --build DIR measures the programs of
DIR/bin as they are, without building.
Figures are ratios taken within one invocation, because these machines are noisy.

Each figure is one function returning a Figure; runs that several figures read (the harvest at the
real pause, the runs over all of Tokyo, ...) are made once and kept by the Bench object."""

import csv
import datetime
import functools
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
BUILD = ROOT / "build-bench"
BIN = BUILD / "bin"  # the programs measured; --build DIR points it at DIR/bin
TARGETS = ["korvel-cli", "korvel-demo-site", "korvel_shipped_db", "korvel-bench-scan",
           "korvel-bench-window-calls", "korvel-bench-pipeline"]
README = ROOT / "bench" / "README.md"
MARKER = "<!-- latest -->"

# Twelve wards of Tokyo and seven kinds of business (84 pairs, about 200 requests).
WARDS = ["千代田区", "中央区", "港区", "新宿区", "文京区", "台東区", "墨田区", "江東区", "品川区", "目黒区",
         "大田区", "世田谷区"]
WARD_KINDS = ["ramen", "konbini", "cafe", "sushi", "drugstore", "izakaya", "yakiniku"]
# All of Tokyo x 6 kinds: about 1,000 rows.
SMALL_KINDS = ["ramen", "konbini", "cafe", "sushi", "drugstore", "izakaya"]
# One genre over one prefecture and over 24: whether the cost per request grows with the selection.
GROWTH_GENRE = "gou"
GROWTH_SMALL = ["13"]
GROWTH_LARGE = [f"{p:02d}" for p in range(1, 25)]
# All of Tokyo x 5 kinds: the run options, repeat harvests and counts.
TOKYO_FIVE = ["--prefs", "13", "--kind", "ramen", "--kind", "konbini", "--kind", "cafe", "--kind", "sushi",
              "--kind", "izakaya"]


def say(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


@dataclass
class Figure:
    number: int
    title: str
    value: str       # as shown, with its unit
    guard: str       # as shown; empty when the figure has none: a regression crosses it
    holds: bool | None  # within the guard; None: no guard
    detail: str
    goal: str = ""   # as shown, when the figure aims beyond its guard and has not got there yet
    reached: bool | None = None  # whether the goal holds


@dataclass
class Measured:
    """One program run: its exit status, wall time (s), peak RSS (KiB), CPU (s) and standard output."""
    status: int
    wall: float
    peak_kb: int
    cpu: float
    output: str

    def line(self, name):
        """The value of the summary line NAME: ..., or None."""
        match = re.search(rf"^{re.escape(name)}: *(\S+)", self.output, re.M)
        return match.group(1) if match else None

    @property
    def rows(self):
        return int(self.line("rows") or 0)


def measure(command, stdout=None, stderr=None):
    """Runs COMMAND under GNU time and takes its resource use. The peak RSS is the one time reports for
    its own child: a process started from this one inherits this one's peak through exec (Linux keeps the
    larger of the two), so wait4's figure would be the bench's, not the program's."""
    with tempfile.TemporaryFile() as captured, tempfile.NamedTemporaryFile("r") as peak:
        start = time.monotonic()
        process = subprocess.Popen(["/usr/bin/time", "--format", "%M", "--output", peak.name,
                                    *[str(c) for c in command]], stdout=stdout or captured, stderr=stderr)
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
        process.returncode = os.waitstatus_to_exitcode(status)
        captured.seek(0)
        output = captured.read().decode("utf-8", "replace")
        # The last line: time puts "Command exited with non-zero status N" before it.
        peak_kb = int(peak.read().split()[-1])
    return Measured(process.returncode, wall, peak_kb, usage.ru_utime + usage.ru_stime, output)


class Site:
    """A korvel-demo-site on a free port, logging its requests to its own file."""

    def __init__(self, work, name, latency_ms, edition=1):
        self.log = work / f"{name}.log"
        self.log.touch()
        out = work / f"{name}.out"
        with open(out, "wb") as sink:
            self.process = subprocess.Popen(
                [BIN / "korvel-demo-site", "--port", "0", "--latency-ms", str(latency_ms), "--edition",
                 str(edition), "--log", self.log], stdout=sink, stderr=subprocess.STDOUT)
        for _ in range(100):
            first, newline, _ = out.read_text().partition("\n")
            if newline and first.isdigit():
                self.root = f"http://127.0.0.1:{first}/"
                return
            time.sleep(0.1)
        self.stop()
        sys.exit("the demo site did not start:\n" + out.read_text())

    def clear_log(self):
        self.log.write_bytes(b"")  # the site appends, so it goes on at the new end

    def requests(self):
        """The logged requests as (path, answer time in s)."""
        lines = self.log.read_text(encoding="utf-8").splitlines()
        return [(f[0], int(f[3]) / 1e6) for f in (line.split("\t") for line in lines)]

    def paths(self):
        return [path for path, _ in self.requests()]

    def stop(self):
        self.process.terminate()
        self.process.wait()


def count(paths, pattern):
    return sum(1 for p in paths if re.search(pattern, p))


class Bench:
    def __init__(self, work):
        self.work = work
        self.sites = {}

    def close(self):
        for site in self.sites.values():
            site.stop()

    def site(self, name, latency_ms=0, edition=1):
        """The site NAME, started on first use."""
        if name not in self.sites:
            self.sites[name] = Site(self.work, name, latency_ms, edition)
        return self.sites[name]

    def cli(self, *args, **kwargs):
        return measure([BIN / "korvel-cli", *args], **kwargs)

    def harvest(self, site, *args, out=None):
        """One korvel-cli harvest with the site's log emptied first. Exit 1 is a run that found nothing
        new, which a repeat harvest may well be; any other failure ends the bench."""
        site.clear_log()
        run = self.cli("harvest", "--out", out or self.work / "result.csv", *args, "--site", site.root)
        if run.status not in (0, 1):
            sys.exit(f"korvel-cli harvest {' '.join(map(str, args))} ended with {run.status}:\n{run.output}")
        return run

    # The runs that several figures read, each made once.

    @functools.cached_property
    def wards_at_pause(self):
        """Figures 1 and 4: 12 wards x 7 kinds at the default pause, against a site taking 20 ms."""
        say("1/6 harvest at the 500 ms pause, about 200 requests (takes about 2 minutes)")
        site = self.site("slow", 20)
        args = ["--pref", "13"] + [a for c in WARDS for a in ("--city", c)] + \
            [a for k in WARD_KINDS for a in ("--kind", k)]
        run = self.harvest(site, *args, "--pause", "500")
        return run, site.requests()

    @functools.cached_property
    def pipeline(self):
        """Figures 2 and 5: about 1,000 and about 10,000 rows at pause 0, and curl on the same addresses."""
        site = self.site("fast", 0)
        say("2/6 harvest of about 1,000 rows at pause 0")
        small = self.harvest(site, "--prefs", "13", *[a for k in SMALL_KINDS for a in ("--kind", k)],
                             "--pause", "0")
        ours, keep_alive, closing, large, our_cpu, curl_cpu = [], [], [], [], [], []
        for round_ in (1, 2, 3):
            say(f"3/6 harvest of about 10,000 rows at pause 0, then curl on its addresses (round {round_} of 3)")
            run = self.harvest(site, "--prefs", "13", "14", "27", "--genre", "gou", "--genre", "sho",
                               "--pause", "0")
            large.append(run)
            paths = site.paths()
            ours.append(len(paths) / run.wall)
            our_cpu.append(run.cpu / len(paths))
            config = self.work / "curl.cfg"
            config.write_text("".join(f'url = "{site.root.rstrip("/")}{p}"\noutput = "/dev/null"\n'
                                      for p in paths))
            curl = measure(["curl", "--silent", "--show-error", "--config", config])
            keep_alive.append(len(paths) / curl.wall)
            curl_cpu.append(curl.cpu / len(paths))
            # For reference: curl closing its connection after each page.
            closing.append(len(paths) / measure(["curl", "--silent", "--show-error", "--header",
                                                 "Connection: close", "--config", config]).wall)
        # Where our time goes, on the same addresses: the download routine alone, then with each page
        # cut into lines, then with the scans.
        stages = measure([BIN / "korvel-bench-pipeline", "--site", site.root, "--paths", site.log]).output
        stages = dict(line.split("\t", 1) for line in stages.splitlines() if "\t" in line)
        cpu = (statistics.median(our_cpu), statistics.median(curl_cpu))
        return small, large, len(paths), ours, keep_alive, closing, stages, cpu

    @functools.cached_property
    def scans(self):
        """Figures 3 and 13: Google Benchmark's CSV, by benchmark name."""
        say("4/6 CPU per page (Google Benchmark)")
        out = subprocess.run([BIN / "korvel-bench-scan", "--benchmark_format=csv", "--benchmark_min_time=0.3"],
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True).stdout
        return {row["name"]: row for row in csv.DictReader(out.splitlines())}

    @functools.cached_property
    def tokyo(self):
        """Figures 7 and 8: all of Tokyo x 5 kinds, first listing pages only, then every listing page."""
        say("extra: requests per row over all of Tokyo, and every listing page")
        site = self.site("opts", 0)
        first = self.harvest(site, *TOKYO_FIVE, "--pause", "0")
        first_paths = site.paths()
        every = self.harvest(site, *TOKYO_FIVE, "--pause", "0", "--all-pages")
        return first, first_paths, every, site.paths()

    @functools.cached_property
    def repeat(self):
        """Figures 9 and 10: all of Tokyo x 5 kinds into first.csv, then again with --skip-known first.csv
        on the same edition and on the next."""
        say("extra: repeat harvests, counts and the workbook export")
        site = self.site("opts", 0)
        first = self.harvest(site, *TOKYO_FIVE, "--pause", "0", out=self.first_csv)
        first_requests = len(site.paths())
        same = self.harvest(site, *TOKYO_FIVE, "--pause", "0", "--force", "--skip-known", self.first_csv)
        same_paths = site.paths()
        following = self.site("next", 0, edition=2)
        following_run = self.harvest(following, *TOKYO_FIVE, "--pause", "0", "--force", "--skip-known",
                                     self.first_csv)
        return first, first_requests, same, same_paths, following_run, following.paths()

    def pairs(self, prefectures, genre):
        """Municipalities of the prefectures x kinds of the genre, as the reference database lists them."""
        cities = sum(len(self.cli("list", "cities", str(int(p))).output.splitlines()) for p in prefectures)
        kinds, in_genre = 0, False
        for line in self.cli("list", "categories").output.splitlines():
            if not line.startswith("  "):
                in_genre = line.split("\t")[0] == genre
            elif in_genre:
                kinds += 1
        return cities * kinds

    @property
    def first_csv(self):
        return self.work / "first.csv"

    def first_rows(self):
        """The first harvest's header and rows (cp932 bytes, line ends kept)."""
        self.repeat  # makes the file
        lines = self.first_csv.read_bytes().split(b"\n")
        return lines[0] + b"\n", [line + b"\n" for line in lines[1:] if line]


def figure_1(bench):
    run, requests = bench.wards_at_pause
    served = sum(s for _, s in requests)
    floor = len(requests) * 0.5 + served
    ratio = round(run.wall / floor, 4)
    return Figure(1, "run time / (requests x 0.5 s + server time), pause 500 ms, 20 ms answers",
                  f"{ratio:.4f}", "<= 1.01", ratio <= 1.01,
                  f"{run.wall:.1f} s for {len(requests)} requests; floor {floor:.1f} s (server {served:.1f} s)")


def figure_2(bench):
    _, _, pages, ours, keep_alive, closing, stages, (our_cpu, curl_cpu) = bench.pipeline
    mine, theirs = statistics.median(ours), statistics.median(keep_alive)
    ratio = round(mine / theirs, 3)
    return Figure(2, "korvel-cli pages/s / curl pages/s, pause 0", f"{ratio:.3f}", ">= 0.9", ratio >= 0.9,
                  f"{mine:.0f} pages/s beside curl's {theirs:.0f} ({pages} pages, median of 3; CPU per page "
                  f"{our_cpu * 1e6:.0f} µs beside curl's {curl_cpu * 1e6:.0f} µs, {our_cpu / curl_cpu:.2f} x; curl closing its "
                  f"connection after each page {statistics.median(closing):.0f}); stages alone: download "
                  f"{stages.get('download', '?')}, + cut into lines {stages.get('cut into lines', '?')}, + scans "
                  f"{stages.get('scan', '?')} pages/s")


def cpu_us(bench, name):
    return float(bench.scans[name]["cpu_time"]) / 1000


def mb_s(bench, name):
    return float(bench.scans[name]["bytes_per_second"]) / 1e6


def figure_3(bench):
    us = round(cpu_us(bench, "BM_DetailScanDemoPage"), 1)
    return Figure(3, "detail scan, CPU per page (demo site page)", f"{us:.1f} µs", "< 50 µs", us < 50,
                  f"fixture {cpu_us(bench, 'BM_DetailScanFixture'):.1f} µs, with line split "
                  f"{cpu_us(bench, 'BM_DetailSplitAndScanDemoPage'):.1f} µs; listing walk "
                  f"{cpu_us(bench, 'BM_ListingWalk'):.1f} µs, count scan {cpu_us(bench, 'BM_CountScan'):.1f} µs; "
                  f"UTF-8 to cp932 {mb_s(bench, 'BM_Utf8ToCp932'):.0f} MB/s (iconv "
                  f"{mb_s(bench, 'BM_IconvUtf8ToCp932'):.0f} MB/s); StripTags {mb_s(bench, 'BM_StripTags'):.0f} MB/s")


def figure_4(bench):
    run, requests = bench.wards_at_pause
    paths = [p for p, _ in requests]
    category = count(paths, r"^/phonebook/[^/]+/[0-9][0-9]/$")
    listing = count(paths, r"^/phonebook/.*/1\.html$")
    detail = count(paths, r"^/spot/")
    made = round(len(paths) / run.rows, 2)
    unreduced = len(WARDS) * len(WARD_KINDS) + listing + detail
    plain = round(unreduced / run.rows, 2)
    return Figure(4, "requests per row (12 wards of Tokyo x 7 kinds)", f"{made:.2f}", f"below {plain:.2f}",
                  made < plain,
                  f"{len(paths)} requests / {run.rows} rows ({category} category, {listing} listing, {detail} "
                  f"detail pages); one category page per pair: {unreduced} / {run.rows}")


def figure_5(bench):
    small, large, *_ = bench.pipeline
    large_kb = max(run.peak_kb for run in large)
    ratio = round(large_kb / small.peak_kb, 3)
    return Figure(5, "peak RSS, 10,000-row run / 1,000-row run", f"{ratio:.3f}", "<= 1.10", ratio <= 1.10,
                  f"{small.peak_kb // 1024} MB for {small.rows} rows, {large_kb // 1024} MB for {large[-1].rows} rows")


def window_blocks():
    """One run of korvel-bench-window-calls: the longest block with where it came, and the run's and the refresh's."""
    out = measure([BIN / "korvel-bench-window-calls"], stderr=subprocess.DEVNULL).output
    longest = re.search(r"^longest\t([0-9.]+)\t(.*)$", out, re.M)
    run = re.search(r"^run: .*longest block of the window.s thread ([0-9.]+) ms", out, re.M)
    refresh = re.search(r"^refresh .*longest block of the window.s thread ([0-9.]+) ms", out, re.M)
    if not (longest and run and refresh):
        sys.exit("korvel-bench-window-calls gave no figure:\n" + out)
    return float(longest.group(1)), longest.group(2), float(run.group(1)), float(refresh.group(1))


def figure_6(bench):
    say("5/6 the window thread during a run and a refresh, then again with every CPU kept busy")
    quiet = window_blocks()
    # Under load: one busy process per CPU beside the window, as other programs would be.
    load = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(os.cpu_count() or 1)]
    try:
        loaded = window_blocks()
    finally:
        for process in load:
            process.kill()
            process.wait()
    worst = max(quiet, loaded)
    return Figure(6, "longest time the window thread is kept from its events", f"{worst[0]:.3f} ms", "< 16 ms",
                  worst[0] < 16,
                  f"longest during the {worst[1]}{' under load' if worst is loaded else ''}; run (started by a click, "
                  f"all 47 prefectures x 3 kinds, cancelled after 300 pairs, pause 0) {quiet[2]:.3f} ms, under load "
                  f"{loaded[2]:.3f} ms; area refresh against a site stalling each page 30 s, cancelled after 5 s, "
                  f"{quiet[3]:.3f} ms, under load {loaded[3]:.3f} ms (load: {os.cpu_count()} busy processes); the "
                  f"worker never waits for the window")


def figure_7(bench):
    run, paths, *_ = bench.tokyo
    cities = len(bench.cli("list", "cities", "13").output.splitlines())
    plain = cities * 5 + count(paths, r"/1\.html$") + count(paths, r"^/spot/")
    ratio = round((len(paths) / run.rows) / (plain / run.rows), 2)
    # The goal needs sparser areas than the demo site's (bench/README.md); reuse lost would give 1.
    return Figure(7, "requests per row with category pages reused / one category page per pair "
                     "(all of Tokyo x 5 kinds)", f"{ratio:.2f}", "<= 0.8", ratio <= 0.8,
                  f"{len(paths)} requests / {run.rows} rows beside {plain} / {run.rows} with one category page "
                  f"per pair ({cities} municipalities x 5 kinds)", "< 0.6", ratio < 0.6)


def figure_8(bench):
    first, _, every, every_paths = bench.tokyo
    later = sum(1 for p in every_paths if re.search(r"/[0-9]+\.html$", p) and not p.endswith("/1.html"))
    ratio = round(every.rows / first.rows, 2)
    return Figure(8, "rows with every listing page / rows with the first page only (same run)", f"{ratio:.2f}",
                  "> 1", ratio > 1,
                  f"{every.rows} rows with every listing page ({later} pages after the first) beside {first.rows} "
                  f"with the first page only")


def figure_9(bench):
    first, first_requests, same, paths, *_ = bench.repeat
    ratio = round(len(paths) / first_requests, 3)
    listing, detail = count(paths, r"\.html$"), count(paths, r"^/spot/")
    # The listing pages a repeat must read keep it above the goal (bench/README.md); a known business
    # fetched again would cross the guard.
    return Figure(9, "requests of a repeat harvest with --skip-known, same edition / the first harvest's "
                     "(all of Tokyo x 5 kinds)", f"{ratio:.3f}", "<= 0.2", ratio <= 0.2,
                  f"{len(paths)} requests ({listing} listing, {detail} detail pages, {same.rows} rows) beside "
                  f"{first_requests} for the first harvest ({first.rows} rows)", "<= 0.1", ratio <= 0.1)


def figure_10(bench):
    *_, run, paths = bench.repeat
    detail = count(paths, r"^/spot/")
    return Figure(10, "requests per new row, repeat harvest on the next edition", f"{len(paths) / run.rows:.2f}",
                  "", None,
                  f"edition 2: {len(paths)} requests for {run.rows} new rows ({detail} detail pages); "
                  f"{run.line('skipped known')} known businesses skipped")


def figure_11(bench):
    # Against the first edition's site, whose log is the one counted.
    bench.repeat
    site = bench.site("opts")
    site.clear_log()
    run = bench.cli("counts", *TOKYO_FIVE, "--site", site.root, "--pause", "0", stderr=subprocess.DEVNULL)
    if run.status != 0:
        sys.exit(f"korvel-cli counts ended with {run.status}:\n{run.output}")
    requests = len(site.paths())
    lines = run.output.splitlines()
    return Figure(11, "requests of korvel-cli counts, a prefecture x 5 kinds", str(requests), "5", requests == 5,
                  f"{len(lines) - 2} municipalities of Tokyo x 5 kinds; {lines[-1].split()[-1]} businesses in all")


def figure_12(bench):
    # 100,000 rows: the first harvest's rows again and again under its header.
    header, rows = bench.first_rows()
    big = bench.work / "big.csv"
    with open(big, "wb") as f:
        f.write(header)
        for i in range(100_000):
            f.write(rows[i % len(rows)])
    workbook = bench.work / "big.xlsx"
    run = bench.cli("export", big, "--out", workbook, stdout=subprocess.DEVNULL)
    if run.status != 0:
        sys.exit(f"korvel-cli export ended with {run.status}")
    mb = round(run.peak_kb / 1024, 1)
    return Figure(12, "peak RSS of korvel-cli export of a 100,000-row file", f"{mb:.1f} MB", "<= 64 MB", mb <= 64,
                  f"{run.wall:.2f} s, CPU {run.cpu:.2f} s; {big.stat().st_size // 2**20} MB CSV to a "
                  f"{workbook.stat().st_size // 2**20} MB workbook")


def figure_13(bench):
    markers = round(float(bench.scans["BM_DetailScanGenreMarkers"]["cpu_time"]), 1)
    plain = round(float(bench.scans["BM_DetailScanPlainPageSameSize"]["cpu_time"]), 1)
    ratio = round(markers / plain, 2)
    return Figure(13, "detail scan, 20,000-marker page / plain page of the same size (linear: a constant factor, "
                      "not thousands)", f"{ratio:.2f}", "< 10", ratio < 10,
                  f"detail page of 20,000 genre markers {markers:.1f} ms beside a plain page of the same size "
                  f"{plain:.1f} ms")


def figure_14(bench):
    # An earlier file of 260,000 rows: the first harvest's rows again and again, each with a detail page of
    # its own; then one small pair harvested with it.
    say("extra: a repeat harvest with 260,000 known businesses")
    header, rows = bench.first_rows()
    known = bench.work / "known.csv"
    with open(known, "wb") as f:
        f.write(header)
        for i in range(260_000):
            row = rows[i % len(rows)]
            cut = row.index(b"/spot/") + len(b"/spot/")
            f.write(row[:cut] + b"known-%d-" % i + row[cut:])
    run = bench.harvest(bench.site("opts"), "--pref", "13", "--city", "千代田区", "--kind", "ramen", "--pause", "0",
                        "--skip-known", known, out=bench.work / "known-run.csv")
    mb = round(run.peak_kb / 1024, 1)
    return Figure(14, "peak RSS of a harvest with --skip-known of 260,000 known businesses", f"{mb:.1f} MB",
                  "<= 200 MB", mb <= 200,
                  f"a {known.stat().st_size // 2**20} MB earlier file of 260,000 rows, then one pair (千代田区 x ramen): "
                  f"{run.rows} rows")


def figure_15(bench):
    # The pace counted from request starts against a site that takes 200 ms per answer: each request starts
    # 500 ms after the previous one started, so the run takes the requests times the pause, not the pause
    # plus the answer's time.
    say("extra: --pace start at the 500 ms pause, 200 ms answers (takes about a minute)")
    run = bench.harvest(bench.site("paced", 200), "--pref", "13", "--city", "千代田区", "--city", "中央区",
                        "--kind", "ramen", "--kind", "sushi", "--pause", "500", "--pace", "start")
    requests = int(run.line("requests"))
    ratio = round(run.wall / (requests * 0.5), 4)
    return Figure(15, "run time with --pace start, 200 ms answers / (requests x 0.5 s)", f"{ratio:.4f}",
                  "<= 1.01", ratio <= 1.01,
                  f"{run.wall:.1f} s for {requests} requests (the pause after each answer would take about "
                  f"{requests * 0.7:.1f} s)")


def figure_16(bench):
    # The repeat harvest of figure 10 again, also writing the businesses gone since the first.
    *_, plain, plain_paths = bench.repeat
    site = bench.site("next", 0, edition=2)
    gone = bench.harvest(site, *TOKYO_FIVE, "--pause", "0", "--force", "--skip-known", bench.first_csv,
                         "--gone", bench.work / "gone.csv", out=bench.work / "with-gone.csv")
    requests = len(site.paths())
    return Figure(16, "requests of a repeat harvest with --gone / without (next edition, all of Tokyo x 5 kinds)",
                  f"{requests} / {len(plain_paths)}", "equal", requests == len(plain_paths),
                  f"{gone.line('gone')} businesses gone, {gone.line('pairs not judged for gone')} pairs not judged; "
                  f"{plain.rows} new rows either way")


def figure_17(bench):
    # The same genre over one prefecture and over 24 at pause 0: CPU per request of the whole process, and its
    # peak memory, should not depend on how many pairs the run holds.
    site = bench.site("growth", 0)
    runs = []
    for prefs in (GROWTH_SMALL, GROWTH_LARGE):
        say(f"extra: CPU per request, {len(prefs)} prefecture(s) x genre {GROWTH_GENRE} at pause 0")
        run = bench.harvest(site, "--prefs", *prefs, "--genre", GROWTH_GENRE, "--pause", "0",
                            out=bench.work / "growth.csv")
        runs.append((run, len(site.paths()), bench.pairs(prefs, GROWTH_GENRE)))
    (small, small_requests, small_pairs), (large, large_requests, large_pairs) = runs
    small_us, large_us = small.cpu / small_requests * 1e6, large.cpu / large_requests * 1e6
    ratio = round(large_us / small_us, 2)
    return Figure(17, f"CPU per request, 24 prefectures / 1 prefecture (genre {GROWTH_GENRE}, pause 0)",
                  f"{ratio:.2f}", "<= 1.5", ratio <= 1.5,
                  f"{large_us:.0f} µs for {large_requests} requests ({large_pairs} pairs, peak "
                  f"{large.peak_kb / 1024:.1f} MB) beside {small_us:.0f} µs for {small_requests} requests "
                  f"({small_pairs} pairs, peak {small.peak_kb / 1024:.1f} MB)", "<= 1.1", ratio <= 1.1)


# The table's rows, in order. A new figure is a function above and a line here.
FIGURES = [figure_1, figure_2, figure_3, figure_4, figure_5, figure_6, figure_7, figure_8, figure_9, figure_10,
           figure_11, figure_12, figure_13, figure_14, figure_15, figure_16, figure_17]


def table(figures):
    lines = ["| # | figure | measured | guard | holds | goal | how |", "|---|---|---|---|---|---|---|"]
    for f in figures:
        holds = "" if f.holds is None else "yes" if f.holds else "NO"
        goal = f"{f.goal} ({'reached' if f.reached else 'not yet'})" if f.goal else ""
        cells = [str(f.number), f.title, f.value, f.guard, holds, goal, f.detail]
        lines.append("|" + "|".join(f" {c} " if c else " " for c in cells) + "|")
    return "\n".join(lines)


def build():
    say(f"building in {BUILD} (Release)")
    BUILD.mkdir(exist_ok=True)
    launcher = []
    if shutil.which("ccache"):
        launcher = ["-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
    with open(BUILD / "bench-build.log", "w") as log:
        ok = subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                             "-DKORVEL_BUILD_TESTS=OFF", *launcher], stdout=log, stderr=log).returncode == 0 and \
            subprocess.run(["cmake", "--build", BUILD, "-j", str(os.cpu_count()), "--target", *TARGETS],
                           stdout=log, stderr=log).returncode == 0
    if not ok:
        sys.stderr.write("".join((BUILD / "bench-build.log").read_text().splitlines(True)[-40:]))
        sys.exit(1)


def record(text):
    """Replaces what follows the marker line of bench/README.md with the table, the machine and the date."""
    model = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
                 "unknown CPU")
    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=ROOT, capture_output=True, text=True)
    commit = commit.stdout.strip() or "unknown"
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    head = README.read_text().split(MARKER + "\n", 1)[0]
    README.write_text(f"{head}{MARKER}\n\nMeasured {when} on {os.cpu_count()} CPUs, {model} (commit {commit}).\n\n"
                      f"{text}\n")


def use_build(directory):
    """Measures the programs of a build already made, after checking that each is there."""
    global BIN
    BIN = Path(directory).resolve() / "bin"
    programs = [t for t in TARGETS if not t.endswith("_db")]
    missing = [p for p in programs if not (BIN / p).is_file()] + ([] if (BIN / "db").is_dir() else ["db/"])
    if missing:
        sys.exit(f"scripts/bench: {BIN} lacks {', '.join(missing)}")


def option_value(argv, name):
    """The value after NAME in argv, None when NAME is not given, "" when it has no value."""
    if name not in argv:
        return None
    at = argv.index(name)
    return argv[at + 1] if at + 1 < len(argv) else ""


def chosen_figures(argv):
    """The figure functions the arguments choose (all without --figures), or an error text."""
    if "--figures" not in argv:
        return FIGURES, None
    at = argv.index("--figures")
    numbers = argv[at + 1].split(",") if at + 1 < len(argv) else []
    by_number = {int(f.__name__.split("_")[1]): f for f in FIGURES}
    if not numbers or not all(n.isdigit() and int(n) in by_number for n in numbers):
        return None, f"--figures takes figure numbers separated by commas, 1 to {len(FIGURES)}"
    return [by_number[int(n)] for n in numbers], None


def main(argv):
    usage = ("usage: scripts/bench [--record | --figures N,N...] [--build DIR]   (--record also writes the table "
             "into bench/README.md; --figures measures only those figures; --build measures DIR/bin as built)")
    if any(a in ("-h", "--help") for a in argv):
        print(usage)
        return 0
    chosen, error = chosen_figures(argv)
    given_build = option_value(argv, "--build")
    unknown = [a for i, a in enumerate(argv) if a not in ("--record", "--figures", "--build") and
               not (i > 0 and argv[i - 1] in ("--figures", "--build"))]
    if given_build == "":
        error = error or "--build takes a build folder"
    if unknown or error or ("--record" in argv and "--figures" in argv):
        reason = error or (f'unknown argument "{unknown[0]}"' if unknown else "--record takes the whole table")
        print(f"scripts/bench: {reason} ({usage})", file=sys.stderr)
        return 2
    if given_build:
        use_build(given_build)
    else:
        build()
    with tempfile.TemporaryDirectory() as work:
        bench = Bench(Path(work))
        try:
            figures = [figure(bench) for figure in chosen]
        finally:
            bench.close()
    say("6/6 done")
    text = table(figures)
    print(text)
    if "--record" in argv:
        record(text)
    crossed = [f.number for f in figures if f.holds is False]
    if crossed:
        print(f"bench: figures crossing their guards: {', '.join(map(str, crossed))}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
