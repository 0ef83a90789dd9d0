#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer that scripts/layers.txt does not let it include.

Reads every #include of the tree and resolves it as the compiler does: a quoted one beside the file, then from
the root, then from tests/; an angle-bracket one from the root and tests/ only (the include paths the build
gives). It compares the ranks of the two folders. Includes that resolve to no file of the tree (other projects'
and generated headers) are skipped. An include through a macro is followed through the tree's own #define of
it; one whose macro the tree does not define fails unless the macro is another project's (OTHER_MACROS).
"""
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SOURCE_EXT = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>|([A-Za-z_][A-Za-z0-9_]*))', re.M)
DEFINE = re.compile(r'^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)\s+(?:"([^"]+)"|<([^>]+)>)', re.M)
# Macros of other projects' headers that name those projects' own headers.
OTHER_MACROS = {"FT_FREETYPE_H", "FT_TRUETYPE_TABLES_H"}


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


def resolve(including, name, quoted):
    bases = (os.path.dirname(including), "", "tests") if quoted else ("", "tests")
    for base in bases:
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(ROOT, candidate)):
            return candidate
    return None


def read_sources():
    texts = {}
    for path in tree_files():
        with open(os.path.join(ROOT, path), errors="replace") as source:
            texts[path] = source.read()
    return texts


def tree_macros(texts):
    """Every include macro the tree defines: name -> [(header, quoted)]."""
    macros = {}
    for text in texts.values():
        for match in DEFINE.finditer(text):
            quoted = match.group(2) is not None
            macros.setdefault(match.group(1), []).append((match.group(2) or match.group(3), quoted))
    return macros


def main():
    ranks = read_table(os.path.join(ROOT, "scripts", "layers.txt"))
    texts = read_sources()
    macros = tree_macros(texts)
    errors = []
    checked = 0
    for path, text in texts.items():
        layer = layer_of(path, ranks)
        if layer is None:
            errors.append(f"{path}: its folder is in no layer of scripts/layers.txt")
            continue
        for match in INCLUDE.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            if match.group(3) is not None:
                macro = match.group(3)
                if macro not in macros:
                    if macro not in OTHER_MACROS:
                        errors.append(f"{path}:{line}: includes through {macro}, which the tree does not define")
                    continue
                names = macros[macro]
            else:
                names = [(match.group(1) or match.group(2), match.group(1) is not None)]
            for name, quoted in names:
                target = resolve(path, name, quoted)
                if target is None:
                    continue
                checked += 1
                target_layer = layer_of(target, ranks)
                if target_layer is None:
                    errors.append(f"{path}: includes \"{name}\", which is in no layer")
                elif target_layer != layer and ranks[target_layer] >= ranks[layer]:
                    errors.append(f"{path}:{line}: {layer} (rank {ranks[layer]}) may not include "
                                  f"\"{name}\" of {target_layer} (rank {ranks[target_layer]})")
    for error in errors:
        print(error)
    if errors:
        print(f"check-layers: {len(errors)} include(s) against scripts/layers.txt")
        return 1
    print(f"check-layers: {checked} includes follow scripts/layers.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
