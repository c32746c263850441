#!/usr/bin/env python3
"""Measures whether a long run of the game keeps its memory flat: the host's peak resident size of a short and a
long run of `game` on the sample disc, on the road `make run` takes (the recorded input onto lot 1, then live
play on the virtual clock until the frame limit), and the long run's peak against the short run's.

    tools/measure_memory.py [--tree build-release] [--frames 5000,20000] [--raster] [--limit 5]

Each run is a child of this script, so its peak comes from the host's own account of the child (wait4's
maximum resident set size), with nothing of the game's in between. The game's summary line, which names each
console heap's peak, is printed beside it: a host peak that grows with the frames while the heaps' peaks stay
put points at the host side (the substitute, the host's libraries), one that grows with them at the game.

Prints one line a run and the ratio of the longest run's peak to the shortest's; the status is 0 when it is
within --limit per cent, 1 when it is not, 2 when a run failed. Run it pinned to the processors you measure on
(`taskset -c 5 tools/measure_memory.py`): the runs inherit them.
"""
import argparse
import os
import subprocess
import sys
import tempfile

ROAD = ["--virtual-clock", "--debug-option", "skip_startup_movies=1", "--debug-option",
        "enable_development_menu=1"]


def run(tree, frames, raster, cards):
    """Runs the game for `frames` frames; returns (peak KB, host seconds, summary line) or None on a failure."""
    words = [os.path.join(tree, "src", "gamehost", "game"), "--frames", str(frames), "--disc",
             os.path.join(tree, "disc"), "--cards", cards, "--replay-input",
             os.path.join(tree, "input", "run.padlog")] + ROAD
    if raster:
        words.append("--raster")
    with tempfile.TemporaryFile() as log:
        child = subprocess.Popen(words, stdout=log, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            print(f"{frames} frames: the game ended with status {child.returncode}", file=sys.stderr)
            return None
        log.seek(0)
        lines = log.read().decode(errors="replace").splitlines()
    summary = next((line for line in reversed(lines) if f"{frames} frames," in line), "")
    # Linux gives ru_maxrss in KB.
    return usage.ru_maxrss, usage.ru_utime + usage.ru_stime, summary


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--tree", default="build-release",
                        help="the build tree whose game and sample disc run (default build-release, make bench's)")
    parser.add_argument("--frames", default="5000,20000", help="the runs' frame limits, comma-separated")
    parser.add_argument("--raster", action="store_true", help="draw the pixels too (much slower)")
    parser.add_argument("--limit", type=float, default=5.0,
                        help="per cent the longest run's peak may stand above the shortest's (default 5)")
    args = parser.parse_args()
    try:
        counts = sorted({int(word) for word in args.frames.split(",")})
    except ValueError:
        parser.error(f"--frames {args.frames}: whole numbers between commas")
    if len(counts) < 2 or counts[0] < 1:
        parser.error(f"--frames {args.frames}: at least two different frame limits, each at least 1")
    game = os.path.join(args.tree, "src", "gamehost", "game")
    if not os.access(game, os.X_OK) or not os.path.isdir(os.path.join(args.tree, "disc")):
        print(f"{args.tree} has no game and sample disc: build its targets game and sample_disc", file=sys.stderr)
        return 2
    peaks = {}
    with tempfile.TemporaryDirectory() as cards:
        for frames in counts:
            measured = run(args.tree, frames, args.raster, cards)
            if measured is None:
                return 2
            peak, seconds, summary = measured
            peaks[frames] = peak
            heaps = summary.split("heap peaks (KB used of KB): ", 1)[-1].split(";", 1)[0] if summary else "?"
            print(f"{frames:>7} frames: peak resident {peak} KB, {seconds:.1f} s of CPU; heap peaks {heaps}")
    ratio = peaks[counts[-1]] / peaks[counts[0]]
    within = ratio <= 1 + args.limit / 100
    print(f"{counts[-1]} frames' peak / {counts[0]} frames': {ratio:.4f} "
          f"({'met' if within else 'MISSED'}: at most {1 + args.limit / 100:.2f})")
    return 0 if within else 1


if __name__ == "__main__":
    sys.exit(main())
