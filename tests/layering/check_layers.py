"""Checks that the source folders form a stack: each file includes only headers
of its own folder or of folders below it, and the pure geometry stage links no
GL library. Exits non-zero with one line per breach."""

import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
STACK = ["model", "scene", "readers", "loading", "geometry", "render", "output", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/[^"]+"', re.M)


def breaches():
    found = []
    for rank, folder in enumerate(STACK):
        for path in sorted((ROOT / folder).glob("*.[ch]*")):
            for included in INCLUDE.findall(path.read_text()):
                if included in STACK and STACK.index(included) > rank:
                    found.append(f"{path.relative_to(ROOT)} includes {included}/, a stage above {folder}/")
                if included not in STACK:
                    found.append(f"{path.relative_to(ROOT)} includes {included}/, which is no stage")
    cmake = (ROOT / "CMakeLists.txt").read_text()
    geometry = re.search(r"vemo_module\(vemo_geometry [^)]*\)", cmake)
    if not geometry or re.search(r"GL|GLEW|GLUT", geometry.group(0)):
        found.append("vemo_geometry is missing or links a GL library")
    return found


if __name__ == "__main__":
    problems = breaches()
    for line in problems:
        print(line)
    sys.exit(1 if problems else 0)
