#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer that scripts/layers.txt does not let it include.

Reads every #include of the tree and resolves it as the compiler does: a quoted one beside the file, then from
the root, then from tests/; an angle-bracket one from the root and tests/ only (the include paths the build
gives). It compares the ranks of the two folders. Includes that resolve to no file of the tree (other projects'
and generated headers) are skipped. An include through a macro is followed through the tree's own #define of
it; one whose macro the tree does not define fails unless the macro is another project's (OTHER_MACROS).

It also fails on an include circle: headers that include each other, directly or through other headers,
anywhere in the tree; and, inside a folder that scripts/layers.txt lists as acyclic, files that reach each
other through their headers (a source and its header count as one, so X.cpp including Y.h while Y.cpp
includes X.h is a circle). Each circle is named by the includes that close it.
"""
import collections
import os
import re
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SOURCE_EXT = (".h", ".hpp", ".inl", ".inc", ".c", ".cc", ".cpp")
HEADER_EXT = (".h", ".hpp", ".inl", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>|([A-Za-z_][A-Za-z0-9_]*))', re.M)
DEFINE = re.compile(r'^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)\s+(?:"([^"]+)"|<([^>]+)>)', re.M)
# Macros of other projects' headers that name those projects' own headers.
OTHER_MACROS = {"FT_FREETYPE_H", "FT_TRUETYPE_TABLES_H"}


def read_table(path):
    """The folders' ranks, and the folders held free of include circles among their files."""
    ranks = {}
    acyclic = []
    with open(path) as table:
        for number, line in enumerate(table, 1):
            line = line.split("#", 1)[0].split()
            if not line:
                continue
            if len(line) == 2 and line[0] == "acyclic":
                acyclic.append(line[1].strip("/"))
                continue
            if len(line) != 2 or not line[0].isdigit():
                sys.exit(f"{path}:{number}: expected '<rank> <folder>' or 'acyclic <folder>'")
            ranks[line[1].strip("/")] = int(line[0])
    for folder in acyclic:
        if folder not in ranks:
            sys.exit(f"{path}: acyclic folder {folder} has no rank")
    return ranks, acyclic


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


def circles(edges):
    """One shortest circle through each strongly connected part of the graph (node -> {node: why}), each a
    list of the edges' whys in order, the part's least node first."""
    index, low, on_stack, stack, parts = {}, {}, set(), [], []
    for root in sorted(edges):
        if root in index:
            continue
        # Tarjan's algorithm without recursion: a frame is a node and the targets still to visit.
        index[root] = low[root] = len(index)
        stack.append(root)
        on_stack.add(root)
        frames = [(root, iter(sorted(edges.get(root, {}))))]
        while frames:
            node, targets = frames[-1]
            target = next(targets, None)
            if target is not None:
                if target not in index:
                    index[target] = low[target] = len(index)
                    stack.append(target)
                    on_stack.add(target)
                    frames.append((target, iter(sorted(edges.get(target, {})))))
                elif target in on_stack:
                    low[node] = min(low[node], index[target])
                continue
            frames.pop()
            if frames:
                low[frames[-1][0]] = min(low[frames[-1][0]], low[node])
            if low[node] == index[node]:
                part = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.add(member)
                    if member == node:
                        break
                if len(part) > 1 or node in edges.get(node, {}):
                    parts.append(part)
    found = []
    for part in parts:
        start = min(part)
        # Breadth first from the start back to it, inside the part.
        came_from = {}
        queue = collections.deque([start])
        while queue:
            node = queue.popleft()
            for target in sorted(edges.get(node, {})):
                if target not in part or target in came_from:
                    continue
                came_from[target] = node
                if target == start:
                    queue.clear()
                    break
                queue.append(target)
        # Back from the edge that closes the circle: the start comes last, then first once reversed.
        path = []
        node = came_from[start]
        while True:
            path.append(node)
            if node == start:
                break
            node = came_from[node]
        path.reverse()
        found.append([edges[a][b] for a, b in zip(path, path[1:] + path[:1])])
    return sorted(found)


def main():
    ranks, acyclic = read_table(os.path.join(ROOT, "scripts", "layers.txt"))
    texts = read_sources()
    macros = tree_macros(texts)
    errors = []
    checked = 0
    # Who includes whom inside the tree: for the headers, and for the files of each acyclic folder, a source
    # and its header as one (the folder's path and the file's name without its extension).
    header_edges = {}
    folder_edges = {folder: {} for folder in acyclic}

    def unit(path):
        return os.path.splitext(path)[0]

    for path, text in texts.items():
        layer = layer_of(path, ranks)
        if layer is None:
            errors.append(f"{path}: its folder is in no layer of scripts/layers.txt")
            continue
        for match in INCLUDE.finditer(text):
            # The pattern's leading blanks may take in empty lines before the directive.
            line = text.count("\n", 0, match.start() + match.group(0).index("#")) + 1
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
                why = f"{path}:{line} includes {target}"
                if path.endswith(HEADER_EXT) and target.endswith(HEADER_EXT):
                    header_edges.setdefault(path, {}).setdefault(target, why)
                folder = os.path.dirname(path)
                if folder in folder_edges and os.path.dirname(target) == folder and unit(target) != unit(path):
                    folder_edges[folder].setdefault(unit(path), {}).setdefault(unit(target), why)
                target_layer = layer_of(target, ranks)
                if target_layer is None:
                    errors.append(f"{path}: includes \"{name}\", which is in no layer")
                elif target_layer != layer and ranks[target_layer] >= ranks[layer]:
                    errors.append(f"{path}:{line}: {layer} (rank {ranks[layer]}) may not include "
                                  f"\"{name}\" of {target_layer} (rank {ranks[target_layer]})")
    for circle in circles(header_edges):
        errors.append("include circle among headers: " + ", ".join(circle))
    for folder in acyclic:
        for circle in circles(folder_edges[folder]):
            errors.append(f"include circle inside {folder} (listed acyclic): " + ", ".join(circle))
    for error in errors:
        print(error)
    if errors:
        print(f"check-layers: {len(errors)} include(s) or circle(s) against scripts/layers.txt")
        return 1
    print(f"check-layers: {checked} includes follow scripts/layers.txt, without a circle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
