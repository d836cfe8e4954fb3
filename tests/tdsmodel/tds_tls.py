"""TLS for the TDS wire model, as a server does it on the TDS wire.

The handshake travels inside TDS PRELOGIN packets (type 0x12). After it, TLS
records go over the socket as they are. With ENCRYPT_OFF answered to a client
that offered ENCRYPT_OFF, only the client's first LOGIN7 packet is encrypted;
then both sides speak in clear again. With ENCRYPT_ON everything stays
encrypted. Python's ssl with a throw-away self-signed certificate made by the
openssl command.
"""

import os
import shutil
import ssl
import subprocess
import tempfile


def make_certificate(directory):
    """A self-signed certificate and key under `directory`; returns (cert, key)."""
    cert = os.path.join(directory, 'model-cert.pem')
    key = os.path.join(directory, 'model-key.pem')
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1',
                    '-nodes', '-days', '2', '-subj', '/CN=TDSMODEL', '-keyout', key, '-out', cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


class ServerContext:
    """The server's TLS context; makes its own certificate unless given one."""

    def __init__(self, cert=None, key=None):
        self.scratch = None
        if not cert:
            self.scratch = tempfile.mkdtemp(prefix='tdsmodel-tls-')
            cert, key = make_certificate(self.scratch)
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        # 2008 R2 speaks TLS 1.2 at most; TLS 1.3's tickets after the
        # handshake would also arrive where the client expects TDS packets.
        self.context.maximum_version = ssl.TLSVersion.TLSv1_2
        self.context.load_cert_chain(cert, key)

    def close(self):
        if self.scratch:
            shutil.rmtree(self.scratch, ignore_errors=True)
            self.scratch = None


class PlainChannel:
    """The socket as it is."""

    single_packet = False

    def __init__(self, sock):
        self.sock = sock

    def recv(self, n):
        return self.sock.recv(n)

    def sendall(self, data):
        self.sock.sendall(data)

    def has_buffered(self):
        return False


class TlsChannel:
    """TLS records over the socket after the handshake."""

    def __init__(self, sock, tls, incoming, outgoing, single_packet):
        self.sock = sock
        self.tls = tls
        self.incoming = incoming
        self.outgoing = outgoing
        self.single_packet = single_packet   # only the login packet is encrypted

    def recv(self, n):
        while True:
            try:
                return self.tls.read(n)
            except ssl.SSLWantReadError:
                data = self.sock.recv(16384)
                if not data:
                    return b''
                self.incoming.write(data)
            except ssl.SSLZeroReturnError:
                return b''

    def sendall(self, data):
        self.tls.write(data)
        self.sock.sendall(self.outgoing.read())

    def has_buffered(self):
        return self.tls.pending() > 0


def handshake(context, read_payload, send_payload):
    """Runs the server side of the handshake; read_payload() returns the next
    PRELOGIN payload from the client, send_payload(bytes) sends one.
    Returns (tls object, incoming BIO, outgoing BIO)."""
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    tls = context.wrap_bio(incoming, outgoing, server_side=True)
    while True:
        try:
            tls.do_handshake()
            done = True
        except ssl.SSLWantReadError:
            done = False
        data = outgoing.read()
        if data:
            send_payload(data)
        if done:
            return tls, incoming, outgoing
        incoming.write(read_payload())
