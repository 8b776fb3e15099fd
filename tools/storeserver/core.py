"""The local store server's core: HTTPS on 127.0.0.1 with a certificate made
for the run, the routing of the store API and of the other paths, the static
data folder, the request record and the fault switches.

Route modules (routes_*.py beside this file) are imported at start; each
defines register(routes) and adds its handlers there. A handler takes a
Request and returns a Reply; the faults of the control file apply to every
reply here, so no handler deals with them.
"""

import email.utils
import fnmatch
import hashlib
import importlib
import json
import os
import pathlib
import socket
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

API_PATH = "/modules/pmLicenses/api.php"


class Reply:
    """One answer: status, body, content type, Last-Modified and extra headers.

    last_modified is None (no header), a POSIX time or a raw header text.
    """

    def __init__(self, body=b"", status=200, content_type="text/plain; charset=utf-8", last_modified=None,
                 headers=None):
        self.body = body.encode("utf-8") if isinstance(body, str) else bytes(body)
        self.status = status
        self.content_type = content_type
        self.last_modified = last_modified
        self.headers = dict(headers or {})


def not_found(text="not found"):
    return Reply(text, status=404)


def file_reply(request, path):
    """The file's content with its modification time, or 404."""
    path = pathlib.Path(path)
    if not path.is_file():
        return not_found()
    return Reply(path.read_bytes(), content_type="application/octet-stream", last_modified=path.stat().st_mtime)


class Request:
    """What a handler sees of one request."""

    def __init__(self, server, method, path, raw_query, query, form, headers):
        self.server = server
        self.method = method
        self.path = path
        self.raw_query = raw_query
        self.query = query
        self.form = form
        self.headers = headers
        self.route = route_key(path, query)

    @property
    def data_dir(self):
        return self.server.data_dir

    @property
    def base_url(self):
        return self.server.base_url

    def param(self, name):
        for key, value in self.query:
            if key == name:
                return value
        return None

    def form_value(self, name):
        for key, value in self.form:
            if key == name:
                return value
        return None

    def read_json(self, relative_path, default):
        path = self.data_dir / relative_path
        try:
            return json.loads(path.read_text(encoding="utf-8"))
        except (OSError, ValueError):
            return default

    def decrypt_pwdr(self, pwdr):
        return self.server.decrypt_pwdr(pwdr)

    def account_ok(self, login, pwdr):
        if login is None or pwdr is None:
            return False
        accounts = self.read_json("accounts.json", {})
        password = self.decrypt_pwdr(pwdr)
        return password is not None and login in accounts and accounts[login] == password


def route_key(path, query):
    """"api:<opt>" for the store API, else the path."""
    if path == API_PATH:
        for key, value in query:
            if key == "opt":
                return "api:" + value
        return "api:"
    return path


class Routes:
    """The handlers of the store API operations and of other paths."""

    def __init__(self):
        self.api_handlers = {}
        self.path_handlers = []  # (method, pattern, handler), in registration order

    def api(self, operation, handler):
        self.api_handlers[operation] = handler

    def path(self, method, pattern, handler):
        self.path_handlers.append((method.upper(), pattern, handler))

    def find(self, request):
        for method, pattern, handler in self.path_handlers:
            if method not in ("*", request.method) and not (method == "GET" and request.method == "HEAD"):
                continue
            if pattern == request.path or fnmatch.fnmatchcase(request.path, pattern):
                return handler
        if request.path == API_PATH:
            return self.api_handlers.get(request.param("opt") or "")
        return None


def load_route_modules(routes):
    folder = pathlib.Path(__file__).resolve().parent
    if str(folder) not in sys.path:
        sys.path.insert(0, str(folder))
    for module_file in sorted(folder.glob("routes_*.py")):
        module = importlib.import_module(module_file.stem)
        module.register(routes)


def run_openssl(*arguments, input_bytes=None):
    return subprocess.run(["openssl", *arguments], input=input_bytes, capture_output=True, check=True).stdout


def make_certificates(folder):
    """A throwaway CA and a server certificate for 127.0.0.1 signed by it."""
    folder.mkdir(parents=True, exist_ok=True)
    ca_key, ca_cert = folder / "ca-key.pem", folder / "ca.pem"
    key, csr, cert = folder / "server-key.pem", folder / "server.csr", folder / "server.pem"
    ec = ["-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"]
    run_openssl("genpkey", *ec, "-out", str(ca_key))
    run_openssl("req", "-x509", "-new", "-key", str(ca_key), "-out", str(ca_cert), "-days", "2",
                "-subj", "/CN=Local store test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run_openssl("genpkey", *ec, "-out", str(key))
    run_openssl("req", "-new", "-key", str(key), "-out", str(csr), "-subj", "/CN=127.0.0.1")
    extensions = folder / "server.ext"
    extensions.write_text("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                          "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n")
    run_openssl("x509", "-req", "-in", str(csr), "-CA", str(ca_cert), "-CAkey", str(ca_key), "-CAcreateserial",
                "-out", str(cert), "-days", "2", "-extfile", str(extensions))
    return ca_cert, cert, key


def make_rsa_key_pair(folder):
    """The per-run key pair of the account password (512-bit RSA)."""
    folder.mkdir(parents=True, exist_ok=True)
    private, public = folder / "private.pem", folder / "public.pem"
    run_openssl("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:512", "-out", str(private))
    run_openssl("pkey", "-in", str(private), "-pubout", "-out", str(public))
    return private, public


class Faults:
    """The fault switches of control/faults.json, read at every request.

    A fault with "times" applies to that many matching requests; its count is
    kept while the file's content stays the same.
    """

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.used = {}
        self.digest = None

    def matching(self, route):
        try:
            text = self.path.read_text(encoding="utf-8")
            faults = json.loads(text) if text.strip() else []
        except (OSError, ValueError):
            return []
        if not isinstance(faults, list):
            return []
        digest = hashlib.sha256(text.encode("utf-8")).hexdigest()
        chosen = []
        with self.lock:
            if digest != self.digest:
                self.digest, self.used = digest, {}
            for index, fault in enumerate(faults):
                if not isinstance(fault, dict) or not fnmatch.fnmatchcase(route, str(fault.get("route", ""))):
                    continue
                times = int(fault.get("times", -1))
                if times >= 0:
                    if self.used.get(index, 0) >= times:
                        continue
                    self.used[index] = self.used.get(index, 0) + 1
                chosen.append(fault)
        return chosen


class StoreHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "LocalStore/1"

    def setup(self):
        self.request.settimeout(30)
        try:
            self.request.do_handshake()
        except (ssl.SSLError, OSError):
            self.handshake_failed = True
        else:
            self.handshake_failed = False
        super().setup()

    def handle(self):
        if not self.handshake_failed:
            try:
                super().handle()
            except (ssl.SSLError, OSError):
                pass

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        if self.server.verbose:
            sys.stderr.write("storeserver: " + (format % args) + "\n")

    def do_GET(self):
        self.serve("GET")

    def do_HEAD(self):
        self.serve("HEAD")

    def do_POST(self):
        self.serve("POST")

    def serve(self, method):
        parts = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qsl(parts.query, keep_blank_values=True)
        form = []
        if method == "POST":
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length > 0 else b""
            form = urllib.parse.parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True)
        headers = {name.lower(): value for name, value in self.headers.items()}
        request = Request(self.server, method, parts.path, parts.query, query, form, headers)
        self.server.record(request)

        faults = self.server.faults.matching(request.route)
        for fault in faults:
            if fault.get("kind") == "delay" or (fault.get("delay_ms") and fault.get("kind") != "slow"):
                time.sleep(int(fault.get("delay_ms", 0)) / 1000.0)

        reply = self.make_reply(request)
        self.send(request, reply, faults)

    def make_reply(self, request):
        handler = self.server.routes.find(request)
        try:
            if handler is not None:
                return handler(request)
            if request.method in ("GET", "HEAD"):
                return self.server.static_reply(request)
            return not_found()
        except Exception as error:  # a broken handler answers 500, the server goes on
            return Reply("handler error: %s" % error, status=500)

    def send(self, request, reply, faults):
        body, status = reply.body, reply.status
        last_modified = reply.last_modified
        length_mode, chunk_bytes, chunk_delay = "normal", 0, 0.0
        extra_headers = dict(reply.headers)
        for fault in faults:
            kind = fault.get("kind")
            if kind == "body":
                body = str(fault.get("text", "")).encode("utf-8")
                status = int(fault.get("status") or 200)
            elif kind == "empty":
                body, status = b"", 200
            elif kind == "status":
                status = int(fault.get("status") or 500)
                body = ("status %d" % status).encode("utf-8")
            elif kind == "redirect":
                status = int(fault.get("status") or 302)
                extra_headers["Location"] = str(fault.get("text", ""))
                body = b""
            elif kind == "no-last-modified":
                last_modified = None
            elif kind == "last-modified":
                last_modified = str(fault.get("text", ""))
            elif kind in ("unknown-length", "zero-length", "truncated"):
                length_mode = kind
            elif kind == "slow":
                chunk_bytes = max(1, int(fault.get("chunk_bytes") or 1024))
                chunk_delay = int(fault.get("delay_ms") or 100) / 1000.0

        self.send_response(status)
        self.send_header("Content-Type", reply.content_type)
        if last_modified is not None:
            if isinstance(last_modified, (int, float)):
                last_modified = email.utils.formatdate(last_modified, usegmt=True)
            self.send_header("Last-Modified", last_modified)
        for name, value in extra_headers.items():
            self.send_header(name, value)
        if length_mode == "zero-length":
            self.send_header("Content-Length", "0")
            body = b""
        elif length_mode != "unknown-length":
            self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()

        if request.method == "HEAD":
            return
        if length_mode == "truncated":
            body = body[: len(body) // 2]
        if chunk_bytes:
            for start in range(0, len(body), chunk_bytes):
                self.wfile.write(body[start:start + chunk_bytes])
                self.wfile.flush()
                time.sleep(chunk_delay)
        else:
            self.wfile.write(body)
        self.wfile.flush()
        if length_mode == "unknown-length":
            # The end of the body is the end of the connection: close it cleanly.
            try:
                self.connection.settimeout(1)
                self.connection.unwrap()
            except (ssl.SSLError, OSError, ValueError):
                pass


class StoreServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def __init__(self, work_dir, verbose=False):
        self.work_dir = pathlib.Path(work_dir).resolve()
        self.data_dir = self.work_dir / "data"
        self.control_dir = self.work_dir / "control"
        self.data_dir.mkdir(parents=True, exist_ok=True)
        self.control_dir.mkdir(parents=True, exist_ok=True)
        self.verbose = verbose
        self.ca_file, cert, key = make_certificates(self.work_dir / "tls")
        self.rsa_private, self.rsa_public = make_rsa_key_pair(self.work_dir / "rsa")
        self.routes = Routes()
        load_route_modules(self.routes)
        self.faults = Faults(self.control_dir / "faults.json")
        self.record_path = self.work_dir / "requests.jsonl"
        self.record_path.write_text("")
        self.record_lock = threading.Lock()

        super().__init__(("127.0.0.1", 0), StoreHandler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(str(cert), str(key))
        self.socket = context.wrap_socket(self.socket, server_side=True, do_handshake_on_connect=False)
        self.port = self.server_address[1]
        self.base_url = "https://127.0.0.1:%d/" % self.port

    def server_bind(self):
        # The base class looks its host name up (a reverse lookup that may ask
        # a name server); the loopback address is its own name here.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def record(self, request):
        entry = {
            "method": request.method,
            "path": request.path,
            "route": request.route,
            "raw_query": request.raw_query,
            "query": request.query,
            "form": request.form,
            "headers": request.headers,
            "time": time.time(),
        }
        line = json.dumps(entry) + "\n"
        with self.record_lock:
            with open(self.record_path, "a", encoding="utf-8") as record:
                record.write(line)
                record.flush()

    def static_reply(self, request):
        relative = urllib.parse.unquote(request.path).lstrip("/")
        root = self.data_dir.resolve()
        try:
            target = (root / relative).resolve()
            target.relative_to(root)
        except (ValueError, OSError):
            return not_found()
        return file_reply(request, target)

    def decrypt_pwdr(self, pwdr):
        """The password a pwdR value carries, or None."""
        block_hex = 128
        if not pwdr or len(pwdr) % block_hex != 0:
            return None
        try:
            cipher = bytes.fromhex(pwdr)
        except ValueError:
            return None
        plain = b""
        for start in range(0, len(cipher), block_hex // 2):
            try:
                plain += run_openssl("pkeyutl", "-decrypt", "-inkey", str(self.rsa_private),
                                     "-pkeyopt", "rsa_padding_mode:pkcs1",
                                     input_bytes=cipher[start:start + block_hex // 2])
            except subprocess.CalledProcessError:
                return None
        try:
            return plain.decode("utf-8")
        except UnicodeDecodeError:
            return None

    def write_server_file(self):
        info = {
            "port": self.port,
            "base_url": self.base_url,
            "ca_file": str(self.ca_file),
            "rsa_public_key_file": str(self.rsa_public),
            "rsa_private_key_file": str(self.rsa_private),
            "data_dir": str(self.data_dir),
            "pid": os.getpid(),
        }
        target = self.work_dir / "server.json"
        with tempfile.NamedTemporaryFile("w", dir=self.work_dir, delete=False, suffix=".tmp") as temporary:
            json.dump(info, temporary)
        os.replace(temporary.name, target)


def watch_parent(parent_pid):
    """Ends the server when the process that started it is gone."""
    def watch():
        while True:
            if os.getppid() != parent_pid:
                os._exit(0)
            time.sleep(0.5)
    threading.Thread(target=watch, daemon=True).start()


def serve(work_dir, verbose=False, parent_pid=None):
    # The watch starts before the certificates are made: a parent that ends
    # meanwhile would otherwise leave the server running for good. A parent
    # named by the caller is also seen when it ended before this process ran.
    watch_parent(os.getppid() if parent_pid is None else parent_pid)
    server = StoreServer(work_dir, verbose)
    server.write_server_file()
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
