"""The page of `velmora serve` in headless Chromium (Selenium), on a copy of the sample: the
classifications listed, a port edited, previewed (the dry run's difference) and saved, a port
the document cannot hold refused at its cell, and the stale save of a second tab. A screenshot
of the page is kept as --screenshot.

    python3 serve_browser_test.py --tool velmora --sample sample.xml --scratch DIR \
        --screenshot serve-page.png [--wine WINE-RUN.SH] [--smoke]

--smoke (with --wine for velmora.exe under Wine): the page answers once and lists the
classifications; with --zh-cn-locales DIR Wine runs in code page 936 (the locale the build
made in DIR) and the document is named "中文.xml". Exits 77 (skipped) when Selenium or
Chromium is not installed.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve_support  # noqa: E402

try:
    from selenium import webdriver
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    webdriver = None

ARGS = None
WAIT_SECONDS = 30  # generous: the machine may be loaded


def find_browser():
    chromium = os.environ.get("VELMORA_CHROMIUM") or shutil.which("chromium") or \
        shutil.which("chromium-browser") or shutil.which("google-chrome")
    driver = os.environ.get("VELMORA_CHROMEDRIVER") or shutil.which("chromedriver")
    return chromium, driver


def start_browser(profile):
    chromium, driver = find_browser()
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-dev-shm-usage", "--window-size=1400,1100",
                 "--lang=zh-CN", "--user-data-dir=" + profile]:
        options.add_argument(flag)
    # Chromium does not start as root without it; users are not root and keep the sandbox.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    browser = webdriver.Chrome(service=Service(executable_path=driver), options=options)
    browser.set_page_load_timeout(WAIT_SECONDS)
    browser.set_script_timeout(WAIT_SECONDS)
    return browser


def to_tool_path(path):
    """The document's path as the tool under test takes it (a DOS path under Wine)."""
    if not ARGS.wine:
        return path
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def wine_command():
    """The project's Wine runner, in code page 936 when the locales are given."""
    return [ARGS.wine] + (["--zh-cn-locales", ARGS.zh_cn_locales] if ARGS.zh_cn_locales else [])


def start_server(folder, document):
    if not ARGS.wine:
        # Started in the document's folder, so that the page names it as a user would.
        return serve_support.Server([ARGS.tool, "serve", os.path.basename(document)], folder,
                                    cwd=folder)
    # Wine's prefix is made (under its lock) by the project's runner; the server then runs
    # under wine itself, so that its output can be read while it serves.
    subprocess.run(wine_command() + [ARGS.tool, "--version"], capture_output=True, timeout=300)
    prefix = os.environ.get("VELMORA_WINEPREFIX") or os.path.join(
        os.environ.get("TMPDIR", "/tmp"), "velmora-wineprefix")
    env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    if ARGS.zh_cn_locales:
        # As the runner does it: Wine takes its code page from LC_CTYPE, through LANG.
        for name in list(env):
            if name.startswith("LC_") or name == "LANGUAGE":
                del env[name]
        env.update(LOCPATH=ARGS.zh_cn_locales, LANG="zh_CN.UTF-8")
        prefix += "-cp936"
    env["WINEPREFIX"] = prefix
    return serve_support.Server(["wine", ARGS.tool, "serve", to_tool_path(document)], folder,
                                env=env, start_seconds=120)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def tool_hosts(document):
    return serve_support.read_hosts(ARGS.tool, document)


class PageTest(unittest.TestCase):
    def setUp(self):
        self.folder = os.path.join(ARGS.scratch, self.id().split(".")[-1])
        shutil.rmtree(self.folder, ignore_errors=True)
        os.makedirs(self.folder)
        self.document = os.path.join(self.folder,
                                     "中文.xml" if ARGS.zh_cn_locales else "broker.xml")
        if self._testMethodName == "test_rows_beyond_the_client_and_findings_are_marked":
            serve_support.long_site_document(ARGS.sample, self.document, lossy=True)
        else:
            shutil.copyfile(ARGS.sample, self.document)
        self.server = start_server(self.folder, self.document)
        self.profile = tempfile.mkdtemp(prefix="velmora-chromium-")
        try:
            self.browser = start_browser(self.profile)
        except Exception:
            self.server.kill()
            raise

    def tearDown(self):
        try:
            self.browser.quit()
        finally:
            code = self.server.interrupt(seconds=60)
            self.server.kill()
            shutil.rmtree(self.profile, ignore_errors=True)
        if not ARGS.wine:
            self.assertEqual(code, 0)
        self.assertIn("velmora serve: stopped", self.server.output())
        self.assertFalse(os.path.exists(self.document + ".lock"))

    # --- helpers ---

    def wait(self, condition, message):
        try:
            return WebDriverWait(self.browser, WAIT_SECONDS, poll_frequency=0.05).until(
                lambda b: condition())
        except TimeoutException:
            self.fail(message + "\nstatus: " + self.text("status") + "\nlog:\n" +
                      self.server.output() + self.server.errors())

    def text(self, element_id):
        try:
            return self.browser.find_element(By.ID, element_id).text
        except Exception:
            return ""

    def open_page(self):
        self.browser.get(self.server.url)
        self.wait(lambda: self.browser.find_elements(By.CSS_SELECTOR, "#classifications tbody tr"),
                  "the classifications were not listed")

    def open_classification(self, tag):
        self.browser.find_element(
            By.CSS_SELECTOR, '#classifications tr[data-tag="%s"] button' % tag).click()
        self.wait(lambda: self.browser.find_elements(By.CSS_SELECTOR, "#hosts input"),
                  "the host list was not shown")

    def cell(self, row, column):
        return self.browser.find_element(
            By.CSS_SELECTOR, '#hosts input[data-row="%d"][data-col="%s"]' % (row, column))

    def set_cell(self, row, column, value):
        cell = self.cell(row, column)
        cell.click()
        cell.send_keys(Keys.CONTROL, "a")
        cell.send_keys(str(value))

    def press(self, button_id, done):
        self.browser.find_element(By.ID, button_id).click()
        self.wait(lambda: done(self.text("status")), "no answer to " + button_id)
        return self.text("status")

    # --- tests ---

    def test_classifications_are_listed(self):
        self.open_page()
        shown = [(r.find_element(By.CSS_SELECTOR, "td:nth-child(1)").text,
                  r.find_element(By.CSS_SELECTOR, "td:nth-child(2)").text)
                 for r in self.browser.find_elements(By.CSS_SELECTOR, "#classifications tbody tr")]
        listed = subprocess.run((wine_command() if ARGS.wine else []) +
                                [ARGS.tool, "show", to_tool_path(self.document), "--json"],
                                capture_output=True, timeout=300)
        self.assertEqual(listed.returncode, 0)
        expected = [(c["name"], c["tag"]) for c in json.loads(
            listed.stdout.decode("utf-8"))["classifications"]]
        self.assertEqual(shown, expected)
        self.assertIn(("明德证券", "MDZQ"), shown)
        self.assertTrue(self.text("file").endswith(os.path.basename(self.document)),
                        self.text("file"))
        if ARGS.smoke:
            return
        # Keyboard: from the skip link to the first classification, opened with Enter.
        body = self.browser.find_element(By.TAG_NAME, "body")
        body.send_keys(Keys.TAB)
        for _ in range(5):
            active = self.browser.switch_to.active_element
            if active.tag_name == "button" and active.text == "明德证券":
                break
            active.send_keys(Keys.TAB)
        active = self.browser.switch_to.active_element
        self.assertEqual(active.text, "明德证券")
        active.send_keys(Keys.ENTER)
        self.wait(lambda: self.browser.switch_to.active_element.get_attribute("role") == "tab",
                  "Enter did not open the classification")
        self.assertIn("明德证券", self.text("classification-title"))
        self.browser.switch_to.active_element.send_keys(Keys.ARROW_RIGHT)
        self.browser.switch_to.active_element.send_keys(Keys.ENTER)
        self.wait(lambda: self.cell(0, "name").get_attribute("value") == "VIP上海一号",
                  "the arrow keys did not reach VipSite")

    def test_edit_preview_save_and_lossy_cell(self):
        self.open_page()
        self.open_classification("MDZQ")
        self.assertEqual(self.cell(0, "name").get_attribute("value"), "上海电信主站")
        before = read_bytes(self.document)

        self.set_cell(0, "port", 7710)
        status = self.press("preview", lambda s: s.startswith("Dry run"))
        shown = self.text("diff").splitlines()
        # The preview is the command line's dry run of the same list.
        rows = tool_hosts(self.document)
        rows[0]["port"] = 7710
        rows_file = os.path.join(self.folder, "rows.json")
        with open(rows_file, "w", encoding="utf-8") as f:
            json.dump({"hosts": rows}, f, ensure_ascii=False)
        dry = subprocess.run([ARGS.tool, "hosts", "set", self.document, "--tag", "MDZQ", "--list",
                              "site", "--from", rows_file, "--dry-run"], capture_output=True,
                             timeout=60)
        self.assertEqual(dry.returncode, 0, dry.stderr)
        expected = dry.stdout.decode("utf-8").splitlines()
        self.assertEqual(shown, expected[:-1])
        self.assertTrue(any(l.startswith("    ~ host 1: Port 7708 -> 7710") for l in shown), shown)
        self.assertIn("nothing was written", status)
        self.assertEqual(read_bytes(self.document), before)
        self.browser.save_screenshot(ARGS.screenshot)

        status = self.press("save", lambda s: s.startswith("Saved"))
        self.assertEqual(tool_hosts(self.document)[0]["port"], 7710)
        saved = read_bytes(self.document)

        # 70000 does not fit a port: refused at that cell, the file left as it was.
        self.wait(lambda: self.cell(1, "port").get_attribute("value") == "7708",
                  "the page did not reload the saved document")
        self.set_cell(1, "port", 70000)
        status = self.press("save", lambda s: "nothing was" in s)
        self.assertEqual(self.cell(1, "port").get_attribute("aria-invalid"), "true")
        self.assertIn("70000", self.cell(1, "port").get_attribute("title"))
        self.assertIsNone(self.cell(0, "port").get_attribute("aria-invalid"))
        self.assertEqual(self.browser.switch_to.active_element, self.cell(1, "port"))
        self.assertEqual(read_bytes(self.document), saved)

    def test_rows_beyond_the_client_and_findings_are_marked(self):
        self.open_page()
        # the port, the option and the rows beyond 150
        self.assertIn("3 errors", self.text("summary"))
        self.open_classification("MDZQ")
        rows = self.browser.find_elements(By.CSS_SELECTOR, "#hosts tbody tr")
        self.assertEqual(len(rows), 152)
        self.assertEqual([r.get_attribute("class") for r in rows[148:]],
                         ["", "", "beyond", "beyond"])
        self.assertIn("beyond 150", rows[150].text)
        # The check's finding, at the cell it concerns: the port the client reads as 4464.
        port = self.cell(2, "port")
        self.assertEqual(port.get_attribute("value"), "4464")
        self.assertIn("finding", port.get_attribute("class"))
        self.assertIn("70000", port.get_attribute("title"))
        self.assertIn("11:", port.get_attribute("title"))
        self.assertIn("Port=\"70000\"", self.text("classification-findings"))
        option = self.browser.find_element(By.CSS_SELECTOR,
                                           '#options input[data-option="zjzhMaxLen"]')
        self.assertEqual(option.get_attribute("value"), "4464")
        self.assertIn("finding", option.get_attribute("class"))
        self.assertIn("70000", option.get_attribute("title"))
        # Filtering and sorting show the rows they ask for.
        self.browser.find_element(By.ID, "filter").send_keys("备用14")
        shown = [i.get_attribute("value") for i in
                 self.browser.find_elements(By.CSS_SELECTOR, '#hosts input[data-col="name"]')]
        self.assertEqual(shown, ["备用%03d" % i for i in range(140, 148)])
        self.browser.find_element(By.ID, "filter").clear()
        self.browser.find_element(By.ID, "filter").send_keys(" ")
        self.browser.find_element(By.CSS_SELECTOR, '#hosts thead button[data-col="port"]').click()
        self.browser.find_element(By.CSS_SELECTOR, '#hosts thead button[data-col="port"]').click()
        first = self.browser.find_element(By.CSS_SELECTOR, '#hosts input[data-col="port"]')
        self.assertEqual(first.get_attribute("value"), "7708")

    def test_rows_added_moved_and_removed(self):
        self.open_page()
        self.open_classification("MDZQ")
        self.browser.find_element(By.ID, "add-row").click()
        self.assertEqual(self.browser.switch_to.active_element, self.cell(4, "name"))
        self.browser.switch_to.active_element.send_keys("新站")
        self.set_cell(4, "address", "192.0.2.55")
        self.assertEqual(self.cell(4, "port").get_attribute("value"), "7708")
        # Up three times: the new host becomes the second.
        for row in [4, 3, 2]:
            self.browser.find_element(
                By.CSS_SELECTOR, '#hosts button[aria-label="Move row %d up"]' % (row + 1)).click()
        self.browser.find_element(By.CSS_SELECTOR,
                                  '#hosts button[aria-label="Remove row 5"]').click()
        self.press("save", lambda s: s.startswith("Saved"))
        self.assertEqual([h["name"] for h in tool_hosts(self.document)],
                         ["上海电信主站", "新站", "上海联通备用", "深圳电信"])
        self.assertEqual(tool_hosts(self.document)[1]["address"], "192.0.2.55")

    def test_branch_edited_in_its_tab(self):
        self.open_page()
        self.open_classification("MDZQ")
        self.browser.find_element(By.CSS_SELECTOR, '#list-tabs [data-list="branch"]').click()
        self.wait(lambda: self.cell(0, "id").get_attribute("value") == "0001",
                  "the branches were not shown")
        self.set_cell(1, "name", "上海静安寺营业部")
        self.press("preview", lambda s: s.startswith("Dry run"))
        self.assertIn("上海静安寺营业部", self.text("diff"))
        self.press("save", lambda s: s.startswith("Saved"))
        branches = serve_support.read_records(ARGS.tool, self.document, "branches")["branches"]
        self.assertEqual(branches[1]["name"], "上海静安寺营业部")
        self.assertEqual(self.browser.find_element(
            By.CSS_SELECTOR, '#list-tabs [aria-selected="true"]').get_attribute("data-list"),
            "branch")

    def test_login_option_edited(self):
        self.open_page()
        self.open_classification("MDZQ")
        option = self.browser.find_element(By.CSS_SELECTOR,
                                           '#options input[data-option="zjzhMaxLen"]')
        option.send_keys(Keys.CONTROL, "a")
        option.send_keys("70000")
        self.browser.find_element(By.ID, "options-save").click()
        self.wait(lambda: "nothing was written" in self.text("options-status"),
                  "70000 was not refused")
        self.assertEqual(option.get_attribute("aria-invalid"), "true")
        option.send_keys(Keys.CONTROL, "a")
        option.send_keys("24")
        self.browser.find_element(By.ID, "options-preview").click()
        self.wait(lambda: self.text("options-status").startswith("Dry run"), "no dry run")
        self.assertIn("ZJZHMaxLen 20 -> 24", self.text("options-diff"))
        self.browser.find_element(By.ID, "options-save").click()
        self.wait(lambda: self.text("options-status").startswith("Saved"), "not saved")
        shown = subprocess.run([ARGS.tool, "show", self.document, "--tag", "MDZQ", "--json"],
                               capture_output=True, timeout=60)
        self.assertEqual(json.loads(shown.stdout.decode("utf-8"))["options"]["zjzhMaxLen"], 24)

    def test_second_tab_save_is_refused_as_stale(self):
        self.open_page()
        self.open_classification("MDZQ")
        first = self.browser.current_window_handle
        self.browser.switch_to.new_window("tab")
        self.browser.get(self.server.origin + "/")  # the cookie is set: no token needed
        self.wait(lambda: self.browser.find_elements(By.CSS_SELECTOR, "#classifications tbody tr"),
                  "the second tab did not load")
        self.open_classification("MDZQ")
        second = self.browser.current_window_handle

        self.browser.switch_to.window(first)
        self.set_cell(0, "weight", 11)
        self.press("save", lambda s: s.startswith("Saved"))
        after_first = read_bytes(self.document)

        self.browser.switch_to.window(second)
        self.set_cell(2, "port", 7800)
        status = self.press("save", lambda s: "changed since" in s)
        self.assertIn("nothing was written", status)
        self.assertTrue(any(l.startswith("    ~ host 1: Weight 10 -> 11")
                            for l in self.text("diff").splitlines()), self.text("diff"))
        self.assertEqual(read_bytes(self.document), after_first)
        self.assertEqual(tool_hosts(self.document)[2]["port"], 7709)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--screenshot", required=True)
    parser.add_argument("--wine")
    parser.add_argument("--smoke", action="store_true")
    parser.add_argument("--zh-cn-locales")
    ARGS, rest = parser.parse_known_args()
    ARGS.tool = os.path.abspath(ARGS.tool)
    chromium, driver = find_browser()
    if webdriver is None or not chromium or not driver:
        print("skipped: Selenium (python3-selenium), chromium or chromedriver is not installed")
        sys.exit(77)
    os.makedirs(ARGS.scratch, exist_ok=True)
    if ARGS.smoke:
        rest = ["PageTest.test_classifications_are_listed"] + rest
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
