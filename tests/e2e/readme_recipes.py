"""The recipes of the README and the pages under docs/ as their reader sees
them: the indented command lines between a pair of markers, so that tests run
them as written."""

import glob
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def recipe_blocks(name):
    """The indented blocks between `<!-- NAME recipe ... -->` and
    `<!-- end of NAME recipe -->` on the one page that holds them, each a list
    of lines."""
    pattern = r"<!-- %s recipe[^>]*-->\n(.*?)<!-- end of %s recipe -->" % (name, name)
    found = []
    for page in [os.path.join(ROOT, "README.md")] + sorted(glob.glob(os.path.join(ROOT, "docs", "*.md"))):
        with open(page) as f:
            found += re.findall(pattern, f.read(), re.S)
    assert len(found) == 1, "%d pages hold a %s recipe between markers, not one" % (len(found), name)
    blocks, block = [], []
    for line in found[0].splitlines():
        if line.startswith("    "):
            block.append(line[4:])
        elif line.strip() and block:
            blocks.append(block)
            block = []
    if block:
        blocks.append(block)
    assert blocks, "the %s recipe holds no command" % name
    return blocks


def recipe_lines(name):
    """Every command line of the recipe, in order."""
    return [line for block in recipe_blocks(name) for line in block]
