"""The documentation as a reader walks it: every link from README.md and the
pages under docs/ finds its file (and its heading, after a #), and every page
of docs/ is reached from README.md. Prints each fault and exits with status 1
when there is one."""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def prose(path):
    """The lines of a page outside code: indented blocks and `code` spans
    hold no links."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    return [re.sub(r"`[^`]*`", "", line) for line in lines if not line.startswith("    ")]


def anchors(path):
    """The anchors the headings of a page get on the forge: lower case, what
    is not a letter, digit, blank, - or _ left out, blanks as -, a repeated
    one numbered."""
    seen, found = {}, set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            heading = re.match(r"#{1,6} (.*)", line.rstrip("\n"))
            if not heading or line.startswith("    "):
                continue
            slug = re.sub(r"[^\w\- ]", "", heading.group(1).lower()).replace(" ", "-")
            count = seen.get(slug, 0)
            seen[slug] = count + 1
            found.add(slug if count == 0 else "%s-%d" % (slug, count))
    return found


def links(path):
    """The relative targets of a page's links and images."""
    targets = []
    for line in prose(path):
        for target in re.findall(r"\]\(([^)\s]+)\)", line):
            if not re.match(r"[a-z]+:", target):
                targets.append(target)
    return targets


def check():
    faults = []
    readme = os.path.join(ROOT, "README.md")
    pages = [readme] + sorted(os.path.join(ROOT, "docs", name) for name in os.listdir(os.path.join(ROOT, "docs"))
                              if name.endswith(".md"))
    reached, queue = {readme}, [readme]
    while queue:
        page = queue.pop()
        for target in links(page):
            name, _, anchor = target.partition("#")
            goal = os.path.normpath(os.path.join(os.path.dirname(page), name)) if name else page
            where = "%s: link %s" % (os.path.relpath(page, ROOT), target)
            if not os.path.exists(goal):
                faults.append("%s: no such file" % where)
                continue
            if anchor and goal.endswith(".md") and anchor not in anchors(goal):
                faults.append("%s: no such heading" % where)
            if goal in pages and goal not in reached:
                reached.add(goal)
                queue.append(goal)
    for page in pages:
        if page not in reached:
            faults.append("%s: not reached from README.md" % os.path.relpath(page, ROOT))
    return faults


if __name__ == "__main__":
    faults = check()
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)
