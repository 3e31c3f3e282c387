"""The calculator page in a real browser (Chromium, headless) against the
real mirvo-web on 127.0.0.1, on a free port, started and stopped here.

Figures are checked against mirvo-calc, the library's command line, with an
input text the tests write themselves from the product's fields.

Environment (set by CTest): MIRVO_WEB (the server), MIRVO_CALC, MIRVO_FMT,
MIRVO_AXE (axe.min.js of npm's axe-core), MIRVO_CONFIG (the shipped product
configuration)."""

import json
import os
import signal
import subprocess
import tempfile
import threading
import urllib.request
from pathlib import Path

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

CHROMIUM = os.environ.get("MIRVO_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("MIRVO_CHROMEDRIVER", "/usr/bin/chromedriver")
CALC = os.environ.get("MIRVO_CALC", "build/bin/mirvo-calc")


class Server:
    """mirvo-web on a port of its own choosing, with its access log kept."""

    def __init__(self, program, workdir, *extra, env=None):
        self.log = []
        self.proc = subprocess.Popen(
            [program, "--adresse", "127.0.0.1", "--port", "0", "--traader", "2", *extra],
            stdout=subprocess.PIPE, stderr=open(workdir / "server.err", "wb"),
            text=True, encoding="utf-8", cwd=workdir, env=env)
        first = self.proc.stdout.readline()
        if not first:
            raise RuntimeError("mirvo-web startet ikke: " + (workdir / "server.err").read_text())
        self.port = int("".join(c for c in first.split()[-1] if c.isdigit()))
        self.url = f"http://127.0.0.1:{self.port}"
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for line in self.proc.stdout:
            self.log.append(line)

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            assert self.proc.wait(timeout=20) == 0
        finally:
            if self.proc.poll() is None:
                self.proc.kill()


@pytest.fixture(scope="session")
def workdir():
    with tempfile.TemporaryDirectory(prefix="mirvo-side-") as d:
        yield Path(d)


@pytest.fixture(scope="session")
def server(workdir):
    if os.environ.get("MIRVO_WEB_URL"):  # a server someone else runs
        s = type("Ekstern", (), {"url": os.environ["MIRVO_WEB_URL"], "log": []})()
        yield s
        return
    s = Server(os.environ["MIRVO_WEB"], workdir)
    try:
        yield s
    finally:
        s.stop()


@pytest.fixture(scope="session")
def produkter(server):
    with urllib.request.urlopen(server.url + "/api/v1/produkter", timeout=30) as svar:
        return json.load(svar)["produkter"]


def start_browser(folder, width=1280, height=900):
    folder.mkdir(parents=True, exist_ok=True)
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--no-first-run",
                 "--disable-dev-shm-usage", "--lang=nb-NO", "--force-device-scale-factor=1",
                 f"--user-data-dir={folder / 'profil'}", f"--window-size={width},{height}"):
        options.add_argument(flag)
    (folder / "nedlastet").mkdir(exist_ok=True)
    options.add_experimental_option("prefs", {
        "download.default_directory": str(folder / "nedlastet"),
        "download.prompt_for_download": False,
        "profile.default_content_setting_values.cookies": 2,  # the page works without cookies
    })
    options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER, log_path=str(folder / "chromedriver.log")),
                              options=options)
    driver.set_script_timeout(300)
    # Headless windows are at least 500 px wide; a phone's width is emulated.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(folder / "nedlastet")})
    driver.nedlastet = folder / "nedlastet"
    return driver


@pytest.fixture(scope="module")
def module_browser(workdir, request):
    """One Chromium for all the tests of a module: starting one costs
    seconds, a fresh page costs nothing."""
    driver = start_browser(workdir / ("modul-" + request.module.__name__))
    yield driver
    driver.quit()


@pytest.fixture
def browser(module_browser, server, workdir, request):
    """The module's browser as a new one: a blank page, no stored data, a
    download folder and browser logs of the test's own."""
    driver = module_browser
    driver.get("about:blank")
    driver.delete_all_cookies()
    driver.execute_cdp_cmd("Storage.clearDataForOrigin", {"origin": server.url, "storageTypes": "all"})
    folder = workdir / request.node.name.replace("/", "_") / "nedlastet"
    folder.mkdir(parents=True, exist_ok=True)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(folder)})
    driver.nedlastet = folder
    for log in ("performance", "browser"):
        driver.get_log(log)
    yield driver


def requests_sent(driver, part):
    """The addresses the page asked for since the last call, from the
    browser's own network log."""
    found = []
    for entry in driver.get_log("performance"):
        msg = json.loads(entry["message"])["message"]
        if msg["method"] == "Network.requestWillBeSent" and part in msg["params"]["request"]["url"]:
            found.append(msg["params"]["request"]["url"])
    return found


def wait_for(driver, condition, timeout=30, message=""):
    return WebDriverWait(driver, timeout, poll_frequency=0.05).until(lambda d: condition(d), message)


def by_id(driver, element_id):
    return driver.find_element(By.ID, element_id)


def calc(input_text, *ids, param=0, formatted=True, framework=False):
    """Results of mirvo-calc for one loan (or framework credit), by
    identifier."""
    args = [CALC] + (["-f"] if formatted else []) + ["-p", str(param)] + (["--ramme"] if framework else []) \
        + [input_text, *ids]
    out = subprocess.run(args, capture_output=True, text=True, encoding="utf-8", check=True).stdout
    if len(ids) == 1:
        return {ids[0]: out.rstrip("\n")}
    lines = out.rstrip("\n").split("\n")
    result, current = {}, None
    for line in lines:
        if line.endswith(":") and line[:-1] in ids:
            current = line[:-1]
            result[current] = ""
        else:
            result[current] = (result[current] + "\n" + line) if result[current] else line
    return result


def settle(driver):
    """Until the results are no longer busy: past the page's wait after
    typing and the answer's arrival. The page marks them busy in the very
    handler of the keystroke or click that asks for a new result, before
    the call that sent it returns, so a result on its way is never missed."""
    wait_for(driver, lambda d: d.execute_script(
        "return document.getElementById('resultat').getAttribute('aria-busy') !== 'true'"))
