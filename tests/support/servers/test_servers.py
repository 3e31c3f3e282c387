#!/usr/bin/python3
"""Servers for the tests, on 127.0.0.1 and a free port.

    test_servers.py ftp ROOT USER PASSWORD [--tls CERTDIR] [--drop-retr NAME]... [--drop-stor]
    test_servers.py http ROOT [--tls CERTDIR] [--redirect URL]
                     (https with --tls; --redirect answers every GET with a
                     redirect to URL + the path asked for)
    test_servers.py silent ROOT      (accepts connections and never answers)

Prints the port on the first line of standard output, then serves until it is
killed or its lifetime (--lifetime SECONDS, 120 by default) ends, so a test
that fails never leaves a server behind.
"""
import argparse
import functools
import http.server
import logging
import socket
import os
import sys
import threading
import time


def make_certificate(folder):
    from OpenSSL import crypto
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-60)
    cert.gmtime_adj_notAfter(3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.add_extensions([
        crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1"),
        crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
    ])
    cert.sign(key, "sha256")
    pem = crypto.dump_certificate(crypto.FILETYPE_PEM, cert)
    with open(os.path.join(folder, "server.pem"), "wb") as f:
        f.write(pem + crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
    with open(os.path.join(folder, "ca.pem"), "wb") as f:
        f.write(pem)
    return os.path.join(folder, "server.pem")


def serve_ftp(args):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
    from pyftpdlib.servers import FTPServer

    base = FTPHandler
    if args.tls:
        base = TLS_FTPHandler
        base.certfile = make_certificate(args.tls)
        base.tls_control_required = True
        base.tls_data_required = True

        class DataHandler(TLS_DTPHandler):
            # The client starts TLS on a data connection before it sends
            # the command that uses it; the handshake must be read then.
            def readable(self):
                return self._ssl_accepting or super().readable()

        base.dtp_handler = DataHandler

    drop_retr = set(args.drop_retr or [])

    class Handler(base):
        _drop = False

        def ftp_RETR(self, file):
            self._drop = os.path.basename(file) in drop_retr
            return super().ftp_RETR(file)

        def ftp_STOR(self, file, mode="w"):
            self._drop = args.drop_stor
            return super().ftp_STOR(file, mode)

        def push_dtp_data(self, data, isproducer=False, file=None, cmd=None):
            if self._drop and cmd == "RETR" and file is not None:
                # Half of the file, then the connection goes down.
                content = file.read()
                file.close()
                data = content[: max(1, len(content) // 2)]
                return super().push_dtp_data(data, isproducer=False, file=None, cmd=cmd)
            return super().push_dtp_data(data, isproducer, file, cmd)

        def respond(self, resp, logfun=None):
            if self._drop and resp.startswith("226"):
                self._drop = False
                try:
                    self.socket.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                self.close()
                return
            return super().respond(resp) if logfun is None else super().respond(resp, logfun)

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    Handler.authorizer = authorizer
    Handler.banner = "test server"
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    deadline = time.time() + args.lifetime
    while time.time() < deadline:
        server.serve_forever(timeout=0.2, blocking=False, handle_exit=False)
    server.close_all()


def serve_http(args):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *a):
            pass

        def do_GET(self):
            # With --log every requested path is appended to that file.
            if args.log:
                with open(args.log, "a") as f:
                    f.write(self.path + "\n")
            if args.redirect:
                self.send_response(302)
                self.send_header("Location", args.redirect + self.path)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            return super().do_GET()

    handler = functools.partial(Quiet, directory=args.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    if args.tls:
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(make_certificate(args.tls))
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    threading.Timer(args.lifetime, server.shutdown).start()
    server.serve_forever(poll_interval=0.2)


def serve_silent(args):
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    print(server.getsockname()[1], flush=True)
    held = []
    server.settimeout(0.2)
    deadline = time.time() + args.lifetime
    while time.time() < deadline:
        try:
            held.append(server.accept()[0])
        except socket.timeout:
            pass


def main():
    p = argparse.ArgumentParser()
    p.add_argument("kind", choices=["ftp", "http", "silent"])
    p.add_argument("root")
    p.add_argument("user", nargs="?", default="")
    p.add_argument("password", nargs="?", default="")
    p.add_argument("--tls")
    p.add_argument("--drop-retr", action="append")
    p.add_argument("--drop-stor", action="store_true")
    p.add_argument("--redirect")
    p.add_argument("--log")
    p.add_argument("--lifetime", type=float, default=120)
    args = p.parse_args()
    logging.disable(logging.CRITICAL)
    {"ftp": serve_ftp, "http": serve_http, "silent": serve_silent}[args.kind](args)


if __name__ == "__main__":
    main()
