#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Fails when a source file under src/ includes a file of a layer it may not use.

The layers, the files of each and the layers each may use are read from the
brenvik_add_layer(...) lines of src/CMakeLists.txt, the same declarations that build one
library per layer. A few folders are no library of the program and have fixed rules here:
src/app (the two main()s: anything but the extension), src/extension (itself and src/shared
only) and src/lang/rus (the language package: lang/ only). Outside the user interface and the
mains nothing includes Qt. Every file under src/ must belong to exactly one layer or folder.

Usage: tools/check-includes.py [--root DIR]   (DIR defaults to the repository)
"""

import argparse
import glob
import os
import re
import sys

LAYER_LINE = re.compile(r"^brenvik_add_layer\((\w+)((?:\s+[^\s)]+)*)\s*\)\s*$")
INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^Q[A-Za-z]*(/|$)")

# Folders that build no layer library, with the layers they may include.
FIXED_FOLDERS = {
    "app": None,  # filled in: every layer of the program
    "extension": {"shared"},
    "lang/rus": {"lang"},
}
QT_ALLOWED = {"ui", "app"}


def read_layers(cmake_file):
    """Returns {name: (uses, patterns)} in declaration order."""
    layers = {}
    with open(cmake_file, encoding="utf-8") as f:
        for line in f:
            m = LAYER_LINE.match(line.strip())
            if not m:
                continue
            words = m.group(2).split()
            uses, patterns, current = [], [], None
            for word in words:
                if word in ("USES", "SOURCES"):
                    current = word
                elif current == "USES":
                    uses.append(word)
                elif current == "SOURCES":
                    patterns.append(word)
            layers[m.group(1)] = (uses, patterns)
    return layers


def closure(layers, name):
    seen, todo = set(), [name]
    while todo:
        layer = todo.pop()
        if layer in seen:
            continue
        seen.add(layer)
        todo.extend(layers.get(layer, ((), ()))[0])
    return seen


def classify(src, layers):
    """Maps every .cpp/.h under src (relative path) to its layer or fixed folder."""
    owner = {}
    problems = []
    for name, (_, patterns) in layers.items():
        for pattern in patterns:
            variants = [pattern]
            if pattern.endswith(".cpp"):
                variants.append(pattern[: -len(".cpp")] + ".h")
            for variant in variants:
                for path in glob.glob(variant, root_dir=src):
                    if path in owner and owner[path] != name:
                        problems.append(f"src/{path}: belongs to two layers, {owner[path]} and {name}")
                    owner[path] = name
    for dirpath, _, files in os.walk(src):
        for file in files:
            if not file.endswith((".cpp", ".h")):
                continue
            path = os.path.relpath(os.path.join(dirpath, file), src)
            if path in owner:
                continue
            for folder in sorted(FIXED_FOLDERS, key=len, reverse=True):
                if path.startswith(folder + "/"):
                    owner[path] = folder
                    break
            else:
                problems.append(f"src/{path}: belongs to no layer (see brenvik_add_layer in src/CMakeLists.txt)")
    return owner, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    src = os.path.join(args.root, "src")

    layers = read_layers(os.path.join(src, "CMakeLists.txt"))
    if not layers:
        print("check-includes: no brenvik_add_layer(...) lines in src/CMakeLists.txt", file=sys.stderr)
        return 2
    allowed = {name: closure(layers, name) for name in layers}
    program = set(layers)
    allowed["app"] = program
    for folder, uses in FIXED_FOLDERS.items():
        if uses is not None:
            allowed[folder] = {folder} | set().union(*(closure(layers, u) for u in uses))

    owner, problems = classify(src, layers)
    for path in sorted(owner):
        layer = owner[path]
        here = os.path.dirname(path)
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE_LINE.match(line)
                if not m:
                    continue
                kind, target = m.groups()
                where = f"src/{path}:{number}"
                if QT_HEADER.match(target) and kind == "<":
                    if layer not in QT_ALLOWED:
                        problems.append(f"{where}: the {layer} layer includes Qt (<{target}>)")
                    continue
                if ".." in target.split("/"):
                    problems.append(f'{where}: "{target}": name the file from src/, without ".."')
                    continue
                if kind == "<" and target.split("/")[0] not in {p.split("/")[0] for p in owner}:
                    continue  # a system or library header
                if "/" not in target:
                    resolved = os.path.normpath(os.path.join(here, target))
                    if resolved not in owner:
                        continue  # generated (ui_*.h) or a system header in quotes
                elif target in owner:
                    resolved = target
                else:
                    problems.append(f'{where}: "{target}" is no file of src/')
                    continue
                their = owner[resolved]
                if their not in allowed[layer]:
                    may = sorted(allowed[layer] - {layer}) or ["nothing else"]
                    problems.append(
                        f"{where}: the {layer} layer may not include {target} (layer {their}); "
                        f"{layer} may use: {', '.join(may)}"
                    )
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-includes: {len(problems)} include(s) break the layer rule (docs/architecture.md)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
