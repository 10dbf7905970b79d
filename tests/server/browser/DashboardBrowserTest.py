#!/usr/bin/env python3
"""The instructors' dashboard in a real browser: Debian's chromium, headless, driven by chromium-driver
through python3-selenium.

Starts resultsd on loopback with a fresh SQLite store, seeds it the way the game does (learners log in
and upload their results files, a guest uploads with the key), then signs in as an instructor, checks
the overview's figures, opens a learner and a question, downloads the CSV, resets a learner after
confirming, sees a form without its token refused and signs out; and checks that the game's key and a
learner token get 401 or 403 on every dashboard route. Saves a screenshot of the overview.

Exit codes: 0 passed, 1 failed, 77 skipped (chromium, chromium-driver or selenium missing outside CI).
"""
import argparse
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback
import urllib.error
import urllib.request

KEY = "browser-test-access-key-0123"
PREFIX = "demo"
GAME = 3
INSTRUCTOR, INSTRUCTOR_PASSWORD = "carla", "carla-pass-1"
CHROMIUM, DRIVER = "/usr/bin/chromium", "/usr/bin/chromedriver"

# Learner, password, answers, results, percentage, duration, platform, local start time.
LEARNERS = [
    ("anna", "anna-pass-1", [[2, 1, 0], [1, 0], [3, 1, 2, 0]], [False, True, True], 67, 125, "Android",
     "2024-05-03T14:07:09+02:00"),
    ("bob", "bob-pass-1", [[1, 0, 0], [1, 0], [1, 0, 0, 0]], [True, True, True], 100, 90, "Oculus GO",
     "2024-05-04T09:30:00+02:00"),
    ("cem", "cem-pass-1", [[3, 1, 0], [2, 1], [1, 0, 0, 0]], [False, False, True], 33, 200, "Android",
     "2024-05-05T16:45:00+02:00"),
    ("dana", "dana-pass-1", [[1, 0, 0], [1, 0]], [True, True], 100, 150, "Android", "2024-05-06T11:00:00+02:00"),
]


def skip_or_fail(reason):
    if os.environ.get("CI") == "true":
        print("FAILED: " + reason + " (CI installs chromium, chromium-driver and python3-selenium)")
        sys.exit(1)
    print("SKIPPED: " + reason + "; install chromium, chromium-driver and python3-selenium "
          "(scripts/packages/browser.txt) to run the browser tests")
    sys.exit(77)


def request(url, method="GET", body=None, headers=None):
    """(status, headers, body) of one request; never raises for an HTTP status."""
    data = body.encode() if isinstance(body, str) else body
    req = urllib.request.Request(url, data=data, method=method, headers=headers or {})
    try:
        with urllib.request.urlopen(req, timeout=10) as res:
            return res.status, res.headers, res.read().decode()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read().decode()


class Server:
    def __init__(self, resultsd, admin, workdir):
        self.admin, self.dir = admin, workdir
        self.config = os.path.join(workdir, "resultsd.toml")
        with open(self.config, "w") as f:
            f.write(f'[server]\nport = 0\naccess_key = "{KEY}"\n[store]\ndata_dir = "data"\n'
                    f'[project]\nprefix = "{PREFIX}"\ngame_id = {GAME}\npass_percentage = 80\n'
                    '[xapi]\nhomepage = "https://results.example.org"\n')
        self.run_admin("instructor", "add", INSTRUCTOR, stdin=INSTRUCTOR_PASSWORD)
        for name, password, *_ in LEARNERS:
            self.run_admin("user", "add", name, stdin=password)
        port_file = os.path.join(workdir, "port")
        self.log = open(os.path.join(workdir, "resultsd.log"), "w")
        self.process = subprocess.Popen([resultsd, "-c", self.config, "--port-file", port_file],
                                        stdout=self.log, stderr=subprocess.STDOUT)
        for _ in range(200):
            if os.path.exists(port_file):
                break
            if self.process.poll() is not None:
                raise RuntimeError("resultsd exited at start")
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.read())
        self.root = f"http://127.0.0.1:{self.port}/results"
        self.base = self.root + "/admin"

    def run_admin(self, *args, stdin=None):
        subprocess.run([self.admin, "-c", self.config, *args], input=(stdin or "") + "\n", text=True, check=True,
                       capture_output=True)

    def login(self, name, password):
        return request(self.root + "/login", "POST", json.dumps({"username": name, "password": password}),
                       {"X-Access-Key": KEY, "Content-Type": "application/json"})

    def seed(self):
        """Uploads every learner's results as the game does; returns one learner token."""
        token = None
        for name, password, answers, results, percentage, duration, platform, start in LEARNERS:
            status, _, body = self.login(name, password)
            assert status == 200, (status, body)
            token = json.loads(body)["token"]
            record = {name: {"username": name, "dateTime": start, "gameID": GAME, "duration": duration,
                             "answers": answers, "results": results, "percentage": percentage, "platform": platform}}
            status, _, body = request(f"{self.root}/files/{PREFIX}_{name}_Game_{GAME}_.es3", "PUT", json.dumps(record),
                                      {"X-Access-Key": KEY, "Authorization": "Bearer " + token, "If-None-Match": "*"})
            assert status == 201, (status, body)
        guest = {"guest": {"username": "4711", "dateTime": "2024-05-04T10:00:00+02:00", "gameID": GAME,
                           "duration": 98, "answers": [[1, 0, 0]], "results": [True], "percentage": 0,
                           "platform": "Oculus GO"}}
        status, _, body = request(f"{self.root}/files/{PREFIX}_4711_Guest_{GAME}_.es3", "PUT", json.dumps(guest),
                                  {"X-Access-Key": KEY, "If-None-Match": "*"})
        assert status == 201, (status, body)
        return token

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.log.close()


def browser(download_dir, profile_dir):
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile_dir,
                 "--window-size=1200,900"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # chromium's sandbox cannot run as root
    options.add_experimental_option("prefs", {"download.default_directory": download_dir,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    driver.set_page_load_timeout(20)
    return driver


def expect_heading(driver, text):
    """Waits for the page whose h1 is `text` (a click that submits a form returns before the next page)."""
    from selenium.common.exceptions import NoSuchElementException, StaleElementReferenceException
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait

    # While the next page replaces this one, the old heading goes stale or there is none yet.
    waiting = WebDriverWait(driver, 10, ignored_exceptions=(NoSuchElementException, StaleElementReferenceException))
    try:
        waiting.until(lambda d: d.find_element(By.TAG_NAME, "h1").text == text)
    except Exception:
        raise AssertionError(f"no page '{text}' came: {driver.current_url}\n{driver.page_source}")


def cells(driver, caption):
    """The rows of the table with this caption, as lists of the texts of their cells."""
    from selenium.webdriver.common.by import By

    for table in driver.find_elements(By.TAG_NAME, "table"):
        if table.find_element(By.TAG_NAME, "caption").text == caption:
            return [[c.text for c in row.find_elements(By.CSS_SELECTOR, "th, td")]
                    for row in table.find_elements(By.CSS_SELECTOR, "tbody tr")]
    raise AssertionError(f"no table '{caption}' on {driver.current_url}")


def dashboard_routes(base):
    gets = ["/", "/audit", "/export.csv", "/export.xapi", "/learners/anna", "/learners/anna/reset?game=3",
            "/games/3/questions/1", "/signin", "/static/dashboard.css"]
    posts = ["/signin", "/signout", "/filter", "/learners/bob/reset"]
    return [("GET", base + p) for p in gets] + [("POST", base + p) for p in posts]


def check_game_credentials(server, token):
    for method, url in dashboard_routes(server.base):
        for headers in ({"X-Access-Key": KEY}, {"X-Access-Key": KEY, "Authorization": "Bearer " + token},
                        {"Authorization": "Bearer " + token}):
            status, _, _ = request(url, method, "csrf=x&game=3&confirm=yes" if method == "POST" else None, headers)
            assert status in (401, 403), (method, url, headers.keys(), status)


def run(args):
    try:
        import selenium  # noqa: F401
    except ImportError:
        skip_or_fail("python3-selenium is not installed")
    for path in (CHROMIUM, DRIVER):
        if not os.path.exists(path):
            skip_or_fail(path + " is not installed")
    from selenium.webdriver.common.by import By

    workdir = tempfile.mkdtemp(prefix="dashboard-browser-")
    downloads = os.path.join(workdir, "downloads")
    os.makedirs(downloads)
    server = Server(args.resultsd, args.admin, workdir)
    driver = None
    try:
        token = server.seed()
        check_game_credentials(server, token)

        driver = browser(downloads, os.path.join(workdir, "profile"))
        # Signing in: the dashboard shows the form to whoever is not signed in.
        driver.get(server.base + "/")
        expect_heading(driver, "Sign in")
        driver.find_element(By.ID, "username").send_keys(INSTRUCTOR)
        driver.find_element(By.ID, "password").send_keys(INSTRUCTOR_PASSWORD)
        driver.find_element(By.CSS_SELECTOR, "form.signin button").click()
        expect_heading(driver, "Course overview")
        signed_in = next(c for c in driver.get_cookies() if c["name"] == "resultsd_signin")
        assert signed_in["httpOnly"] and signed_in.get("sameSite") == "Strict", signed_in

        # The overview's numbers of the seeded store.
        assert cells(driver, "Per game") == [["Game 3", "4", "4", "50 %", "83.5 %", "2 min 18 s", "1"]], \
            cells(driver, "Per game")
        assert cells(driver, "Questions of game 3") == [
            ["Question 1", "2", "2", "0", "50 %"], ["Question 2", "3", "1", "0", "75 %"],
            ["Question 3", "3", "0", "1", "75 %"]], cells(driver, "Questions of game 3")
        assert [r[0] for r in cells(driver, "Learners and their latest attempt")] == ["anna", "bob", "cem", "dana"]
        assert len(driver.find_elements(By.CSS_SELECTOR, "svg.chart")) == 2
        if args.screenshot:
            driver.set_window_size(1200, 900)
            height = driver.execute_script("return document.documentElement.scrollHeight")
            driver.set_window_size(1200, min(int(height), 2400))
            driver.save_screenshot(args.screenshot)
            driver.set_window_size(1200, 900)

        # At phone width nothing but a table's own scroll box is wider than the screen.
        driver.set_window_size(390, 844)
        wide = driver.execute_script("return document.documentElement.scrollWidth > window.innerWidth")
        assert not wide, "the overview scrolls sideways at phone width"
        driver.set_window_size(1200, 900)

        # A learner: every attempt with each question's choices in order.
        driver.find_element(By.LINK_TEXT, "anna").click()
        expect_heading(driver, "Learner anna")
        assert cells(driver, "Questions of this attempt") == [
            ["Question 1", "2, 1", "wrong"], ["Question 2", "1", "right"], ["Question 3", "3, 1, 2", "right"]]

        # A question: right first time, after retries, never, and the share of each choice.
        driver.get(server.base + "/")
        driver.find_element(By.LINK_TEXT, "Question 1").click()
        expect_heading(driver, "Game 3, question 1")
        figures = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "dl.figures dd")]
        assert figures == ["2 (50 %)", "2 (50 %)", "0 (0 %)", "4"], figures
        assert cells(driver, "Choices made") == [["Choice 1", "4", "100 %", "2"], ["Choice 2", "1", "25 %", "1"],
                                                 ["Choice 3", "1", "25 %", "1"]], cells(driver, "Choices made")

        # The CSV download, read back.
        driver.get(server.base + "/")
        driver.find_element(By.LINK_TEXT, "Download CSV").click()
        target = os.path.join(downloads, "results.csv")
        for _ in range(400):  # chromium writes results.csv.crdownload, then renames it
            if os.path.exists(target):
                break
            time.sleep(0.05)
        with open(target, newline="", encoding="utf-8") as f:
            rows = list(csv.DictReader(f))
        by_user = {r["user"]: r for r in rows}
        assert sorted(by_user) == ["4711", "anna", "bob", "cem", "dana"], by_user.keys()
        assert (by_user["anna"]["percentage"], by_user["anna"]["points_earned"], by_user["anna"]["q1_earned"],
                by_user["anna"]["q1_available"]) == ("67", "2", "0", "1")
        assert (by_user["dana"]["q3_earned"], by_user["dana"]["q3_available"]) == ("", "")

        # A form without its token is refused, and nothing changes.
        driver.get(server.base + "/learners/bob/reset?game=3")
        driver.execute_script("document.querySelector('main form input[name=csrf]').remove()")
        driver.find_element(By.CSS_SELECTOR, "button.danger").click()
        expect_heading(driver, "Form out of date")
        assert server.login("bob", "bob-pass-1")[0] == 409

        # The retake reset, after confirming: anna may log in again; the audit log says who did it.
        assert server.login("anna", "anna-pass-1")[0] == 409
        driver.get(server.base + "/learners/anna")
        driver.find_element(By.PARTIAL_LINK_TEXT, "Reset this attempt").click()
        expect_heading(driver, "Reset anna's attempt of game 3?")
        driver.find_element(By.CSS_SELECTOR, "button.danger").click()
        expect_heading(driver, "Learner anna")
        assert "was reset" in driver.find_element(By.CSS_SELECTOR, "[role=status]").text
        assert server.login("anna", "anna-pass-1")[0] == 200
        driver.find_element(By.LINK_TEXT, "Audit log").click()
        expect_heading(driver, "Audit log")
        audit = cells(driver, "Audit log")
        assert audit[0][1:4] == ["instructor carla", "reset", f"{PREFIX}_anna_Game_{GAME}_.es3"], audit

        # Signing out ends the sign-in.
        driver.find_element(By.CSS_SELECTOR, "header form button").click()
        expect_heading(driver, "Sign in")
        driver.get(server.base + "/")
        expect_heading(driver, "Sign in")
        status, _, _ = request(server.base + "/", headers={"Cookie": "resultsd_signin=" + signed_in["value"]})
        assert status == 401, status
        return 0
    finally:
        if driver:
            driver.quit()
        server.stop()
        if os.environ.get("KEEP_BROWSER_TEST_DIR"):
            print("kept " + workdir)
        else:
            shutil.rmtree(workdir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--resultsd", required=True)
    parser.add_argument("--admin", required=True)
    parser.add_argument("--screenshot", help="save a screenshot of the overview here")
    args = parser.parse_args()
    try:
        code = run(args)
    except SystemExit:
        raise
    except Exception:
        traceback.print_exc()
        print("0 passed, 1 failed")
        return 1
    print("1 passed, 0 failed")
    return code


if __name__ == "__main__":
    sys.exit(main())
