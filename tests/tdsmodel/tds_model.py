#!/usr/bin/python3
"""TDS wire model for Parquell's client tests.

This is a model of the TDS 7.4 wire, not a database server. It listens on
127.0.0.1, answers the real FreeTDS client (as used through unixODBC and Qt's
QODBC driver) and executes what it is sent against an SQLite file, so that the
client side - parameter binding, text encodings, result decoding, row counts,
transactions and error reporting - can be tested on a machine where no server
can run. Every client request is written to a JSON-lines log.

What it models:
  * PRELOGIN with the login encrypted by TLS inside PRELOGIN packets (or the
    whole session, when the client asks), LOGIN7 checked against the logins
    given (password decoded as MS-TDS says), LOGINACK with the TDS version the
    server's product version speaks (7.3 for 2008 R2, the default),
    ENVCHANGE database/language/collation (Chinese PRC, code page 936)/packet size.
  * What a 2008 R2 server refuses to compile (tds_dialect.py): SQLite-only
    syntax and functions, and the 2012+ ones unless --server-version is newer.
  * Texts compared as Chinese_PRC_CI_AS (tds_collation.py), LIKE with its
    character classes and ESCAPE; the sys catalogue (tds_catalogue.py).
  * SQL batches, RPC calls sp_executesql, sp_prepare, sp_prepexec, sp_execute,
    sp_unprepare (by ProcID or by name), transaction manager requests and
    attention.
  * Result columns typed from the declared T-SQL schema (db/schema-sqlserver.sql):
    varchar/char as code page 936 bytes, nvarchar/nchar as UTF-16LE, (max)
    types as PLP in small chunks, int/bigint/bit/datetime.
  * Storage rules of a CP936 column ('?' for characters it cannot hold) and
    of declared widths (error 8152 + 3621, nothing written).
  * Fault injection: errors, deadlock victims, failing commits, dropped
    connections, statements that stall until the client cancels, answers lost
    after the write ran, NOCOUNT ON by default, hostile catalogue answers.

Statements are translated to SQLite only as far as Parquell's statements and a
few catalogue queries need (see tds_sql.py); see README.md for what the model
proves and what it does not.

Run:
  python3 tests/tdsmodel/tds_model.py --db FILE.sqlite --types db/schema-sqlserver.sql \
      --port-file PORTFILE --log LOG.jsonl [options]
"""

import argparse
import datetime
import itertools
import json
import os
import re
import select
import signal
import socket
import sqlite3
import struct
import sys
import threading
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import tds_catalogue as C      # noqa: E402
import tds_collation as collation  # noqa: E402
import tds_dialect as D        # noqa: E402
import tds_proto as P          # noqa: E402
import tds_sql as Q            # noqa: E402
import tds_tls as T            # noqa: E402
from tds_proto import ColType  # noqa: E402

SERVER_NAME = 'TDSMODEL'
PROGRAM_NAME = 'Parquell TDS wire model'
DEFAULT_LANGUAGE = '简体中文'
DEFAULT_LOGIN = 'parquell:wire'     # what tests/support/WireModel signs in with
DEFAULT_DATABASE = 'parquell'


class SqlError(Exception):
    """One or more ERROR tokens; abort=True ends the batch."""

    def __init__(self, errors, abort=True, state=1):
        super().__init__(errors[0][1])
        self.errors = errors     # [(number, message, class)]
        self.abort = abort
        self.state = state


def err(number, message, cls=16, abort=True):
    return SqlError([(number, message, cls)], abort=abort)


def truncation_error():
    return SqlError([(8152, 'String or binary data would be truncated.', 16),
                     (3621, 'The statement has been terminated.', 0)], abort=False)


class DropConnection(Exception):
    pass


class Stalled(Exception):
    """A statement that gets no answer until the client sends ATTENTION."""


# ---------------------------------------------------------------- shared state

class Faults:
    """Fault injection rules shared by all connections (counts are global)."""

    def __init__(self, args):
        self.lock = threading.Lock()
        self.errors = []      # [regex, errors, remaining or None]
        for option in args.error:
            m = None
            for pos in [k for k, c in enumerate(option) if c == '='][::-1]:
                if re.match(r'\d+(\+\d+)?(:|$)', option[pos + 1:]):
                    m = pos
                    break
            if m is None:
                raise SystemExit('--error %r: expected REGEX=NUMBER:MESSAGE[:COUNT]' % option)
            regex, rest = option[:m], option[m + 1:]
            parts = rest.split(':')
            count = None
            if re.fullmatch(r'\d+\+\d+', parts[0]):
                nums = [int(x) for x in parts[0].split('+')]
                if len(parts) > 1 and parts[-1].isdigit():
                    count = int(parts[-1])
                if nums == [8152, 3621]:
                    errs = truncation_error().errors
                else:
                    errs = [(n, 'Error %d injected by the wire model.' % n, 16) for n in nums]
            else:
                number = int(parts[0])
                if len(parts) >= 3 and parts[-1].isdigit():
                    count = int(parts[-1])
                    message = ':'.join(parts[1:-1])
                else:
                    message = ':'.join(parts[1:]) or 'Error %d injected by the wire model.' % number
                errs = [(number, message, 16)]
            self.errors.append([re.compile(regex, re.I | re.S), errs, count])
        self.deadlocks = [self._regex_count(s) for s in args.deadlock]
        self.drops = [self._regex_count(s, default=None) for s in args.drop_after]
        self.drops_after_run = [self._regex_count(s, default=None) for s in args.drop_after_run]
        self.stalls = [self._regex_count(s, default=None) for s in args.stall]
        self.fail_commit = args.fail_commit

    @staticmethod
    def _regex_count(option, default=1):
        m = re.match(r'^(.*):(\d+)$', option, re.S)
        if m:
            return [re.compile(m.group(1), re.I | re.S), int(m.group(2))]
        return [re.compile(option, re.I | re.S), default]

    @staticmethod
    def _take(rule):
        if rule[-1] is None:
            return True
        if rule[-1] > 0:
            rule[-1] -= 1
            return True
        return False

    def check(self, text):
        """Returns ('drop'|'stall'|'deadlock'|'error', errors) or None."""
        with self.lock:
            for rule in self.stalls:
                if rule[0].search(text) and self._take(rule):
                    return ('stall', None)
            for rule in self.drops:
                if rule[0].search(text) and self._take(rule):
                    return ('drop', None)
            for rule in self.deadlocks:
                if rule[0].search(text) and self._take(rule):
                    return ('deadlock', None)
            for rule in self.errors:
                if rule[0].search(text) and self._take(rule):
                    return ('error', rule[1])
        return None

    def drops_after_running(self, text):
        with self.lock:
            return any(rule[0].search(text) and self._take(rule) for rule in self.drops_after_run)

    def commit_fails(self):
        with self.lock:
            if self.fail_commit > 0:
                self.fail_commit -= 1
                return True
        return False


class Log:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.f = open(path, 'a', encoding='utf-8') if path else None

    def write(self, entry):
        if not self.f:
            return
        line = json.dumps(entry, ensure_ascii=False, default=str)
        with self.lock:
            self.f.write(line + '\n')
            self.f.flush()


def json_value(v):
    if isinstance(v, (bytes, bytearray)):
        return '0x' + bytes(v).hex()
    return v


# ---------------------------------------------------------------- connection

class Connection:
    def __init__(self, server, sock, conn_id):
        self.server = server
        self.args = server.args
        self.sock = sock
        self.plain = T.PlainChannel(sock)
        self.chan = self.plain
        self.conn_id = conn_id
        self.spid = 51 + conn_id
        self.packet_size = 4096
        self.user = ''
        self.app = ''
        self.host = ''
        self.database = 'master'
        self.language = DEFAULT_LANGUAGE
        self.login_language = DEFAULT_LANGUAGE
        self.nocount = self.args.nocount_default
        self.implicit = False
        self.trancount = 0
        self.descriptor = b'\x00' * 8
        self.tx_counter = itertools.count(1)
        self.vars = {}
        self.prepared = {}
        self.next_handle = itertools.count(1)
        self.pending = None        # errors raised inside SQLite callbacks
        self.last_identity = None
        self.rowcount = 0
        self.db = None
        self.typemap = server.typemap
        self.encrypted_login = False
        self.tls_info = None

    # -- packets
    def recv_exact(self, n):
        buf = b''
        while len(buf) < n:
            chunk = self.chan.recv(n - len(buf))
            if not chunk:
                raise EOFError
            buf += chunk
        return buf

    def read_message(self):
        data = b''
        status = 0
        while True:
            head = self.recv_exact(8)
            ptype, status, length = struct.unpack('>BBH', head[:4])
            data += self.recv_exact(length - 8)
            if self.chan.single_packet:
                self.chan = self.plain      # only the login packet was encrypted
                self.encrypted_login = True
            if status & 0x01:
                return ptype, status, data

    def send_message(self, payload, ptype=P.PKT_REPLY, watch_attention=False):
        """Sends a reply in packets; between packets, an attention from the
        client stops the reply (returns True when that happened)."""
        size = self.packet_size - 8
        chunks = [payload[i:i + size] for i in range(0, len(payload), size)] or [b'']
        for k, chunk in enumerate(chunks):
            last = k == len(chunks) - 1
            if watch_attention and not last and self._attention_waiting():
                self.recv_exact(8)   # the attention packet (header only)
                done = P.token_done(P.TOK_DONE, P.DONE_ATTN, 0, 0)
                self.chan.sendall(struct.pack('>BBHHBB', ptype, 1, len(done) + 8, self.spid, k + 1, 0) + done)
                self.log({'kind': 'attention', 'during_reply': True, 'reply': 'ok'})
                return True
            self.chan.sendall(struct.pack('>BBHHBB', ptype, 1 if last else 0, len(chunk) + 8, self.spid,
                                          (k + 1) % 256, 0) + chunk)
        return False

    def _attention_waiting(self):
        if self.chan is not self.plain:
            return False    # an encrypted session: not looked into while replying
        r, _, _ = select.select([self.sock], [], [], 0)
        if not r:
            return False
        try:
            head = self.sock.recv(1, socket.MSG_PEEK)
        except OSError:
            return False
        return head[:1] == bytes([P.PKT_ATTENTION])

    def log(self, entry):
        e = {'conn': self.conn_id}
        e.update(entry)
        self.server.log.write(e)

    # -- main loop
    def serve(self):
        try:
            while True:
                ptype, status, data = self.read_message()
                if ptype == P.PKT_PRELOGIN:
                    self.on_prelogin(data)
                elif ptype == P.PKT_LOGIN7:
                    if not self.on_login(data):
                        return
                elif ptype == P.PKT_BATCH:
                    self.on_request(status, lambda: self.on_batch(data))
                elif ptype == P.PKT_RPC:
                    self.on_request(status, lambda: self.on_rpc(data))
                elif ptype == P.PKT_TM:
                    self.on_request(status, lambda: self.on_tm(data))
                elif ptype == P.PKT_ATTENTION:
                    self.log({'kind': 'attention', 'reply': 'ok'})
                    self.send_message(P.token_done(P.TOK_DONE, P.DONE_ATTN, 0, 0))
                else:
                    self.log({'kind': 'unknown', 'packet_type': ptype, 'reply': 'closed'})
                    return
        except (EOFError, ConnectionError, DropConnection):
            pass
        except Exception as e:  # a defect of the model: say so, close this connection
            import traceback
            traceback.print_exc()
            self.log({'kind': 'model-failure', 'error': repr(e), 'reply': 'closed'})
        finally:
            try:
                if self.db is not None:
                    if self.db.in_transaction:
                        self.db.execute('ROLLBACK')
                    self.db.close()
            except sqlite3.Error:
                pass
            try:
                self.sock.close()
            except OSError:
                pass

    def on_request(self, status, handler):
        if status & 0x08 or status & 0x10:
            self.reset_session()
        try:
            handler()
        except Stalled:
            self.await_attention()

    def await_attention(self):
        """A stalled statement: nothing is sent until the client cancels."""
        while True:
            ptype, _, _ = self.read_message()
            if ptype == P.PKT_ATTENTION:
                self.log({'kind': 'attention', 'reply': 'ok'})
                self.send_message(P.token_done(P.TOK_DONE, P.DONE_ATTN, 0, 0))
                return
            self.log({'kind': 'ignored', 'packet_type': ptype, 'reply': 'stalled'})

    def reset_session(self):
        if self.trancount:
            self.db_rollback()
        self.nocount = self.args.nocount_default
        self.implicit = False
        self.vars = {}
        self.prepared = {}
        self.language = self.initial_language

    # -- login
    def on_prelogin(self, data):
        info = P.parse_prelogin(data)
        offered = info.get('encryption', 'ENCRYPT_NOT_SUP')
        tls = self.server.tls
        if tls is None or offered == 'ENCRYPT_NOT_SUP':
            answer = P.ENCRYPT_NOT_SUP
        elif offered in ('ENCRYPT_ON', 'ENCRYPT_REQ'):
            answer = P.ENCRYPT_ON
        else:
            answer = P.ENCRYPT_OFF     # a server with a certificate encrypts the login at least
        names = {P.ENCRYPT_OFF: 'ENCRYPT_OFF', P.ENCRYPT_ON: 'ENCRYPT_ON', P.ENCRYPT_NOT_SUP: 'ENCRYPT_NOT_SUP'}
        entry = {'kind': 'prelogin', 'client': info, 'encryption': names[answer], 'reply': 'ok'}
        self.log(entry)
        self.send_message(P.prelogin_reply(self.server.version_bytes, answer))
        if answer == P.ENCRYPT_NOT_SUP:
            return

        def read_payload():
            ptype, _, payload = self.read_message()
            if ptype != P.PKT_PRELOGIN:
                raise P.ProtocolError('packet type 0x%02x during the TLS handshake' % ptype)
            return payload

        try:
            tls_obj, incoming, outgoing = T.handshake(tls.context, read_payload,
                                                      lambda b: self.send_message(b, P.PKT_PRELOGIN))
        except T.ssl.SSLError as e:
            self.log({'kind': 'tls', 'error': str(e), 'reply': 'closed'})
            raise DropConnection()
        self.chan = T.TlsChannel(self.sock, tls_obj, incoming, outgoing, single_packet=answer == P.ENCRYPT_OFF)
        # Logged with the login: the log keeps one line per client request.
        self.tls_info = {'version': tls_obj.version(), 'cipher': tls_obj.cipher()[0],
                         'login_only': answer == P.ENCRYPT_OFF}

    def on_login(self, data):
        info = P.parse_login7(data)
        self.user = info['user']
        self.app = info['app']
        self.host = info['host']
        entry = {'kind': 'login', 'encrypted': self.chan is not self.plain or self.encrypted_login}
        if self.tls_info:
            entry['tls'] = self.tls_info
        entry.update(info)
        refused = self.args.reject_login or not self.server.login_accepted(info['user'], info['password'])
        unknown_db = not refused and not self.server.database_exists(info['database'])
        if refused or unknown_db:
            out = b''
            if unknown_db:
                out += P.token_message(P.TOK_ERROR, 4060, 1, 11, 'Cannot open database "%s" requested by the login. '
                                       'The login failed.' % info['database'], SERVER_NAME, '', 1)
            out += P.token_message(P.TOK_ERROR, 18456, 1, 14, "Login failed for user '%s'." % self.user,
                                   SERVER_NAME, '', 1)
            out += P.token_done(P.TOK_DONE, P.DONE_ERROR, 0, 0)
            entry['reply'] = [4060, 18456] if unknown_db else [18456]
            self.log(entry)
            self.send_message(out)
            return False
        self.database = info['database'] or 'master'
        if self.args.language:
            self.language = self.args.language
        else:
            self.language = info['language'] or DEFAULT_LANGUAGE
        self.initial_language = self.language
        self.login_language = self.args.login_language or DEFAULT_LANGUAGE
        requested = info['packet_size'] or 4096
        self.packet_size = max(512, min(requested, 32767))
        self.open_db()
        entry['reply'] = 'ok'
        entry['answered_language'] = self.language
        entry['answered_tds_version'] = '0x%08x' % min(int(info['tds_version'], 16), self.server.tds_version)
        self.log(entry)
        out = P.envchange(1, self.database, 'master')
        out += P.token_message(P.TOK_INFO, 5701, 2, 0, "Changed database context to '%s'." % self.database,
                               SERVER_NAME, '', 1)
        out += P.envchange(7, P.COLLATION_936, b'')
        out += P.envchange(2, self.language, '')
        out += P.token_message(P.TOK_INFO, 5703, 1, 0, 'Changed language setting to %s.' % self.language,
                               SERVER_NAME, '', 1)
        out += P.loginack(PROGRAM_NAME, self.server.version_bytes, int(entry['answered_tds_version'], 16))
        out += P.envchange(4, str(self.packet_size), str(requested))
        out += P.token_done(P.TOK_DONE, 0, 0, 0)
        self.send_message(out)
        return True

    # -- SQLite
    def open_db(self):
        db = sqlite3.connect(self.args.db, isolation_level=None, timeout=5.0, check_same_thread=False)
        self.db = db
        db.execute('PRAGMA busy_timeout = 5000')
        self.register_functions(db)
        self.build_catalogue(db)
        self.build_triggers(db)

    def register_functions(self, db):
        c = self

        def sysvar(name):
            name = name.upper()
            if name == 'VERSION':
                return ('%s %s - a model of the TDS wire for client tests, backed by SQLite %s'
                        % (PROGRAM_NAME, self.args.server_version, sqlite3.sqlite_version))
            if name == 'LANGUAGE':
                return c.language
            if name == 'SPID':
                return c.spid
            if name == 'TRANCOUNT':
                return c.trancount
            if name == 'SERVERNAME':
                return SERVER_NAME
            if name == 'IDENTITY':
                return c.last_identity
            if name == 'ROWCOUNT':
                return c.rowcount
            if name == 'ERROR':
                return 0
            if name == 'TEXTSIZE':
                return 2147483647
            if name == 'MAX_PRECISION':
                return 38
            if name == 'SERVICENAME':
                return 'MSSQLSERVER'
            if name == 'LANGID':
                return 30 if c.language == DEFAULT_LANGUAGE else 0
            if name == 'OPTIONS':
                # ANSI_WARNINGS, ANSI_PADDING, ANSI_NULLS, ARITHABORT, QUOTED_IDENTIFIER,
                # ANSI_NULL_DFLT_ON, CONCAT_NULL_YIELDS_NULL as FreeTDS leaves them
                return 5496 | (2 if c.implicit else 0) | (512 if c.nocount else 0)
            raise ValueError('@@%s is not modelled' % name)

        def serverproperty(p):
            p = (p or '').lower()
            v = self.args.server_version
            return {'productversion': v if v.count('.') >= 3 else v + '.0',
                    'productmajorversion': v.split('.')[0],
                    'productminorversion': v.split('.')[1] if '.' in v else '0',
                    'productlevel': 'RTM', 'edition': 'Wire Model Edition (64-bit)', 'engineedition': 3,
                    'servername': SERVER_NAME, 'machinename': SERVER_NAME, 'instancename': None,
                    'collation': 'Chinese_PRC_CI_AS', 'isintegratedsecurityonly': 0}.get(p)

        def serverproperty_of_version(p):
            # ProductMajorVersion and ProductMinorVersion came with 2012: NULL before
            if str(p or '').lower() in ('productmajorversion', 'productminorversion') and self.server.major < 11:
                return None
            return serverproperty(p)

        def databasepropertyex(dbname, p):
            p = (p or '').lower()
            return {'collation': 'Chinese_PRC_CI_AS', 'status': 'ONLINE', 'updateability': 'READ_WRITE',
                    'useraccess': 'MULTI_USER', 'recovery': 'FULL', 'version': 957}.get(p)

        def collationproperty(name, p):
            cp = C.code_page(name)
            if cp is None:
                return None
            lcid = {936: 2052, 950: 1028, 932: 1041, 949: 1042, 1251: 1049}.get(cp, 1033)
            return {'codepage': cp, 'lcid': lcid, 'comparisonstyle': 196609, 'version': 0}.get((p or '').lower())

        def has_perms(obj, cls, perm, *rest):
            table = str(obj or '').split('.')[-1].strip('[]')
            for t, p in self.server.denied:
                if t.lower() == table.lower() and p.lower() == str(perm or '').lower():
                    return 0
            return 1

        def tds_len(x):
            if x is None:
                return None
            if isinstance(x, bytes):
                return len(x)
            s = str(x) if not isinstance(x, float) else ('%g' % x)
            return len(s.rstrip(' ').encode('utf-16le')) // 2

        def tds_convert(ctype, v, flag=''):
            if v is None:
                return None
            t = ColType.parse(ctype)
            if t.name in ('varbinary', 'binary'):
                if isinstance(v, bytes):
                    return v
                if isinstance(v, int):
                    return v.to_bytes(4, 'big', signed=True)
                return str(v).encode('utf-16le' if flag == 'u' else 'gbk', errors='replace')
            if t.is_text:
                if isinstance(v, bytes):
                    return v.decode('utf-16le' if t.is_unicode else 'gbk', errors='replace')
                if isinstance(v, float) and v.is_integer():
                    v = int(v)
                s = str(v)
                if not t.is_unicode:
                    s = s.encode('gbk', errors='replace').decode('gbk')
                if t.length not in (None, -1):
                    if t.is_unicode:
                        s = s.encode('utf-16le', errors='surrogatepass')[:2 * t.length].decode(
                            'utf-16le', errors='ignore')
                    else:
                        s = s.encode('gbk')[:t.length].decode('gbk', errors='ignore')
                return s
            if t.name in ('int', 'bigint', 'smallint', 'tinyint', 'bit'):
                try:
                    n = int(float(v)) if not isinstance(v, bytes) else int.from_bytes(v, 'big')
                except ValueError:
                    c.pending = [(245, "Conversion failed when converting the varchar value '%s' to data type %s."
                                  % (v, t.name), 16)]
                    raise
                return (1 if n else 0) if t.name == 'bit' else n
            if t.name in ('float', 'real', 'decimal', 'numeric', 'money'):
                return float(v)
            if t.name in ('datetime', 'datetime2', 'date', 'smalldatetime'):
                dt = P.parse_datetime(v)
                if dt is None:
                    c.pending = [(241, 'Conversion failed when converting date and/or time from character string.',
                                  16)]
                    raise ValueError('date')
                return P.format_datetime(dt) if t.name != 'date' else dt.date().isoformat()
            return v

        def xmlesc(v):
            if v is None:
                return None
            return str(v).replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')

        def charindex(a, b, start=1):
            if a is None or b is None:
                return None
            return str(b).lower().find(str(a).lower(), max(0, int(start) - 1)) + 1

        catalogue = self.server.catalogue

        def type_name(type_id):
            return next((n for n, k in C.SYSTEM_TYPE_IDS.items() if k == type_id), None)

        def col_name(object_id, column_id):
            row = db.execute('SELECT name FROM tds_sys_columns WHERE object_id = ? AND column_id = ?',
                             (object_id, column_id)).fetchone()
            return row[0] if row else None

        fns = [('len', 1, tds_len), ('getdate', 0, lambda: P.format_datetime(datetime.datetime.now())),
               ('sysdatetime', 0, lambda: P.format_datetime(datetime.datetime.now())),
               ('tds_sysvar', 1, sysvar), ('serverproperty', 1, serverproperty_of_version),
               ('databasepropertyex', 2, databasepropertyex), ('collationproperty', 2, collationproperty),
               ('has_perms_by_name', 3, has_perms), ('has_perms_by_name', 4, has_perms),
               ('has_perms_by_name', 5, has_perms),
               ('db_name', 0, lambda: c.database), ('db_name', 1, lambda x: c.database),
               ('suser_sname', 0, lambda: c.user), ('suser_name', 0, lambda: c.user),
               ('user_name', 0, lambda: 'dbo'), ('host_name', 0, lambda: c.host),
               ('app_name', 0, lambda: c.app), ('isnull', 2, lambda a, b: b if a is None else a),
               ('tds_convert', 3, tds_convert), ('tds_convert', 2, tds_convert), ('tds_xmlesc', 1, xmlesc),
               ('charindex', 2, charindex), ('charindex', 3, charindex),
               ('datalength', 1, lambda x: None if x is None else len(x if isinstance(x, bytes) else
                                                                       str(x).encode('utf-16le'))),
               ('newid', 0, lambda: str(uuid.uuid4()).upper()), ('scope_identity', 0, lambda: c.last_identity),
               ('object_id', 1, catalogue.object_id), ('object_id', 2, catalogue.object_id),
               ('objectproperty', 2, catalogue.objectproperty), ('columnproperty', 3, catalogue.columnproperty),
               ('type_name', 1, type_name), ('col_name', 2, col_name),
               ('like', 2, collation.like), ('like', 3, collation.like)]
        for name, nargs, fn in fns:
            db.create_function(name, nargs, fn)
        # Texts compare as Chinese_PRC_CI_AS does: the test files declare
        # their text columns COLLATE RTRIM, which the model redefines.
        db.create_collation('RTRIM', collation.ci)
        db.create_collation('tds_ci', collation.ci)
        db.create_collation('tds_bin', collation.binary)

    def build_catalogue(self, db):
        catalogue = self.server.catalogue
        catalogue.build(db, self.database)
        db.execute('CREATE TEMP TABLE tds_info_columns (TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, '
                   'ORDINAL_POSITION, COLUMN_DEFAULT, IS_NULLABLE, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, '
                   'CHARACTER_OCTET_LENGTH, COLLATION_NAME)')
        db.execute('CREATE TEMP TABLE tds_info_tables (TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE)')
        db.execute('CREATE TEMP TABLE tds_server_principals (name, principal_id, type, type_desc, '
                   'default_database_name, default_language_name, is_disabled)')
        db.execute('CREATE TEMP TABLE tds_syslanguages (langid, name, alias, dateformat)')
        for key, (tname, cols) in self.typemap.tables.items():
            if tname.startswith('tds_'):
                continue
            db.execute('INSERT INTO tds_info_tables VALUES (?,?,?,?)',
                       (self.database, 'dbo', tname, 'VIEW' if catalogue.object_type(tname) == 'V' else 'BASE TABLE'))
            for pos, (cname, ctype, nullable) in enumerate(cols, 1):
                maxlen = octets = None
                if ctype.length is not None and ctype.name not in ('decimal', 'numeric'):
                    maxlen = ctype.length
                    octets = -1 if ctype.length == -1 else ctype.length * (2 if ctype.is_unicode else 1)
                coll = catalogue.collation(tname, cname, ctype)
                db.execute('INSERT INTO tds_info_columns VALUES (?,?,?,?,?,?,?,?,?,?,?)',
                           (self.database, 'dbo', tname, cname, pos, None, 'YES' if nullable else 'NO', ctype.name,
                            maxlen, octets, coll))
        db.execute('INSERT INTO tds_server_principals VALUES (?,?,?,?,?,?,?)',
                   (self.user, 300, 'S', 'SQL_LOGIN', self.database, self.login_language, 0))
        if self.user.lower() != 'sa':
            db.execute('INSERT INTO tds_server_principals VALUES (?,?,?,?,?,?,?)',
                       ('sa', 1, 'S', 'SQL_LOGIN', 'master', 'us_english', 0))
        db.executemany('INSERT INTO tds_syslanguages VALUES (?,?,?,?)',
                       [(0, 'us_english', 'English', 'mdy'), (30, '简体中文', 'Simplified Chinese', 'ymd'),
                        (28, '繁體中文', 'Traditional Chinese', 'ymd')])

    def build_triggers(self, db):
        """Temporary triggers apply the declared column types when a row is
        written: text into a CP936 column loses what CP936 cannot hold, a value
        wider than its column fails the statement (nothing is written)."""
        existing = {r[0].lower(): r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type='table'")}
        self.store_cols = []

        def store(idx, v):
            tname, cname, ctype = self.store_cols[idx]
            if v is None:
                return None
            if ctype.is_text:
                # a varchar column holds what its collation's code page holds
                page = C.codec(C.code_page(self.server.catalogue.collation(tname, cname, ctype)) or 936)
                if isinstance(v, bytes):
                    v = v.decode('utf-16le' if ctype.is_unicode else page, errors='replace')
                if isinstance(v, float) and v.is_integer():
                    v = int(v)
                s = str(v)
                if ctype.is_unicode:
                    units = len(s.encode('utf-16le', errors='surrogatepass')) // 2
                else:
                    raw = s.encode(page, errors='replace')
                    units = len(raw)
                    s = raw.decode(page)
                if ctype.name in ('char', 'nchar'):
                    s = s.rstrip(' ')
                    units = len(s.encode(page, errors='replace')) if not ctype.is_unicode else \
                        len(s.encode('utf-16le', errors='surrogatepass')) // 2
                if ctype.length not in (None, -1) and units > ctype.length:
                    self.pending = truncation_error().errors
                    raise ValueError('truncated')
                return s
            if ctype.name in ('datetime', 'smalldatetime', 'datetime2', 'date'):
                dt = P.parse_datetime(v)
                if dt is None:
                    self.pending = [(241, 'Conversion failed when converting date and/or time from character '
                                          'string.', 16), (3621, 'The statement has been terminated.', 0)]
                    raise ValueError('date')
                if ctype.name == 'datetime':
                    dt = P.round_to_datetime(dt)
                return P.format_datetime(dt) if ctype.name != 'date' else dt.date().isoformat()
            if ctype.name in ('int', 'bigint', 'smallint', 'tinyint', 'bit'):
                if isinstance(v, str):
                    try:
                        v = int(v.strip())
                    except ValueError:
                        self.pending = [(245, "Conversion failed when converting the varchar value '%s' to data "
                                              "type %s." % (v, ctype.name), 16)]
                        raise
                if ctype.name == 'bit':
                    return 1 if v else 0
                return v
            return v

        db.create_function('tds_store', 2, store)
        for key, (tname, cols) in self.typemap.tables.items():
            real = existing.get(tname.lower())
            if not real:
                continue
            sets = []
            for cname, ctype, nullable in cols:
                if ctype.is_text or ctype.name in ('datetime', 'smalldatetime', 'datetime2', 'date', 'int', 'bigint',
                                                   'smallint', 'tinyint', 'bit'):
                    self.store_cols.append((real, cname, ctype))
                    sets.append('"%s" = tds_store(%d, "%s")' % (cname, len(self.store_cols) - 1, cname))
            if not sets:
                continue
            body = 'UPDATE "%s" SET %s WHERE rowid = NEW.rowid;' % (real, ', '.join(sets))
            n = len(self.store_cols)
            db.execute('CREATE TEMP TRIGGER "tds_store_ins_%d" AFTER INSERT ON main."%s" BEGIN %s END' % (n, real, body))
            db.execute('CREATE TEMP TRIGGER "tds_store_upd_%d" AFTER UPDATE ON main."%s" BEGIN %s END' % (n, real, body))

    # -- transactions
    def new_descriptor(self):
        return struct.pack('<Q', (self.conn_id << 32) | next(self.tx_counter))

    def db_begin(self):
        """Starts a transaction; returns the ENVCHANGE to send."""
        try:
            self.db.execute('BEGIN IMMEDIATE')
        except sqlite3.OperationalError as e:
            raise err(1222, 'Lock request time out period exceeded. (wire model: SQLite says %s)' % e)
        self.trancount = 1
        self.descriptor = self.new_descriptor()
        return P.envchange(8, self.descriptor, b'')

    def db_commit(self):
        old = self.descriptor
        if self.server.faults.commit_fails():
            e = SqlError([(50000, 'Commit failed in the wire model (injected); the transaction was rolled back.',
                           16)], abort=True)
            e.envchange = self.db_rollback()
            raise e
        try:
            self.db.execute('COMMIT')
        except sqlite3.OperationalError as e:
            raise err(1222, 'Lock request time out period exceeded. (wire model: SQLite says %s)' % e)
        self.trancount = 0
        self.descriptor = b'\x00' * 8
        return P.envchange(9, b'', old)

    def db_rollback(self):
        old = self.descriptor
        if self.db.in_transaction:
            self.db.execute('ROLLBACK')
        self.trancount = 0
        self.descriptor = b'\x00' * 8
        return P.envchange(10, b'', old)

    def failed_commit_begins_new(self):
        return not self.trancount

    @property
    def inxact(self):
        return P.DONE_INXACT if self.trancount else 0

    # -- requests
    def on_batch(self, data):
        r = P.Reader(data)
        P.skip_all_headers(r)
        sql = r.take(r.left()).decode('utf-16le', errors='replace')
        entry = {'kind': 'batch', 'sql': sql}
        try:
            stmts = Q.split_batch(sql)
        except Exception as e:  # noqa
            stmts = None
            results = [self.error_result(err(102, "Incorrect syntax near '%s'. (wire model: %s)" % (sql[:30], e)))]
        if stmts is not None:
            results = self.run_statements(stmts, {}, entry)
        self.reply(entry, results, P.TOK_DONE)

    def run_statements(self, stmts, params, entry):
        """Runs statements in order; a result is (tokens, status, curcmd, count)."""
        hints = {}
        for st in stmts:
            for toks in _token_lists(st):
                for table, names in Q.lock_hints(toks).items():
                    hints.setdefault(table, [])
                    hints[table] += [h for h in names if h not in hints[table]]
        if hints:
            entry['hints'] = hints
        # The server compiles the whole batch first: a syntax error runs nothing.
        try:
            self.compile(stmts)
        except SqlError as e:
            return [self.error_result(e)]
        results = []
        for st in stmts:
            try:
                results.append(self.run(st, params))
                if self.server.faults.drops_after_running(st.text):
                    if self.trancount:
                        self.db_commit()
                    entry['reply'] = 'dropped-after-run'
                    self.log(entry)
                    raise DropConnection()
            except DropConnection:
                if 'reply' not in entry:
                    entry['reply'] = 'dropped'
                    self.log(entry)
                raise
            except Stalled:
                entry['reply'] = 'stalled'
                self.log(entry)
                raise
            except SqlError as e:
                results.append(self.error_result(e))
                if e.abort:
                    break
        if not results:
            results.append((b'', 0, 0, 0))
        return results

    def compile(self, stmts):
        """Raises the error a server gives for what it would not compile."""
        try:
            for st in stmts:
                for toks in _token_lists(st):
                    D.check(toks, self.server.major)
        except D.Refusal as e:
            raise SqlError([(e.number, e.message, 15 if e.number in (102, 156, 195) else 16)])

    def error_result(self, e, extra=b''):
        toks = extra
        for number, message, cls in e.errors:
            toks += P.token_message(P.TOK_ERROR, number, e.state if number != 3621 else 1, cls, message,
                                    SERVER_NAME, '', 1)
        if getattr(e, 'envchange', None):
            toks = e.envchange + toks
        return (toks, P.DONE_ERROR, 0, 0)

    def reply(self, entry, results, done_token, tail=b''):
        out = []
        errors = []
        for k, (toks, status, curcmd, count) in enumerate(results):
            errors += _error_numbers(toks)
            more = P.DONE_MORE if (k < len(results) - 1 or tail) else 0
            out.append(toks + P.token_done(done_token, status | more | self.inxact, curcmd, count))
        out.append(tail)
        errors += _error_numbers(tail)
        entry['reply'] = errors or 'ok'
        self.log(entry)
        self.send_message(b''.join(out), watch_attention=True)

    def on_tm(self, data):
        r = P.Reader(data)
        P.skip_all_headers(r)
        req = r.u16()
        names = {1: 'get-dtc-address', 2: 'propagate', 5: 'begin', 6: 'promote', 7: 'commit', 8: 'rollback',
                 9: 'save'}
        entry = {'kind': 'tm', 'request': names.get(req, str(req))}
        toks = b''
        try:
            if req == 5:
                entry['isolation'] = r.u8()
                entry['name'] = r.b_varchar()
                if self.trancount:
                    self.trancount += 1
                else:
                    toks += self.db_begin()
            elif req in (7, 8):
                entry['name'] = r.b_varchar()
                flags = r.u8() if r.left() else 0
                begin_new = bool(flags & 1)
                entry['begin_new'] = begin_new
                try:
                    if req == 7:
                        if not self.trancount:
                            raise err(3902, 'The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.')
                        toks += self.db_commit()
                    else:
                        if not self.trancount:
                            raise err(3903,
                                      'The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.')
                        toks += self.db_rollback()
                except SqlError:
                    # A failed commit was rolled back; the model still honours
                    # "begin new" so the client's manual-commit mode stays true.
                    if begin_new and self.failed_commit_begins_new():
                        r.u8()
                        r.b_varchar()
                        toks += self.db_begin()
                        entry['begun_after_failure'] = True
                    raise
                if begin_new:
                    entry['isolation'] = r.u8()
                    r.b_varchar()
                    toks += self.db_begin()
            else:
                raise err(8522 if req == 1 else 3910, 'Transaction manager request %d is not modelled.' % req)
            results = [(toks, 0, 0, 0)]
        except SqlError as e:
            results = [self.error_result(e, toks)]
        self.reply(entry, results, P.TOK_DONE)

    # -- RPC
    def on_rpc(self, data):
        r = P.Reader(data)
        P.skip_all_headers(r)
        calls = []
        while r.left():
            nlen = r.u16()
            if nlen == 0xFFFF:
                pid = r.u16()
                proc = P.PROC_NAMES.get(pid, 'procid%d' % pid)
            else:
                proc = r.take(2 * nlen).decode('utf-16le')
            options = r.u16()
            params = []
            while r.left():
                b = r.data[r.pos]
                if b in (0x80, 0xFF, 0xFE):
                    r.pos += 1
                    break
                name = r.b_varchar()
                status = r.u8()
                ti = P.read_type_info(r)
                value = P.read_value(r, ti)
                params.append((name, status, ti, value))
            calls.append((proc, options, params))
        entries = []
        all_results = []
        for k, (proc, options, params) in enumerate(calls):
            entry = {'kind': 'rpc', 'proc': proc}
            entry['params'] = [{'name': n, 'type': ti.text(), 'value': json_value(v),
                                **({'output': True} if st & 1 else {}),
                                **({'cp936_bytes': ti.raw.hex()} if getattr(ti, 'raw', None) is not None else {})}
                               for n, st, ti, v in params]
            results, tail = self.run_rpc(proc, params, entry)
            entries.append(entry)
            all_results.append((results, tail))
        entry = entries[0]
        if len(entries) > 1:
            entry['more_calls'] = entries[1:]
        out = []
        errors = []
        for k, (results, tail) in enumerate(all_results):
            last_call = k == len(all_results) - 1
            for toks, status, curcmd, count in results:
                errors += _error_numbers(toks)
                out.append(toks + P.token_done(P.TOK_DONEINPROC, status | P.DONE_MORE | self.inxact, curcmd, count))
            err_flag = P.DONE_ERROR if any(st & P.DONE_ERROR for _, st, _, _ in results) else 0
            out.append(tail + P.token_done(P.TOK_DONEPROC, (0 if last_call else P.DONE_MORE) | err_flag |
                                           self.inxact, 0, 0))
        entry['reply'] = errors or 'ok'
        self.log(entry)
        self.send_message(b''.join(out), watch_attention=True)

    def run_rpc(self, proc, params, entry):
        pname = proc.lower().split('.')[-1].strip('[]')
        values = params
        handle_out = None
        try:
            if pname == 'sp_executesql':
                sql = values[0][3] if values else ''
                decl = values[1][3] if len(values) > 1 else ''
                entry['sql'] = sql
                if decl:
                    entry['declared'] = decl
                bound = self.bind(decl, values[2:])
                results = self.run_text(sql, bound, entry)
            elif pname in ('sp_prepexec', 'sp_prepare'):
                decl = values[1][3] or ''
                sql = values[2][3] or ''
                entry['sql'] = sql
                if decl:
                    entry['declared'] = decl
                handle = next(self.next_handle)
                entry['handle'] = handle
                handle_out = (values[0][0], handle)
                if pname == 'sp_prepexec':
                    try:
                        Q.split_batch(sql)
                    except Exception as e:  # noqa
                        raise err(102, "Incorrect syntax near '%s'. (wire model: %s)" % (sql[:30], e))
                    self.prepared[handle] = (decl, sql)
                    results = self.run_text(sql, self.bind(decl, values[3:]), entry)
                else:
                    self.prepared[handle] = (decl, sql)
                    results = self.describe(sql, decl)
            elif pname == 'sp_execute':
                handle = values[0][3]
                entry['handle'] = handle
                if handle not in self.prepared:
                    raise err(8179, 'Could not find prepared statement with handle %s.' % handle)
                decl, sql = self.prepared[handle]
                entry['sql'] = sql
                results = self.run_text(sql, self.bind(decl, values[1:]), entry)
            elif pname == 'sp_unprepare':
                handle = values[0][3]
                entry['handle'] = handle
                self.prepared.pop(handle, None)
                results = []
            else:
                raise err(2812, "Could not find stored procedure '%s'. (the wire model knows sp_executesql, "
                                "sp_prepare, sp_prepexec, sp_execute, sp_unprepare)" % proc)
        except SqlError as e:
            return [self.error_result(e)], P.return_status(-6 if e.errors[0][0] != 2812 else 0)[:0]
        failed = any(st & P.DONE_ERROR for _, st, _, _ in results)
        tail = P.return_status(-6 if failed else 0)
        if handle_out is not None and (not failed or handle_out[1] in self.prepared):
            tail += P.return_value(0, handle_out[0], ColType('int'), handle_out[1], self.args.plp_chunk)
        return results, tail

    def bind(self, decl, values):
        """Named parameter values for the statement: {lower name: (value, TypeInfo)}."""
        declared = Q.parse_declarations(decl or '')
        out = {}
        for k, (name, status, ti, value) in enumerate(values):
            if name:
                key = name.lstrip('@').lower()
            elif k < len(declared):
                key = declared[k][0]
            else:
                key = 'p%d' % (k + 1)
            out[key] = (value, ti)
        return out

    def run_text(self, sql, bound, entry):
        try:
            stmts = Q.split_batch(sql)
        except Exception as e:  # noqa
            raise err(102, "Incorrect syntax near '%s'. (wire model: %s)" % (sql[:30], e))
        return self.run_statements(stmts, bound, entry)

    def describe(self, sql, decl):
        """sp_prepare: metadata of a SELECT without running it."""
        stmts = Q.split_batch(sql)
        self.compile(stmts)
        results = []
        for st in stmts:
            if st.verb == 'select':
                names = {n: (None, None) for n, _, _ in Q.parse_declarations(decl)}
                tr, bind = self.translate(st, names)
                try:
                    cur = self.db.execute('SELECT * FROM (%s) LIMIT 0' % tr.sql, bind)
                except sqlite3.Error as e:
                    raise self.sqlite_error(e, st.text)
                cols = self.result_columns(st, cur.description, [])
                results.append((P.colmetadata(cols), 0, 0, 0))
        return results

    # -- statements
    def translate(self, st, params):
        unicode_names = [k for k, (v, ti) in params.items() if ti is not None and ti.tds_type in (0xE7, 0xEF, 0x63)]
        tr = Q.translate(st.toks, unicode_names)
        bind = {}
        for nm in tr.names:
            if nm in params:
                bind['v_' + nm] = params[nm][0]
            elif nm in self.vars:
                bind['v_' + nm] = self.vars[nm]
            else:
                raise err(137, 'Must declare the scalar variable "@%s".' % nm)
        return tr, bind

    def scalar(self, toks, params):
        st = Q.Statement(Q.tokenize('SELECT ') + list(toks))
        st.verb = 'select'
        tr, bind = self.translate(st, params)
        try:
            row = self.db.execute(tr.sql, bind).fetchone()
        except sqlite3.Error as e:
            raise self.sqlite_error(e, Q.text_of(toks))
        return row[0] if row else None

    def run(self, st, params):
        if st.verb != 'if':
            fault = self.server.faults.check(st.text)
            if fault:
                kind, errs = fault
                if kind == 'drop':
                    raise DropConnection()
                if kind == 'stall':
                    raise Stalled()
                if kind == 'deadlock':
                    e = SqlError([(1205, 'Transaction (Process ID %d) was deadlocked on lock resources with another '
                                         'process and has been chosen as the deadlock victim. Rerun the transaction.'
                                   % self.spid, 13)], abort=True, state=51)
                    e.envchange = self.db_rollback() if self.trancount else b''
                    raise e
                raise SqlError(errs, abort=not any(n == 8152 for n, _, _ in errs))
        v = st.verb
        words = [w.value.lower() if w.kind == 'word' else w.text for w in st.words]
        if v == 'if':
            cond, body, els = st.sub
            flag = self.scalar(Q.tokenize('CASE WHEN (') + list(cond) + Q.tokenize(') THEN 1 ELSE 0 END'), params)
            target = body if flag else els
            if target is None:
                return (b'', 0, 0, 0)
            return self.run(target, params)
        if v == 'set':
            return self.run_set(st, words, params)
        if v == 'declare':
            return self.run_declare(st, params)
        if v == 'begin':
            if len(words) > 1 and words[1] in ('tran', 'transaction', 'distributed'):
                if self.trancount:
                    self.trancount += 1
                    return (b'', 0, 0, 0)
                return (self.db_begin(), 0, 0, 0)
            raise err(102, "Incorrect syntax near 'BEGIN'. (wire model: BEGIN ... END blocks are not modelled)")
        if v == 'commit':
            if not self.trancount:
                raise err(3902, 'The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.')
            if self.trancount > 1:
                self.trancount -= 1
                return (b'', 0, 0, 0)
            return (self.db_commit(), 0, 0, 0)
        if v == 'rollback':
            if not self.trancount:
                raise err(3903, 'The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.')
            return (self.db_rollback(), 0, 0, 0)
        if v == 'use':
            name = st.words[1].value
            self.database = name
            return (P.envchange(1, name, self.database) +
                    P.token_message(P.TOK_INFO, 5701, 1, 0, "Changed database context to '%s'." % name,
                                    SERVER_NAME, '', 1), 0, 0, 0)
        if v == 'print':
            msg = self.scalar(st.toks[1:], params)
            return (P.token_message(P.TOK_INFO, 0, 1, 0, str(msg), SERVER_NAME, '', 1), 0, 0, 0)
        if v in ('select', 'insert', 'update', 'delete', 'with'):
            return self.run_sql(st, params)
        if v in ('exec', 'execute'):
            name = st.words[1].text if len(st.words) > 1 else ''
            raise err(2812, "Could not find stored procedure '%s'." % name)
        raise err(102, "Incorrect syntax near '%s'. (wire model: statement not modelled)" % (
            st.words[0].text if st.words else ''))

    def run_set(self, st, words, params):
        opt = words[1] if len(words) > 1 else ''
        if st.words[1].kind == 'var':
            name = st.words[1].value.lower()
            eq = [k for k, t in enumerate(st.toks) if t.kind == 'op' and t.text == '=']
            self.vars[name] = self.scalar(st.toks[eq[0] + 1:], params)
            return (b'', 0, 0, 0)
        if opt == 'nocount':
            self.nocount = words[2] == 'on'
        elif opt == 'implicit_transactions':
            self.implicit = words[2] == 'on'
        elif opt == 'language':
            arg = st.words[2]
            if arg.kind == 'var':
                nm = arg.value.lower()
                if nm in params:
                    lang = params[nm][0]
                elif nm in self.vars:
                    lang = self.vars[nm]
                else:
                    raise err(137, 'Must declare the scalar variable "@%s".' % nm)
            else:
                lang = arg.value
            if not lang:
                raise err(2739, 'The language name is not valid (wire model: empty).')
            old = self.language
            self.language = str(lang)
            return (P.envchange(2, self.language, old) +
                    P.token_message(P.TOK_INFO, 5703, 1, 0, 'Changed language setting to %s.' % self.language,
                                    SERVER_NAME, '', 1), 0, 0, 0)
        elif opt == 'transaction':
            pass
        # SET TEXTSIZE, ANSI_*, QUOTED_IDENTIFIER, DATEFORMAT, LOCK_TIMEOUT, XACT_ABORT, ...: accepted
        return (b'', 0, 0, 0)

    def run_declare(self, st, params):
        toks = [t for t in st.toks]
        body = toks[1:]
        for part in Q.split_top(body):
            s = [t for t in part if t.kind != 'ws']
            if not s or s[0].kind != 'var':
                continue
            name = s[0].value.lower()
            eq = [k for k, t in enumerate(part) if t.kind == 'op' and t.text == '=']
            self.vars[name] = self.scalar(part[eq[0] + 1:], params) if eq else None
        return (b'', 0, 0, 0)

    def run_sql(self, st, params):
        env = b''
        if self.implicit and not self.trancount:
            env = self.db_begin()
        tr, bind = self.translate(st, params)
        self.pending = None
        try:
            cur = self.db.execute(tr.sql, bind)
            rows = cur.fetchall() if cur.description else []
        except sqlite3.Error as e:
            raise self.sqlite_error(e, st.text, env)
        if st.verb in ('select', 'with') or cur.description:
            cols = self.result_columns(st, cur.description, rows)
            out = [env, P.colmetadata(cols)]
            try:
                for row in rows:
                    out.append(P.row(cols, row, self.args.plp_chunk))
            except (ValueError, P.ProtocolError) as e:
                raise err(50000, 'Wire model: a stored value does not fit its declared result type: %s' % e)
            self.rowcount = len(rows)
            status = 0 if self.nocount else P.DONE_COUNT
            return (b''.join(out), status, P.CMD_SELECT, len(rows))
        count = cur.rowcount if cur.rowcount is not None and cur.rowcount >= 0 else 0
        self.rowcount = count
        if st.verb == 'insert':
            self.last_identity = cur.lastrowid
        cmd = {'insert': P.CMD_INSERT, 'update': P.CMD_UPDATE, 'delete': P.CMD_DELETE}[st.verb]
        return (env, 0 if self.nocount else P.DONE_COUNT, cmd, count)

    def result_columns(self, st, description, rows):
        inferred = Q.infer_columns(st.toks, self.typemap)
        if inferred is not None and len(inferred) != len(description):
            inferred = None
        cols = []
        for k, d in enumerate(description):
            if inferred is not None:
                name, ctype, nullable = inferred[k]
            else:
                name, ctype, nullable = d[0] if _plain_name(d[0]) else '', None, True
            if ctype is None:
                ctype = Q.value_type(r[k] for r in rows)
            if ctype.length not in (None, -1):
                for r in rows:
                    v = r[k]
                    if v is not None and ctype.too_long(ctype.to_bytes(v)):
                        raise err(50000, 'Wire model: a value of result column %d (%s) is longer than its declared '
                                         'type %s: %r' % (k + 1, name, ctype.text(), v))
            cols.append((name, ctype, True))
        return cols

    def sqlite_error(self, e, text, env=b''):
        if self.pending:
            errs, self.pending = self.pending, None
            x = SqlError(errs, abort=False)
            x.envchange = env
            return x
        msg = str(e)
        m = re.match(r'no such table: (?:main\.)?(.*)', msg)
        if m:
            x = err(208, "Invalid object name '%s'." % m.group(1))
        elif msg.startswith('no such column'):
            x = err(207, "Invalid column name '%s'." % msg.split(': ', 1)[-1].split('.')[-1])
        elif msg.startswith('UNIQUE constraint failed'):
            x = SqlError([(2627, 'Violation of PRIMARY KEY constraint. Cannot insert duplicate key. (wire model: '
                                 'SQLite says %s)' % msg, 14), (3621, 'The statement has been terminated.', 0)],
                         abort=False)
        elif msg.startswith('NOT NULL constraint failed'):
            x = SqlError([(515, "Cannot insert the value NULL into column '%s'; column does not allow nulls. "
                                "(wire model: SQLite says %s)" % (msg.split(': ', 1)[-1], msg), 16),
                          (3621, 'The statement has been terminated.', 0)], abort=False)
        elif 'locked' in msg or 'busy' in msg:
            x = err(1222, 'Lock request time out period exceeded. (wire model: SQLite says %s)' % msg)
        elif 'binding' in msg or 'supplied' in msg:
            x = err(8178, 'The parameterized query expects a parameter which was not supplied. (wire model: SQLite '
                          'says %s)' % msg)
        else:
            near = re.search(r'near "([^"]*)"', msg)
            x = err(102, "Incorrect syntax near '%s'. (wire model: SQLite says %s; statement: %s)"
                    % (near.group(1) if near else text[:20], msg, text))
        x.envchange = env
        return x


def _last_connection(log_path):
    last = 0
    if log_path and os.path.exists(log_path):
        with open(log_path, encoding='utf-8') as f:
            for line in f:
                try:
                    last = max(last, int(json.loads(line).get('conn', 0)))
                except ValueError:
                    pass
    return last


def _token_lists(st):
    """The token lists of a statement, an IF's condition and branches included."""
    if st is None:
        return []
    if st.verb != 'if' or st.sub is None:
        return [st.toks]
    cond, body, els = st.sub
    return [list(cond)] + _token_lists(body) + _token_lists(els)


def _plain_name(name):
    return re.fullmatch(r'\w+', name or '') is not None


def _error_numbers(toks):
    """Error numbers in a token stream built by this model (scans the ERROR tokens it wrote)."""
    out = []
    i = 0
    while True:
        i = toks.find(bytes([P.TOK_ERROR]), i)
        if i < 0 or i + 7 > len(toks):
            return out
        length = struct.unpack('<H', toks[i + 1:i + 3])[0]
        number = struct.unpack('<i', toks[i + 3:i + 7])[0]
        # verify it is a token we made: the message length fits the token length
        if i + 3 + length <= len(toks) and length >= 14:
            mlen = struct.unpack('<H', toks[i + 9:i + 11])[0]
            if 11 + 2 * mlen <= 3 + length:
                out.append(number)
                i += 3 + length
                continue
        i += 1



# ---------------------------------------------------------------- server

class Server:
    def __init__(self, args):
        self.args = args
        with open(args.types, encoding='utf-8') as f:
            self.typemap = Q.TypeMap.from_tsql(f.read())
        for option in args.column:
            target, _, tname = option.partition('=')
            table, _, col = target.rpartition('.')
            self.typemap.set_column(table, col, ColType.parse(tname))
        # catalogue views, typed as the server declares them
        nv = ColType('nvarchar', 128)
        self.typemap.add_table('tds_info_columns', [('TABLE_CATALOG', nv, True), ('TABLE_SCHEMA', nv, True),
                                           ('TABLE_NAME', nv, False), ('COLUMN_NAME', nv, True),
                                           ('ORDINAL_POSITION', ColType('int'), True),
                                           ('COLUMN_DEFAULT', ColType('nvarchar', 4000), True),
                                           ('IS_NULLABLE', ColType('varchar', 3), True),
                                           ('DATA_TYPE', nv, True), ('CHARACTER_MAXIMUM_LENGTH', ColType('int'), True),
                                           ('CHARACTER_OCTET_LENGTH', ColType('int'), True),
                                           ('COLLATION_NAME', nv, True)])
        self.typemap.add_table('tds_info_tables', [('TABLE_CATALOG', nv, True), ('TABLE_SCHEMA', nv, True),
                                          ('TABLE_NAME', nv, False), ('TABLE_TYPE', ColType('varchar', 10), True)])
        self.typemap.add_table('tds_server_principals', [('name', nv, False), ('principal_id', ColType('int'), False),
                                                     ('type', ColType('char', 1), False),
                                                     ('type_desc', ColType('nvarchar', 60), True),
                                                     ('default_database_name', nv, True),
                                                     ('default_language_name', nv, True),
                                                     ('is_disabled', ColType('bit'), True)])
        self.typemap.add_table('tds_syslanguages', [('langid', ColType('smallint'), False), ('name', nv, False),
                                                ('alias', nv, False), ('dateformat', ColType('nchar', 3), False)])
        self.denied = []
        for option in args.deny:
            t, _, p = option.partition(':')
            self.denied.append((t, p))
        parts = [int(x) for x in (args.server_version.split('.') + ['0', '0'])[:3]]
        self.version_bytes = bytes([parts[0] & 0xFF, parts[1] & 0xFF, (parts[2] >> 8) & 0xFF, parts[2] & 0xFF])
        self.major = parts[0]
        self.tds_version = P.server_tds_version(parts[0], parts[1])
        self.catalogue = C.Catalogue(self.typemap, args)
        self.logins = {}
        for option in args.login or [DEFAULT_LOGIN]:
            user, sep, password = option.partition(':')
            if not sep:
                raise SystemExit('--login %r: expected USER:PASSWORD' % option)
            self.logins[user.lower()] = password
        self.tls = None if args.no_tls else T.ServerContext(args.tls_cert, args.tls_key)
        self.faults = Faults(args)
        self.log = Log(args.log)
        # After a restart on the same log, connection numbers go on from where they were.
        self.ids = itertools.count(_last_connection(args.log) + 1)

    def database_exists(self, name):
        # Names compare as the server collation does; no name means the login's default.
        return not name or name.lower() in ('master', 'tempdb') or name.lower() in (
            d.lower() for d in self.args.database or [DEFAULT_DATABASE])

    def login_accepted(self, user, password):
        # Login names compare as the server collation does; passwords exactly.
        return self.logins.get(user.lower()) == password

    def run(self):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        # A restart on the same port may find it busy for a moment.
        for attempt in range(100):
            try:
                sock.bind(('127.0.0.1', self.args.port))
                break
            except OSError:
                if attempt == 99 or not self.args.port:
                    raise
                time.sleep(0.05)
        sock.listen(64)
        port = sock.getsockname()[1]
        if self.args.port_file:
            tmp = self.args.port_file + '.tmp%d' % os.getpid()
            with open(tmp, 'w') as f:
                f.write('%d\n' % port)
            os.replace(tmp, self.args.port_file)

        def stop(signum, frame):
            try:
                sock.close()
                if self.tls:
                    self.tls.close()
            finally:
                os._exit(0)
        signal.signal(signal.SIGTERM, stop)
        signal.signal(signal.SIGINT, stop)
        while True:
            try:
                client, _ = sock.accept()
            except OSError:
                return
            client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn = Connection(self, client, next(self.ids))
            threading.Thread(target=conn.serve, daemon=True).start()


def main(argv=None):
    ap = argparse.ArgumentParser(description='TDS 7.4 wire model backed by SQLite, for client tests '
                                             '(a model of the wire, not a database server).')
    ap.add_argument('--db', required=True, help='SQLite file built from db/schema.sql')
    ap.add_argument('--types', required=True, help='T-SQL schema with the declared column types')
    ap.add_argument('--port-file', help='written with the port number once listening')
    ap.add_argument('--port', type=int, default=0)
    ap.add_argument('--log', help='JSON lines, one per client request')
    ap.add_argument('--column', action='append', default=[], help='TABLE.COLUMN=TYPE: override a declared type')
    ap.add_argument('--error', action='append', default=[], help="'REGEX=NUMBER:MESSAGE[:COUNT]' or 'REGEX=8152+3621'")
    ap.add_argument('--deadlock', action='append', default=[], help="'REGEX:COUNT': answer 1205 and roll back")
    ap.add_argument('--fail-commit', type=int, default=0, help='the first COUNT commits fail (error 50000)')
    ap.add_argument('--drop-after', action='append', default=[], help="'REGEX[:COUNT]': close without answering")
    ap.add_argument('--plp-chunk', type=int, default=8, help='bytes per PLP chunk of (max) values')
    ap.add_argument('--reject-login', action='store_true')
    ap.add_argument('--login', action='append', default=[],
                    help='USER:PASSWORD a login the server accepts; repeatable (default %s)' % DEFAULT_LOGIN)
    ap.add_argument('--database', action='append', default=[],
                    help='a database the server has; repeatable (default %s); a login to another fails with '
                         '4060 + 18456' % DEFAULT_DATABASE)
    ap.add_argument('--no-tls', action='store_true', help='answer ENCRYPT_NOT_SUP: the login goes in clear')
    ap.add_argument('--tls-cert', help='PEM certificate for TLS (default: a self-signed one made at start)')
    ap.add_argument('--tls-key', help='PEM key of --tls-cert')
    ap.add_argument('--nocount-default', action='store_true',
                    help='sessions start with NOCOUNT ON (no row counts until SET NOCOUNT OFF)')
    ap.add_argument('--stall', action='append', default=[],
                    help="'REGEX[:COUNT]': a matching statement gets no answer until the client sends ATTENTION, "
                         "and does not run")
    ap.add_argument('--drop-after-run', action='append', default=[],
                    help="'REGEX[:COUNT]': a matching statement runs and commits, then the socket closes unanswered")
    C.add_options(ap)
    ap.add_argument('--language', help='language answered at login (default: what the client asked for, '
                                       'or 简体中文 when it sent none)')
    ap.add_argument('--login-language', help='default_language_name in sys.server_principals (default 简体中文)')
    ap.add_argument('--deny', action='append', default=[], help='TABLE:PERMISSION for HAS_PERMS_BY_NAME')
    ap.add_argument('--server-version', default='10.50.6000.34',
                    help='product version (default 10.50.6000.34, 2008 R2: TDS 7.3, no 2012 features)')
    args = ap.parse_args(argv)
    if args.plp_chunk < 1:
        ap.error('--plp-chunk must be at least 1')
    if not os.path.exists(args.db):
        ap.error('--db %s does not exist' % args.db)
    if bool(args.tls_cert) != bool(args.tls_key):
        ap.error('--tls-cert and --tls-key go together')
    Server(args).run()


if __name__ == '__main__':
    main()
