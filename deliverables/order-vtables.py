#!/usr/bin/env python3
# The virtual tables whose slots hold one of the listed functions, ranked by the best-ranked function in
# them: a virtual call reads the table of the object's own class, which may list only inherited functions.
# Used by order-audio-path.sh: order-vtables.py FUNCTIONS LIBRARY...
import subprocess, sys
functions, sos = sys.argv[1], sys.argv[2:]
rank = {}
for n, line in enumerate(open(functions)):
    rank.setdefault(line.strip(), n)
best = {}
for so in sos:
    names, tables = {}, []
    for line in subprocess.run(['nm', '-S', '--defined-only', so], capture_output=True, text=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[3].startswith('_ZTV'):
            tables.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
        elif len(parts) >= 3 and parts[-1] in rank:
            names.setdefault(int(parts[0], 16), []).append(parts[-1])
    tables.sort()
    slots = {}
    for line in subprocess.run(['readelf', '-rW', so], capture_output=True, text=True).stdout.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] == 'R_X86_64_RELATIVE':
            slots[int(parts[0], 16)] = int(parts[3], 16)
    for start, size, table in tables:
        for offset in range(start, start + size, 8):
            for name in names.get(slots.get(offset, -1), []):
                best[table] = min(best.get(table, len(rank)), rank[name])
for table, r in sorted(best.items(), key=lambda item: (item[1], item[0])):
    print(table)
