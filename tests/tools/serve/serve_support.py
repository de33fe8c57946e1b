"""Starting and stopping `velmora serve` for the tests, and plain HTTP requests to it."""
import json
import os
import re
import signal
import socket
import subprocess
import time

URL_PATTERN = re.compile(r"http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]+)")


class Server:
    """One `velmora serve` process; its output goes to a file, read for the address."""

    def __init__(self, command, folder, env=None, start_seconds=30, cwd=None, preexec=None):
        self.folder = folder
        self.out_path = os.path.join(folder, "serve.out")
        self.err_path = os.path.join(folder, "serve.err")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen(command, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL, env=env, cwd=cwd,
                                            preexec_fn=preexec)
        deadline = time.monotonic() + start_seconds
        while True:
            match = URL_PATTERN.search(self.output())
            if match:
                break
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.kill()
                raise AssertionError("velmora serve printed no address:\n" + self.output() +
                                     self.errors())
            time.sleep(0.05)
        self.url = match.group(0)
        self.port = int(match.group(1))
        self.token = match.group(2)
        self.host = "127.0.0.1:%d" % self.port
        self.origin = "http://" + self.host
        self.cookie = "velmora_token_%d=%s" % (self.port, self.token)

    def output(self):
        with open(self.out_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def errors(self):
        with open(self.err_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def interrupt(self, sig=signal.SIGINT, seconds=15):
        """Sends sig and gives the exit code (None when it did not end in time)."""
        self.process.send_signal(sig)
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=30)

    # --- requests ---

    def raw(self, data, timeout=20, address="127.0.0.1"):
        """Sends bytes as they are and gives (status, headers, body) of the answer."""
        family = socket.AF_INET6 if ":" in address else socket.AF_INET
        with socket.socket(family, socket.SOCK_STREAM) as s:
            s.settimeout(timeout)
            s.connect((address, self.port))
            try:
                s.sendall(data)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return read_answer(s)

    def request(self, method, path, body=None, headers=None, host=None, cookie=True,
                origin=True, content_type="application/json", address="127.0.0.1"):
        lines = ["%s %s HTTP/1.1" % (method, path)]
        fields = {"Host": host if host is not None else self.host, "Connection": "close"}
        if cookie:
            fields["Cookie"] = self.cookie if cookie is True else cookie
        data = b""
        if body is not None:
            data = body if isinstance(body, bytes) else json.dumps(body).encode("utf-8")
            fields["Content-Length"] = str(len(data))
            if content_type:
                fields["Content-Type"] = content_type
            if origin:
                fields["Origin"] = self.origin if origin is True else origin
        fields.update(headers or {})
        for name, value in fields.items():
            if value is not None:
                lines.append("%s: %s" % (name, value))
        return self.raw(("\r\n".join(lines) + "\r\n\r\n").encode("utf-8") + data,
                        address=address)

    def api(self, method, path, body=None, **kwargs):
        """A request whose answer is JSON: (status, decoded body)."""
        status, _, answer = self.request(method, path, body, **kwargs)
        return status, json.loads(answer.decode("utf-8"))


def read_answer(s):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = s.recv(65536)
        if not chunk:
            break
        data += chunk
    head, _, body = data.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    if not lines or not lines[0].startswith("HTTP/"):
        return None, {}, data
    status = int(lines[0].split()[1])
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers.setdefault(name.strip().lower(), []).append(value.strip())
    length = int(headers.get("content-length", ["0"])[0])
    while len(body) < length:
        chunk = s.recv(65536)
        if not chunk:
            break
        body += chunk
    return status, headers, body


def read_hosts(tool, path, tag="MDZQ", list_name="site", env=None):
    """A host list read back through the tool's own reading command."""
    result = subprocess.run([tool, "hosts", path, "--tag", tag, "--list", list_name, "--json"],
                            capture_output=True, timeout=60, env=env)
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
    return json.loads(result.stdout.decode("utf-8"))["hosts"]


def long_site_document(sample, path, rows=152, lossy=False):
    """The sample with MDZQ's Site list grown to rows hosts (the client reads 150); when
    lossy, its third host's port and its ZJZHMaxLen option 70000 (16 bits)."""
    with open(sample, encoding="utf-8") as f:
        text = f.read()
    anchor = '\t\t\t\t<ITEM Name="北京移动"'
    start = text.index(anchor)
    end = text.index("\n", start) + 1
    extra = "".join('\t\t\t\t<ITEM Name="备用%03d" Address="192.0.2.%d" Port="7708" Weight="1" '
                    'TradVer="YES" HostType="0" yybids="" areas="上海"/>\n' % (i, i % 250 + 1)
                    for i in range(rows - 4))
    text = text[:end] + extra + text[end:]
    if lossy:
        text = text.replace('Port="7709"', 'Port="70000"', 1)
        text = text.replace('ZJZHMaxLen="20"', 'ZJZHMaxLen="70000"', 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def read_records(tool, path, section, tag="MDZQ"):
    """A record section read back through the tool's own reading command."""
    result = subprocess.run([tool, "records", path, "--tag", tag, "--section", section, "--json"],
                            capture_output=True, timeout=60)
    assert result.returncode == 0, result.stderr.decode("utf-8", "replace")
    return json.loads(result.stdout.decode("utf-8"))
