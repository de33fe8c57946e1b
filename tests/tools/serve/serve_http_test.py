"""`velmora serve` without a browser: the token, the Host and Origin checks, requests that
name other files, malformed and oversized requests, edits through the API, and a clean stop.

    python3 serve_http_test.py --tool velmora --sample sample.xml --scratch DIR
"""
import argparse
import fcntl
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import serve_support  # noqa: E402

ARGS = None
PASSWORD = "Pw-never-shown-42"


def scratch(name):
    folder = os.path.join(ARGS.scratch, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    return folder


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def site_rows(document, tag="MDZQ"):
    for c in document["classifications"]:
        if c["tag"] == tag:
            return c["hosts"]["site"]
    raise AssertionError("no classification " + tag)


class ServeTest(unittest.TestCase):
    """One server on a copy of the sample for the whole class; every test leaves the copy as
    it found it unless it says otherwise."""

    @classmethod
    def setUpClass(cls):
        cls.folder = scratch(cls.__name__)
        cls.document = os.path.join(cls.folder, "broker.xml")
        shutil.copyfile(ARGS.sample, cls.document)
        # Another file beside the document, which no request may read.
        cls.other = os.path.join(cls.folder, "other.xml")
        with open(cls.other, "w", encoding="utf-8") as f:
            f.write("<secret>not-to-be-served-7c1d</secret>\n")
        cls.server = serve_support.Server([ARGS.tool, "serve", cls.document], cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.server.kill()

    def test_token_is_needed_on_every_request(self):
        s = self.server
        wrong = "velmora_token_%d=%s" % (s.port, "0" * len(s.token))
        for path in ["/", "/index.html", "/page.js", "/api/document"]:
            for cookie in [False, wrong, "velmora_token_1=" + s.token, "other=" + s.token]:
                with self.subTest(path=path, cookie=cookie):
                    status, _, body = s.request("GET", path, cookie=cookie)
                    self.assertEqual(status, 403)
                    self.assertNotIn(b"ProfileOfSystem", body)
        # A wrong token in the address, or the right one anywhere but on the page itself.
        for path in ["/?token=" + "f" * len(s.token), "/?token=", "/api/document?token=" + s.token]:
            with self.subTest(path=path):
                self.assertEqual(s.request("GET", path, cookie=False)[0], 403)
        status, _, _ = s.request("POST", "/?token=" + s.token, body={}, cookie=False)
        self.assertEqual(status, 403)

    def test_address_sets_the_cookie_once_and_drops_the_token(self):
        s = self.server
        status, headers, _ = s.request("GET", "/?token=" + s.token, cookie=False)
        self.assertEqual(status, 303)
        self.assertEqual(headers["location"], ["/"])
        cookie = headers["set-cookie"][0]
        self.assertTrue(cookie.startswith(s.cookie + ";"), cookie)
        for attribute in ["HttpOnly", "SameSite=Strict", "Path=/"]:
            self.assertIn(attribute, cookie)
        status, headers, body = s.request("GET", "/")
        self.assertEqual(status, 200)
        self.assertIn("text/html; charset=utf-8", headers["content-type"])
        self.assertIn("default-src 'self'", headers["content-security-policy"][0])
        self.assertIn(b"<!DOCTYPE html>", body)
        # The page works offline: it names nothing beyond this server.
        for path in ["/", "/page.js", "/page.css"]:
            with self.subTest(path=path):
                status, headers, body = s.request("GET", path)
                self.assertEqual(status, 200)
                self.assertNotIn(b"http:", body)
                self.assertNotIn(b"https:", body)
                self.assertNotIn(b"//cdn", body)
                self.assertIn("charset=utf-8", headers["content-type"][0])

    def test_host_must_be_this_server(self):
        s = self.server
        for host in ["evil.example:%d" % s.port, "evil.example", "127.0.0.1",
                     "127.0.0.1:%d" % (s.port + 1), "127.0.0.2:%d" % s.port,
                     "localhost.evil.example:%d" % s.port, ""]:
            with self.subTest(host=host):
                status, _, body = s.request("GET", "/api/document", host=host)
                self.assertEqual(status, 403)
                self.assertNotIn("明德证券".encode("utf-8"), body)
        for host in ["localhost:%d" % s.port, "[::1]:%d" % s.port, s.host]:
            with self.subTest(host=host):
                self.assertEqual(s.request("GET", "/api/document", host=host)[0], 200)

    def test_loopback_only(self):
        s = self.server
        # ::1 answers where the machine has it.
        try:
            status = s.request("GET", "/api/document", address="::1", host="[::1]:%d" % s.port)[0]
            self.assertEqual(status, 200)
        except OSError:
            pass
        # No other address of this machine is listened on.
        names = subprocess.run(["hostname", "-I"], capture_output=True, text=True).stdout.split()
        for address in names:
            if address.startswith("127.") or address == "::1":
                continue
            with self.subTest(address=address):
                family = socket.AF_INET6 if ":" in address else socket.AF_INET
                with socket.socket(family, socket.SOCK_STREAM) as c:
                    c.settimeout(5)
                    self.assertNotEqual(c.connect_ex((address, s.port)), 0)

    def test_writes_need_the_page_origin_and_json(self):
        s = self.server
        before = file_bytes(self.document)
        fingerprint = s.api("GET", "/api/document")[1]["fingerprint"]
        body = {"tag": "MDZQ", "list": "site", "fingerprint": fingerprint,
                "hosts": [{"name": "x", "address": "192.0.2.1", "port": 1}]}
        cases = [
            ({"origin": "http://evil.example"}, 403),
            ({"origin": "http://127.0.0.1:%d" % (s.port + 1)}, 403),
            ({"origin": "null"}, 403),
            ({"origin": False}, 403),
            ({"content_type": "text/plain"}, 415),
            ({"content_type": "application/x-www-form-urlencoded"}, 415),
            ({"content_type": "multipart/form-data; boundary=x"}, 415),
            ({"content_type": None}, 415),
        ]
        for kwargs, expected in cases:
            for path in ["/api/hosts/save", "/api/hosts/preview"]:
                with self.subTest(path=path, **{k: str(v) for k, v in kwargs.items()}):
                    self.assertEqual(s.request("POST", path, body, **kwargs)[0], expected)
        self.assertEqual(s.request("PUT", "/api/hosts/save", body)[0], 405)
        self.assertEqual(s.request("DELETE", "/api/document", body)[0], 405)
        self.assertEqual(s.request("GET", "/api/hosts/save")[0], 405)
        self.assertEqual(file_bytes(self.document), before)

    def test_no_request_reads_another_file(self):
        s = self.server
        secret = b"not-to-be-served-7c1d"
        paths = ["/other.xml", "/broker.xml", "/../other.xml", "/%2e%2e/other.xml",
                 "/..%2fother.xml", "/page/../other.xml", "/etc/passwd", "//etc/passwd",
                 "/api/../other.xml", "/api/document/../../other.xml", "/C:/Windows/win.ini",
                 "/index.html/../../other.xml", "/api/document?file=" + self.other,
                 "/api/document?path=other.xml", "/page.js%00.xml"]
        for path in paths:
            with self.subTest(path=path):
                status, _, body = s.request("GET", path)
                self.assertNotIn(secret, body)
                self.assertNotIn(b"root:", body)
                self.assertNotIn(b"<ProfileOfSystem", body)
                if "?" not in path:
                    self.assertEqual(status, 404)
        # A query naming a file still answers with the one document.
        status, answer = s.api("GET", "/api/document?file=" + self.other)
        self.assertEqual(status, 200)
        self.assertEqual(os.path.basename(answer["file"]), "broker.xml")
        # A request body naming a file edits nothing but the document.
        fingerprint = s.api("GET", "/api/document")[1]["fingerprint"]
        body = {"file": self.other, "path": self.other, "tag": "MDZQ", "list": "site",
                "fingerprint": fingerprint, "hosts": site_rows(s.api("GET", "/api/document")[1])}
        self.assertEqual(s.api("POST", "/api/hosts/preview", body)[0], 200)
        with open(self.other, "rb") as f:
            self.assertIn(secret, f.read())

    def test_malformed_and_oversized_requests(self):
        s = self.server
        cases = [
            (b"GARBAGE\r\n\r\n", 400),
            (b"GET / HTTP/1.1\r\nHost: %s\r\nContent-Length: abc\r\n\r\n" % s.host.encode(), 400),
            (b"GET / HTTP/9.9 extra\r\n\r\n", 400),
            (b"GET / HTTP/1.1\r\nBad Header Line\r\n\r\n", 400),
            (b"POST /api/hosts/save HTTP/1.1\r\nHost: %s\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"
             % s.host.encode(), 400),
            # A body beyond the limit is refused from its length alone.
            (b"POST /api/hosts/save HTTP/1.1\r\nHost: %s\r\nContent-Length: 50000000\r\n\r\n"
             % s.host.encode(), 413),
            # A header beyond the limit.
            (b"GET / HTTP/1.1\r\nHost: %s\r\nCookie: %s\r\n\r\n" % (s.host.encode(), b"a" * 40000),
             431),
        ]
        for data, expected in cases:
            with self.subTest(data=data[:60]):
                self.assertEqual(s.raw(data)[0], expected)
                # and the server goes on serving
                self.assertEqual(s.request("GET", "/api/document")[0], 200)
        fingerprint = s.api("GET", "/api/document")[1]["fingerprint"]
        bodies = [b"{", b"[]", b"\xff\xfe", b'{"tag": 1}', b'{"tag":"MDZQ","list":"nope",'
                  b'"fingerprint":"","hosts":[]}',
                  b'{"tag":"MDZQ","list":"site","fingerprint":"%s","hosts":[{"port":"x"}]}'
                  % fingerprint.encode(), b"[" * 100000]
        before = file_bytes(self.document)
        for body in bodies:
            with self.subTest(body=body[:40]):
                status, answer = s.api("POST", "/api/hosts/save", body)
                self.assertIn(status, (400, 413))
                self.assertIn("error", answer)
        self.assertEqual(file_bytes(self.document), before)
        # An oversized body that is really sent.
        status, _, _ = s.request("POST", "/api/hosts/save", b"{" + b" " * (3 * 1024 * 1024) + b"}")
        self.assertEqual(status, 413)
        self.assertEqual(s.request("GET", "/api/document")[0], 200)

    def test_connection_count_is_bounded(self):
        s = self.server
        idle = []
        try:
            for _ in range(40):
                c = socket.create_connection(("127.0.0.1", s.port), timeout=10)
                idle.append(c)
            # The connections beyond the limit are answered 503 and closed at once.
            refused = 0
            for c in idle[-5:]:
                status = serve_support.read_answer(c)[0]
                refused += status == 503
            self.assertEqual(refused, 5)
        finally:
            for c in idle:
                c.close()
        deadline = time.monotonic() + 10
        while s.request("GET", "/api/document")[0] != 200:
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.1)

    def test_edit_preview_save_refusal_and_stale(self):
        s = self.server
        before = file_bytes(self.document)
        status, document = s.api("GET", "/api/document")
        self.assertEqual(status, 200)
        loaded = document["fingerprint"]
        rows = site_rows(document)
        rows[0]["port"] = 7710
        body = {"tag": "MDZQ", "list": "site", "fingerprint": loaded, "hosts": rows}

        status, preview = s.api("POST", "/api/hosts/preview", body)
        self.assertEqual(status, 200, preview)
        self.assertIn("    ~ host 1: Port 7708 -> 7710", preview["diff"])
        self.assertFalse(preview["saved"])
        self.assertEqual(file_bytes(self.document), before)
        self.assertFalse(os.path.exists(self.document + ".lock"))

        # The preview is the command line's dry run, line for line.
        rows_file = os.path.join(self.folder, "rows.json")
        with open(rows_file, "w", encoding="utf-8") as f:
            f.write('{"hosts": %s}' % json.dumps(rows, ensure_ascii=False))
        dry = subprocess.run([ARGS.tool, "hosts", "set", self.document, "--tag", "MDZQ",
                              "--list", "site", "--from", rows_file, "--dry-run"],
                             capture_output=True, timeout=60)
        self.assertEqual(dry.returncode, 0, dry.stderr)
        self.assertEqual(dry.stdout.decode("utf-8").splitlines()[:len(preview["diff"])],
                         preview["diff"])

        # A lossy cell is refused at that cell; nothing is written.
        lossy = [dict(r) for r in rows]
        lossy[2]["port"] = 70000
        status, refused = s.api("POST", "/api/hosts/save", dict(body, hosts=lossy))
        self.assertEqual(status, 422, refused)
        self.assertEqual([(c.get("row"), c.get("column")) for c in refused["cells"]], [(2, "port")])
        self.assertEqual(file_bytes(self.document), before)

        status, saved = s.api("POST", "/api/hosts/save", dict(body, backup=True))
        self.assertEqual(status, 200, saved)
        self.assertTrue(saved["saved"])
        self.assertNotEqual(saved["fingerprint"], loaded)
        self.assertEqual(serve_support.read_hosts(ARGS.tool, self.document)[0]["port"], 7710)
        self.assertEqual(file_bytes(self.document + ".bak"), before)
        self.assertFalse(os.path.exists(self.document + ".lock"))

        # A second save from the page as it was loaded is refused, with the difference.
        after = file_bytes(self.document)
        stale_rows = site_rows(document)
        stale_rows[1]["weight"] = 99
        status, stale = s.api("POST", "/api/hosts/save", dict(body, hosts=stale_rows))
        self.assertEqual(status, 409, stale)
        self.assertEqual(stale["error"], "stale")
        self.assertTrue([l for l in stale["diff"] if l.startswith("    ~ host 1: Port 7708 -> 7710")],
                        stale["diff"])
        self.assertEqual(file_bytes(self.document), after)

        # An edit by another program is caught the same way.
        status, now = s.api("GET", "/api/document")
        with open(self.document, "ab") as f:
            f.write(b"\n")
        status, stale = s.api("POST", "/api/hosts/save", dict(body, fingerprint=now["fingerprint"]))
        self.assertEqual(status, 409)
        with open(self.document, "wb") as f:
            f.write(before)
        os.remove(self.document + ".bak")

    def test_records_edit_through_the_records_session(self):
        s = self.server
        before = file_bytes(self.document)
        document = s.api("GET", "/api/document")[1]
        mdzq = [c for c in document["classifications"] if c["tag"] == "MDZQ"][0]
        branches = mdzq["records"]["branch"]
        self.assertEqual(branches, serve_support.read_records(ARGS.tool, self.document,
                                                              "branches")["branches"])
        branches[1]["name"] = "上海静安寺营业部"
        body = {"tag": "MDZQ", "section": "Branch", "fingerprint": document["fingerprint"],
                "branches": branches}
        status, preview = s.api("POST", "/api/records/preview", body)
        self.assertEqual(status, 200, preview)
        self.assertTrue([l for l in preview["diff"] if "上海静安寺营业部" in l], preview["diff"])
        self.assertEqual(file_bytes(self.document), before)

        long_prompt = [dict(r) for r in mdzq["records"]["loginMode"]]
        long_prompt[3]["prompt"] = "很长的提示" * 10
        status, refused = s.api("POST", "/api/records/save", {
            "tag": "MDZQ", "section": "account-types", "fingerprint": document["fingerprint"],
            "accountTypes": long_prompt})
        self.assertEqual(status, 422, refused)
        self.assertEqual([(c.get("row"), c.get("column")) for c in refused["cells"]],
                         [(3, "prompt")])
        for bad in [{"section": "Nowhere", "branches": []}, {"section": "Branch"},
                    {"section": "Branch", "branches": {}}]:
            with self.subTest(bad=bad):
                status, _ = s.api("POST", "/api/records/save",
                                  dict(bad, tag="MDZQ", fingerprint=document["fingerprint"]))
                self.assertEqual(status, 400)
        self.assertEqual(file_bytes(self.document), before)

        status, saved = s.api("POST", "/api/records/save", body)
        self.assertEqual(status, 200, saved)
        names = [b["name"] for b in serve_support.read_records(ARGS.tool, self.document,
                                                              "branches")["branches"]]
        self.assertEqual(names[1], "上海静安寺营业部")
        with open(self.document, "wb") as f:
            f.write(before)

    def test_login_options_set_as_options_set_sets_them(self):
        s = self.server
        before = file_bytes(self.document)
        fingerprint = s.api("GET", "/api/document")[1]["fingerprint"]
        body = {"tag": "MDZQ", "fingerprint": fingerprint,
                "options": {"zjzhMaxLen": 24, "authPassInfo": "请输入认证口令"}}
        status, preview = s.api("POST", "/api/options/preview", body)
        self.assertEqual(status, 200, preview)
        self.assertTrue([l for l in preview["diff"] if "ZJZHMaxLen 20 -> 24" in l], preview["diff"])
        self.assertEqual(file_bytes(self.document), before)
        status, refused = s.api("POST", "/api/options/save", dict(
            body, options={"swapCombo": 1, "zjzhMaxLen": 70000}))
        self.assertEqual(status, 422, refused)
        self.assertEqual([(c.get("row"), c.get("column")) for c in refused["cells"]],
                         [(0, "zjzhMaxLen")])
        for options in [{"NoSuchOption": 1}, {"swapCombo": True}, {"swapCombo": 1, "SwapCombo": 0},
                        []]:
            with self.subTest(options=options):
                self.assertEqual(s.api("POST", "/api/options/save", dict(body, options=options))[0],
                                 400)
        self.assertEqual(file_bytes(self.document), before)
        status, saved = s.api("POST", "/api/options/save", body)
        self.assertEqual(status, 200, saved)
        shown = subprocess.run([ARGS.tool, "show", self.document, "--tag", "MDZQ", "--json"],
                               capture_output=True, timeout=60)
        options = json.loads(shown.stdout.decode("utf-8"))["options"]
        self.assertEqual((options["zjzhMaxLen"], options["authPassInfo"]), (24, "请输入认证口令"))
        with open(self.document, "wb") as f:
            f.write(before)

    def test_busy_document_is_refused_and_serving_goes_on(self):
        s = self.server
        document = s.api("GET", "/api/document")[1]
        body = {"tag": "MDZQ", "list": "site", "fingerprint": document["fingerprint"],
                "hosts": site_rows(document)}
        lock_path = self.document + ".lock"
        with open(lock_path, "w") as held:
            fcntl.flock(held, fcntl.LOCK_EX)
            status, answer = s.api("POST", "/api/hosts/save", body)
            self.assertEqual(status, 409, answer)
            self.assertEqual(answer["error"], "busy")
            self.assertIn("another velmora run is editing", answer["message"])
            os.remove(lock_path)
        self.assertEqual(s.request("GET", "/api/document")[0], 200)


    def test_classification_removed_by_another_program_is_stale(self):
        s = self.server
        before = file_bytes(self.document)
        document = s.api("GET", "/api/document")[1]
        removed = subprocess.run([ARGS.tool, "classification", "remove", self.document, "--tag",
                                  "MDZQ"], capture_output=True, timeout=60)
        self.assertEqual(removed.returncode, 0, removed.stderr)
        try:
            body = {"tag": "MDZQ", "list": "site", "fingerprint": document["fingerprint"],
                    "hosts": site_rows(document)}
            for path in ["/api/hosts/preview", "/api/hosts/save"]:
                with self.subTest(path=path):
                    status, answer = s.api("POST", path, body)
                    self.assertEqual(status, 409, answer)
                    self.assertEqual(answer["error"], "stale")
                    self.assertIn("classification MDZQ removed:", answer["diff"])
        finally:
            with open(self.document, "wb") as f:
                f.write(before)


class DescriptorsTest(unittest.TestCase):
    def test_out_of_descriptors_it_waits_and_serves_again(self):
        if ARGS.sanitized:
            # The sanitizers' runtime checks a pointer's memory through a pipe of its own,
            # which it cannot make when the process is out of descriptors: it reports
            # errors that are none.
            self.skipTest("the sanitizers need descriptors of their own")
        import resource
        folder = scratch("descriptors")
        document = os.path.join(folder, "broker.xml")
        shutil.copyfile(ARGS.sample, document)

        def few_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (24, 24))

        server = serve_support.Server([ARGS.tool, "serve", document], folder,
                                      preexec=few_descriptors)
        held = []
        try:
            for _ in range(40):
                held.append(socket.create_connection(("127.0.0.1", server.port), timeout=10))
            time.sleep(0.5)  # the server has met the limit by now

            def cpu_seconds():
                with open("/proc/%d/stat" % server.process.pid) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

            before = cpu_seconds()
            time.sleep(1.5)
            self.assertLess(cpu_seconds() - before, 0.75)  # it does not spin on the limit
        finally:
            for c in held:
                c.close()
        deadline = time.monotonic() + 15
        while True:
            try:
                if server.request("GET", "/api/document")[0] == 200:
                    break
            except OSError:
                pass
            self.assertLess(time.monotonic(), deadline, "the server did not serve again")
            time.sleep(0.1)
        self.assertEqual(server.interrupt(), 0)


class LongListTest(unittest.TestCase):
    def test_rows_beyond_the_client_are_shown_and_refused_at_their_row(self):
        folder = scratch("long-list")
        document = os.path.join(folder, "broker.xml")
        serve_support.long_site_document(ARGS.sample, document)
        server = serve_support.Server([ARGS.tool, "serve", document], folder)
        try:
            answer = server.api("GET", "/api/document")[1]
            self.assertEqual(answer["clientHostRows"], 150)
            mdzq = [c for c in answer["classifications"] if c["tag"] == "MDZQ"][0]
            self.assertEqual(mdzq["counts"]["site"], 152)
            rows = mdzq["hosts"]["site"]
            self.assertEqual([r["name"] for r in rows[-2:]], ["备用146", "备用147"])
            before = file_bytes(document)
            body = {"tag": "MDZQ", "list": "site", "fingerprint": answer["fingerprint"]}
            # Given back as they are, the hosts past 150 stay: nothing to write.
            status, same = server.api("POST", "/api/hosts/save", dict(body, hosts=rows))
            self.assertEqual(status, 200, same)
            self.assertFalse(same["saved"], same)
            self.assertEqual(file_bytes(document), before)
            # A host added past them is one the client never reads: refused at its row.
            added = rows + [{"name": "新站", "address": "192.0.2.99"}]
            status, refused = server.api("POST", "/api/hosts/save", dict(body, hosts=added))
            self.assertEqual(status, 422, refused)
            self.assertEqual([c.get("row") for c in refused["cells"]], [152])
            self.assertEqual(file_bytes(document), before)
        finally:
            server.kill()


class StopTest(unittest.TestCase):
    def test_interrupt_ends_cleanly_and_leaves_no_lock(self):
        tokens = set()
        for sig in [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]:
            with self.subTest(signal=sig):
                folder = scratch("stop-%d" % sig)
                document = os.path.join(folder, "broker.xml")
                shutil.copyfile(ARGS.sample, document)
                server = serve_support.Server([ARGS.tool, "serve", document], folder)
                # A new token of 256 bits for every run.
                self.assertEqual(len(server.token), 64)
                self.assertNotIn(server.token, tokens)
                tokens.add(server.token)
                try:
                    # A keep-alive connection left open must not hold the server up.
                    idle = socket.create_connection(("127.0.0.1", server.port), timeout=10)
                    self.assertEqual(server.request("GET", "/api/document")[0], 200)
                    self.assertEqual(server.interrupt(sig), 0)
                    idle.close()
                finally:
                    server.kill()
                self.assertIn("velmora serve: stopped", server.output())
                self.assertEqual(sorted(os.listdir(folder)),
                                 ["broker.xml", "serve.err", "serve.out"])

    def test_port_and_open(self):
        folder = scratch("port-open")
        document = os.path.join(folder, "broker.xml")
        shutil.copyfile(ARGS.sample, document)
        # --open runs the user's browser through xdg-open: here one that notes its argument.
        opener = os.path.join(folder, "bin")
        os.makedirs(opener)
        noted = os.path.join(folder, "opened.txt")
        with open(os.path.join(opener, "xdg-open"), "w") as f:
            f.write('#!/bin/sh\nprintf "%%s" "$1" > "%s"\n' % noted)
        os.chmod(os.path.join(opener, "xdg-open"), 0o755)
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
        env = dict(os.environ, PATH=opener + os.pathsep + os.environ.get("PATH", ""))
        server = serve_support.Server([ARGS.tool, "serve", "broker.xml", "--port", str(port),
                                       "--open"], folder, env=env, cwd=folder)
        try:
            self.assertEqual(server.port, port)
            deadline = time.monotonic() + 20
            while not os.path.exists(noted) or not file_bytes(noted):
                self.assertLess(time.monotonic(), deadline, "xdg-open was not run")
                time.sleep(0.05)
            self.assertEqual(file_bytes(noted).decode(), server.url)
            # The port is taken: a second server on it says so.
            busy = subprocess.run([ARGS.tool, "serve", document, "--port", str(port)],
                                  capture_output=True, timeout=60)
            self.assertEqual(busy.returncode, 1)
            self.assertIn(b"cannot listen on 127.0.0.1 port %d" % port, busy.stderr)
            self.assertEqual(server.interrupt(), 0)
        finally:
            server.kill()

    def test_bad_command_lines(self):
        folder = scratch("usage")
        document = os.path.join(folder, "broker.xml")
        shutil.copyfile(ARGS.sample, document)
        for args, code in [([], 2), ([document, document], 2), ([document, "--port", "x"], 2),
                           ([document, "--port", "70000"], 2),
                           ([os.path.join(folder, "missing.xml")], 1)]:
            with self.subTest(args=args):
                result = subprocess.run([ARGS.tool, "serve"] + args, capture_output=True,
                                        timeout=60)
                self.assertEqual(result.returncode, code, result.stderr)


class EncryptedTest(unittest.TestCase):
    def test_password_reaches_neither_page_nor_log(self):
        folder = scratch("encrypted")
        document = os.path.join(folder, "broker.xmb")
        made = subprocess.run([ARGS.tool, "encrypt", ARGS.sample, document, "--password", PASSWORD],
                              capture_output=True, timeout=60)
        self.assertEqual(made.returncode, 0, made.stderr)
        server = serve_support.Server([ARGS.tool, "serve", document, "--password", PASSWORD],
                                      folder)
        try:
            seen = []
            for path in ["/", "/page.js", "/page.css", "/api/document"]:
                status, headers, body = server.request("GET", path)
                self.assertEqual(status, 200)
                seen.append(body)
                seen.append(repr(headers).encode())
            document_answer = server.api("GET", "/api/document")[1]
            self.assertTrue(document_answer["encrypted"])
            self.assertEqual(document_answer["watermark"], "matches")
            self.assertEqual(site_rows(document_answer)[0]["name"], "上海电信主站")
            rows = site_rows(document_answer)
            rows[0]["port"] = 7711
            status, saved = server.api("POST", "/api/hosts/save", {
                "tag": "MDZQ", "list": "site", "fingerprint": document_answer["fingerprint"],
                "hosts": rows})
            self.assertEqual(status, 200, saved)
            seen.append(repr(saved).encode())
            self.assertEqual(server.interrupt(), 0)
        finally:
            server.kill()
        seen.append(server.output().encode())
        seen.append(server.errors().encode())
        for text in seen:
            self.assertNotIn(PASSWORD.encode(), text)
        env = dict(os.environ, VELMORA_PASSWORD=PASSWORD)
        self.assertEqual(serve_support.read_hosts(ARGS.tool, document, env=env)[0]["port"], 7711)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--tool", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--scratch", required=True)
    parser.add_argument("--sanitized", action="store_true", help="the tool has sanitizers")
    ARGS, rest = parser.parse_known_args()
    ARGS.tool = os.path.abspath(ARGS.tool)
    os.makedirs(ARGS.scratch, exist_ok=True)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
