#!/usr/bin/env python3
"""Records the library's answers with record_figures into a temporary folder
and compares each file's SHA-256 with tests/guard/figures.sha256.

  check_figures.py <record_figures> <source-dir>            compare
  check_figures.py <record_figures> <source-dir> --write    record the digests anew
  MIRVO_FIGURE_CASES=<n>: how many seeded cases (300 unless set; the
  digests hold 300 and 5000).
  MIRVO_FIGURE_RECORDING=<folder>: a full recording made earlier; on a
  difference the first differing line of each file is shown, and with
  --write the recording is also kept there.
"""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def first_difference(old, new):
    with open(old, "rb") as a, open(new, "rb") as b:
        for n, (x, y) in enumerate(zip(a, b), 1):
            if x != y:
                return f"line {n}:\n  before: {x[:400]!r}\n  now:    {y[:400]!r}"
        return "one file is longer than the other"


def main():
    recorder, source = sys.argv[1], sys.argv[2]
    write = "--write" in sys.argv[3:]
    guard = os.path.join(source, "tests", "guard")
    sums = os.path.join(guard, "figures.sha256")
    full = os.environ.get("MIRVO_FIGURE_RECORDING")
    cases = os.environ.get("MIRVO_FIGURE_CASES", "300")
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "opptak")
        subprocess.run([recorder, out, os.path.join(guard, "test_inputs.txt"),
                        os.path.join(source, "fuzz", "corpus", "loan_input"), cases], check=True)
        now = {name: digest(os.path.join(out, name)) for name in sorted(os.listdir(out))}
        if write:
            kept = {}
            if os.path.exists(sums):
                with open(sums) as f:
                    for line in f:
                        d, name = line.split()
                        if name.startswith("generert-"):
                            kept[name] = d
            kept.update(now)
            with open(sums, "w") as f:
                for name, d in sorted(kept.items()):
                    f.write(f"{d}  {name}\n")
            if full:
                shutil.rmtree(full, ignore_errors=True)
                shutil.copytree(out, full)
            print(f"{len(now)} digests written")
            return 0
        expected = {}
        with open(sums) as f:
            for line in f:
                d, name = line.split()
                expected[name] = d
        bad = 0
        # The digests of another number of seeded cases are not compared.
        expected = {n: d for n, d in expected.items()
                    if not n.startswith("generert-") or n == f"generert-{cases}.txt"}
        for name, d in expected.items():
            if name not in now:
                print(f"{name}: not recorded")
                bad += 1
            elif now[name] != d:
                bad += 1
                print(f"{name}: the answers differ")
                if full and os.path.exists(os.path.join(full, name)):
                    print(first_difference(os.path.join(full, name), os.path.join(out, name)))
        for name in now.keys() - expected.keys():
            print(f"{name}: new, without a recorded digest (not compared)")
        print(f"{len(expected) - bad} of {len(expected)} recordings unchanged")
        return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
