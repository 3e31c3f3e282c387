#!/usr/bin/env python3
"""The include-cycle check on small trees written into a temporary folder."""
import os
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_cycles  # noqa: E402


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


class IncludeCycles(unittest.TestCase):
    def report(self, files, allowed=frozenset()):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, files)
            return include_cycles.report(include_cycles.folder_graph(root, allowed))

    def test_cases(self):
        # (what, files, allowed includes, expected cycle line or None)
        cases = [
            ('layers only', {
                'app/main/a.cpp': '#include "app/dlg/b.h"\n#include "common/utils/c.h"\n',
                'app/dlg/b.h': '#include "common/utils/c.h"\n',
                'common/utils/c.h': '#include <vector>\n'}, set(), None),
            ('two folders through a header and a source file', {
                'app/dlg/b.cpp': '#include "app/frame/f.h"\n',
                'app/frame/f.h': '',
                'app/frame/f.cpp': '  #  include "app/dlg/b.h"\n',
                'app/dlg/b.h': ''}, set(), 'include cycle: app/dlg -> app/frame -> app/dlg'),
            ('a subfolder is a folder of its own', {
                'app/frame/input/i.h': '#include "app/frame/k.h"\n',
                'app/frame/k.cpp': '#include "app/frame/input/i.h"\n',
                'app/frame/k.h': ''}, set(), 'include cycle: app/frame -> app/frame/input -> app/frame'),
            ('three folders; the shortest way round is reported', {
                'app/main/m.cpp': '#include "app/help/h.h"\n#include "app/dlg/d.h"\n',
                'app/help/h.cpp': '#include "app/dlg/d.h"\n',
                'app/help/h.h': '',
                'app/dlg/d.cpp': '#include "app/main/m.h"\n',
                'app/dlg/d.h': '', 'app/main/m.h': ''}, set(),
             'include cycle: app/dlg -> app/main -> app/dlg'),
            ('a commented or system include makes no edge', {
                'common/utils/u.h': '// #include "common/finans/f.h"\n#include <common/finans/f.h>\n',
                'common/finans/f.cpp': '#include "common/utils/u.h"\n',
                'common/finans/f.h': ''}, set(), None),
            ('the public headers are found through calc/include', {
                'calc/include/pub.h': '#include "calc/exports/x.h"\n',
                'calc/exports/x.cpp': '#include "pub.h"\n',
                'calc/exports/x.h': ''}, set(), 'include cycle: calc/exports -> calc/include -> calc/exports'),
            ('an allowed include does not count', {
                'calc/kjerne/r.h': '#include "calc/loan/run_mode.h"\n',
                'calc/loan/run_mode.h': '', 'calc/loan/c.cpp': '#include "calc/kjerne/r.h"\n'},
             {('calc/kjerne/r.h', 'calc/loan/run_mode.h')}, None),
        ]
        for what, files, allowed, cycle in cases:
            with self.subTest(what):
                lines = self.report(files, allowed)
                if cycle is None:
                    self.assertEqual(lines, [])
                else:
                    self.assertIn(cycle, lines)

    def test_every_step_names_the_include_line(self):
        lines = self.report({
            'app/dlg/b.cpp': 'x\n#include "app/frame/f.h"\n',
            'app/frame/f.h': '#include "app/dlg/b.h"\n',
            'app/dlg/b.h': ''})
        self.assertIn('    app/dlg -> app/frame  (app/dlg/b.cpp:2 includes app/frame/f.h)', lines)
        self.assertIn('    app/frame -> app/dlg  (app/frame/f.h:1 includes app/dlg/b.h)', lines)

    def test_an_allowed_include_that_is_gone_is_found(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, {'calc/kjerne/r.h': '#include "calc/loan/run_mode.h"\n',
                              'calc/kjerne/q.h': '// #include "calc/loan/run_mode.h"\n',
                              'calc/loan/run_mode.h': ''})
            self.assertTrue(include_cycles.still_included(root, 'calc/kjerne/r.h', 'calc/loan/run_mode.h'))
            self.assertFalse(include_cycles.still_included(root, 'calc/kjerne/q.h', 'calc/loan/run_mode.h'))
            self.assertFalse(include_cycles.still_included(root, 'calc/kjerne/gone.h', 'calc/loan/run_mode.h'))

    def test_two_separate_cycles_are_both_reported(self):
        lines = self.report({
            'app/a/x.h': '#include "app/b/y.h"\n', 'app/b/y.h': '#include "app/a/x.h"\n',
            'tools/c/x.h': '#include "tools/d/y.h"\n', 'tools/d/y.h': '#include "tools/c/x.h"\n'})
        self.assertEqual([l for l in lines if l.startswith('include cycle')],
                         ['include cycle: app/a -> app/b -> app/a', 'include cycle: tools/c -> tools/d -> tools/c'])


if __name__ == '__main__':
    unittest.main()
