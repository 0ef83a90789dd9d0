#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer that scripts/layers.txt does not let it include.

Reads every quoted #include of the tree (angle-bracket includes are other projects' headers), resolves it as
the compiler does (beside the file, then from the root, then from tests/) and compares the ranks of the two
folders. Includes that resolve to no file of the tree (generated headers) are skipped.
"""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SOURCE_EXT = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def read_table(path):
    ranks = {}
    with open(path) as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            if len(line) != 2 or not line[0].isdigit():
                sys.exit(f"{path}:{number}: expected '<rank> <folder>'")
            ranks[line[1].strip("/")] = int(line[0])
    return ranks


def tree_files():
    out = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"], cwd=ROOT,
                         check=True, capture_output=True, text=True).stdout
    return sorted(f for f in out.splitlines() if f.endswith(SOURCE_EXT) and os.path.exists(os.path.join(ROOT, f)))


def layer_of(path, ranks):
    """The listed folder a tree path belongs to, or None for a path outside every layer."""
    folder = os.path.dirname(path)
    if folder == "tests" or folder.startswith("tests/"):
        folder = folder[len("tests/"):] if folder != "tests" else ""
    while folder:
        if folder in ranks:
            return folder
        folder = os.path.dirname(folder)
    return None


def resolve(including, name):
    for base in (os.path.dirname(including), "", "tests"):
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(ROOT, candidate)):
            return candidate
    return None


def main():
    ranks = read_table(os.path.join(ROOT, "scripts", "layers.txt"))
    errors = []
    checked = 0
    for path in tree_files():
        layer = layer_of(path, ranks)
        if layer is None:
            errors.append(f"{path}: its folder is in no layer of scripts/layers.txt")
            continue
        with open(os.path.join(ROOT, path), errors="replace") as source:
            text = source.read()
        for match in INCLUDE.finditer(text):
            target = resolve(path, match.group(1))
            if target is None:
                continue
            checked += 1
            target_layer = layer_of(target, ranks)
            if target_layer is None:
                errors.append(f"{path}: includes \"{match.group(1)}\", which is in no layer")
            elif target_layer != layer and ranks[target_layer] >= ranks[layer]:
                line = text.count("\n", 0, match.start()) + 1
                errors.append(f"{path}:{line}: {layer} (rank {ranks[layer]}) may not include "
                              f"\"{match.group(1)}\" of {target_layer} (rank {ranks[target_layer]})")
    for error in errors:
        print(error)
    if errors:
        print(f"check-layers: {len(errors)} include(s) against scripts/layers.txt")
        return 1
    print(f"check-layers: {checked} includes follow scripts/layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
