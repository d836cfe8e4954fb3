#!/usr/bin/env python3
"""Checks that no folder of src/ includes one above it.

The floors, lowest first: db -> session -> ui -> signin, collectors -> mainwindow -> main.cpp.
A file may include its own folder and any folder on a lower floor. Prints each
offending #include and exits 1 when there is one.
"""
import pathlib
import re
import sys

FLOORS = {'db': 0, 'session': 1, 'ui': 2, 'signin': 3, 'collectors': 3, 'mainwindow': 4, '': 5}
root = pathlib.Path(__file__).resolve().parent.parent / 'src'
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
bad = []
for path in sorted(root.rglob('*')):
    if path.suffix not in ('.h', '.cpp'):
        continue
    rel = path.relative_to(root)
    own = rel.parts[0] if len(rel.parts) > 1 else ''
    if own not in FLOORS:
        continue
    for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
        m = include.match(line)
        if not m or '/' not in m.group(1):
            continue
        target = m.group(1).split('/')[0]
        if target in FLOORS and target != own and FLOORS[target] >= FLOORS[own]:
            bad.append(f'src/{rel}:{number}: {own or "src"} includes {m.group(1)}')
print('\n'.join(bad) if bad else 'layers: no folder includes one above it')
sys.exit(1 if bad else 0)
