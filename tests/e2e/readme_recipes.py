"""The README's recipes as its reader sees them: the indented command lines
between a pair of markers, so that tests run them as written."""

import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def recipe_blocks(name):
    """The indented blocks between `<!-- NAME recipe ... -->` and
    `<!-- end of NAME recipe -->` in README.md, each a list of lines."""
    with open(os.path.join(ROOT, "README.md")) as f:
        text = f.read()
    found = re.search(r"<!-- %s recipe[^>]*-->\n(.*?)<!-- end of %s recipe -->" % (name, name), text, re.S)
    assert found, "README.md has no %s recipe between markers" % name
    blocks, block = [], []
    for line in found.group(1).splitlines():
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
