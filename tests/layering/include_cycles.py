#!/usr/bin/env python3
"""No include cycles between folders, checked by CTest.

Every folder of common/, calc/, app/ and tools/ (a subfolder counts as a
folder of its own: app/frame/input is not app/frame) is a node; a quoted
#include in a .h or .cpp file of folder A naming a file of folder B makes an
edge A -> B. The folders must form a layering: no folder may reach itself
again through such edges.

For every group of folders that reach each other the check prints a shortest
cycle, each step with the include line that makes it, and then every include
between folders of the group, so the line to change can be chosen. Exits 1
when there is any such group.

Includes are read as the build reads them: from the source root, else from
the including file's folder, else from calc/include (the library's public
headers).
"""
import collections
import os
import re
import sys

TOPS = ('common', 'calc', 'app', 'tools')
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')

# Known includes that still close a cycle, each waiting for a change that
# removes it. Every entry is (including file, included file). Keep this list
# short and empty it as the changes land; a new entry needs a reason here.
#
# Includes that may close a cycle for a while, as (including file, included
# file); an entry whose include is gone fails the check.
ALLOWED = set()


def sources(root):
    for top in TOPS:
        for d, _, files in os.walk(os.path.join(root, top)):
            for f in sorted(files):
                if f.endswith(('.h', '.cpp')):
                    yield os.path.relpath(os.path.join(d, f), root).replace(os.sep, '/')


def resolve(root, rel, name):
    """The included file relative to root, or None for a system or unknown header."""
    for base in ('', os.path.dirname(rel), 'calc/include'):
        cand = os.path.normpath(os.path.join(base, name)).replace(os.sep, '/')
        if not cand.startswith('..') and os.path.isfile(os.path.join(root, cand)):
            return cand
    return None


def folder_graph(root, allowed=frozenset()):
    """{folder: {folder: [(file, line, included file), ...]}} of the includes between folders."""
    graph = collections.defaultdict(lambda: collections.defaultdict(list))
    for rel in sources(root):
        here = os.path.dirname(rel)
        with open(os.path.join(root, rel), encoding='utf-8') as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, rel, m.group(1))
                if target is None or (rel, target) in allowed:
                    continue
                there = os.path.dirname(target)
                if there != here:
                    graph[here][there].append((rel, number, target))
    return graph


def strongly_connected(graph):
    """The groups of two or more folders that reach each other (Tarjan, no recursion)."""
    index, low, on_stack, stack, groups = {}, {}, set(), [], []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            child = next(children, None)
            if child is not None:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                elif child in on_stack:
                    low[node] = min(low[node], index[child])
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                group = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    group.append(top)
                    if top == node:
                        break
                if len(group) > 1:
                    groups.append(sorted(group))
    return sorted(groups)


def shortest_cycle(graph, group):
    """A shortest cycle through the first folder of the group, as a list of folders."""
    start, members = group[0], set(group)
    came_from = {start: None}
    queue = collections.deque([start])
    while queue:
        node = queue.popleft()
        for nxt in sorted(graph.get(node, ())):
            if nxt not in members:
                continue
            if nxt == start:
                path = [node]
                while came_from[path[-1]] is not None:
                    path.append(came_from[path[-1]])
                return list(reversed(path)) + [start]
            if nxt not in came_from:
                came_from[nxt] = node
                queue.append(nxt)
    return [start]


def step_text(graph, a, b):
    rel, number, target = graph[a][b][0]
    return f'{a} -> {b}  ({rel}:{number} includes {target})'


def report(graph):
    lines = []
    for group in strongly_connected(graph):
        cycle = shortest_cycle(graph, group)
        lines.append('include cycle: ' + ' -> '.join(cycle))
        for a, b in zip(cycle, cycle[1:]):
            lines.append('    ' + step_text(graph, a, b))
        lines.append('  every include between these folders:')
        for a in group:
            for b in sorted(graph[a]):
                if b in group:
                    for rel, number, target in graph[a][b]:
                        lines.append(f'    {rel}:{number}: {a} -> {b} ({target})')
    return lines


def still_included(root, rel, target):
    path = os.path.join(root, rel)
    if not os.path.isfile(path):
        return False
    with open(path, encoding='utf-8') as f:
        return any((m := INCLUDE.match(line)) and resolve(root, rel, m.group(1)) == target for line in f)


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: include_cycles.py SOURCE_DIR')
    root = sys.argv[1]
    graph = folder_graph(root, ALLOWED)
    lines = report(graph)
    for line in lines:
        print(line)
    stale = sorted(e for e in ALLOWED if not still_included(root, *e))
    for rel, target in stale:
        print(f'allowed include {rel} -> {target} is gone: remove it from ALLOWED')
    for rel, target in sorted(set(ALLOWED) - set(stale)):
        print(f'note: {rel} still includes {target} (allowed until the change that removes it)')
    sys.exit(1 if lines or stale else 0)


if __name__ == '__main__':
    main()
