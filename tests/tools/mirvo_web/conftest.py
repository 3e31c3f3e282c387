"""The real mirvo-web on 127.0.0.1 on a free port, started and stopped by the
tests, and the command-line tools that give the same figures by another
route (mirvo-calc through the library, mirvo-sak through the case model)."""
import json
import os
import shutil
import signal
import subprocess
import tempfile

import pytest
import requests

WEB = os.environ.get("MIRVO_WEB", "build/bin/mirvo-web")
CALC = os.environ.get("MIRVO_CALC", "build/bin/mirvo-calc")
SAK = os.environ.get("MIRVO_SAK", "build/bin/mirvo-sak")


class Server:
    def __init__(self, *args, tmp):
        env = dict(os.environ, TMPDIR=tmp, QT_QPA_PLATFORM="offscreen")
        self.proc = subprocess.Popen([WEB, "--port", "0", "--traader", "2", *args], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=env, text=True)
        first = self.proc.stdout.readline().strip()
        if not first.isdigit():
            self.proc.kill()
            raise RuntimeError("mirvo-web did not start: %r %s" % (first, self.proc.stderr.read()))
        self.port = int(first)
        self.url = "http://127.0.0.1:%d" % self.port
        self.session = requests.Session()

    def post(self, path, body, **kw):
        return self.session.post(self.url + path, json=body, timeout=60, **kw)

    def get(self, path, **kw):
        return self.session.get(self.url + path, timeout=60, **kw)

    def stop(self):
        """SIGTERM; the exit code and the rest of the access log."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            out, err = self.proc.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            out, err = self.proc.communicate()
            return None, out, err
        return self.proc.returncode, out, err


@pytest.fixture(scope="module")
def tmp_folder():
    d = tempfile.mkdtemp(prefix="mirvo-web-test-")
    yield d
    shutil.rmtree(d, ignore_errors=True)


@pytest.fixture(scope="module")
def server(tmp_folder):
    s = Server("--lesetid", "2", tmp=tmp_folder)
    yield s
    code, _, err = s.stop()
    assert code == 0, err


def calc(inndata, *ids, formatted=False):
    """The results of mirvo-calc for a loan, one text per identifier."""
    args = [CALC] + (["-f"] if formatted else []) + [inndata, *ids]
    out = subprocess.run(args, capture_output=True, text=True, check=True).stdout.rstrip("\n").split("\n")
    if len(ids) == 1:
        return out
    # "ID:" and its value on the next line, per result.
    values = dict(zip(out[0::2], out[1::2]))
    return [values[i + ":"] for i in ids]


def number(text):
    """A raw number of the library ("," or "." as decimal sign)."""
    return float(text.replace(",", "."))


def iso(date):
    d, m, y = date.split(".")
    return "%s-%s-%s" % (y, m, d)
