"""Lists the pairs of modules that lean on each other: a module is a source
file and its header (app/input.cpp and app/input.h), and two lean on each
other when each includes the other's header. Prints one pair a line and then
their count; with --max N exits non-zero when there are more than N."""

import argparse
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[2]
STACK = ["model", "scene", "readers", "loading", "geometry", "render", "output", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+/[^"]+)\.h"', re.M)


def leaning_pairs():
    uses = {}
    for folder in STACK:
        for path in sorted((ROOT / folder).glob("*.[ch]*")):
            module = f"{folder}/{path.stem}"
            uses.setdefault(module, set()).update(
                other for other in INCLUDE.findall(path.read_text()) if other != module)
    return sorted({tuple(sorted((a, b))) for a, used in uses.items() for b in used if a in uses.get(b, ())})


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--max", type=int, default=None, help="fail above this many pairs")
    args = parser.parse_args()
    pairs = leaning_pairs()
    for a, b in pairs:
        print(a, b)
    print(len(pairs))
    raise SystemExit(1 if args.max is not None and len(pairs) > args.max else 0)
