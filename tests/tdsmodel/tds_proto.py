"""Encoding and decoding of the TDS 7.4 wire format for the TDS wire model.

This module knows packets, tokens and data types; it knows nothing about SQL.
It is part of a model of the wire used to test Parquell's client stack
(Qt QODBC -> unixODBC -> FreeTDS), not a database server.
"""

import codecs
import datetime
import struct

# Packet types
PKT_BATCH = 0x01
PKT_RPC = 0x03
PKT_REPLY = 0x04
PKT_ATTENTION = 0x06
PKT_TM = 0x0E
PKT_LOGIN7 = 0x10
PKT_PRELOGIN = 0x12

# Tokens
TOK_COLMETADATA = 0x81
TOK_ERROR = 0xAA
TOK_INFO = 0xAB
TOK_RETURNVALUE = 0xAC
TOK_LOGINACK = 0xAD
TOK_ROW = 0xD1
TOK_NBCROW = 0xD2
TOK_ENVCHANGE = 0xE3
TOK_DONE = 0xFD
TOK_DONEPROC = 0xFE
TOK_DONEINPROC = 0xFF
TOK_RETURNSTATUS = 0x79

DONE_FINAL = 0x00
DONE_MORE = 0x01
DONE_ERROR = 0x02
DONE_INXACT = 0x04
DONE_COUNT = 0x10
DONE_ATTN = 0x20
DONE_SRVERROR = 0x100

CMD_SELECT = 0xC1
CMD_INSERT = 0xC3
CMD_DELETE = 0xC4
CMD_UPDATE = 0xC5

# Collation of the model's database: LCID 0x0804 (Chinese PRC), ignore case,
# width and kana (a "_CI_AS" Windows collation), sort id 0 -> code page 936.
COLLATION_936 = bytes([0x04, 0x08, 0xD0, 0x00, 0x00])

PROC_NAMES = {
    1: 'sp_cursor', 2: 'sp_cursoropen', 3: 'sp_cursorprepare', 4: 'sp_cursorexecute',
    5: 'sp_cursorprepexec', 6: 'sp_cursorunprepare', 7: 'sp_cursorfetch', 8: 'sp_cursoroption',
    9: 'sp_cursorclose', 10: 'sp_executesql', 11: 'sp_prepare', 12: 'sp_execute',
    13: 'sp_prepexec', 14: 'sp_prepexecrpc', 15: 'sp_unprepare',
}

EPOCH_1900 = datetime.datetime(1900, 1, 1)
DATE_0001 = datetime.date(1, 1, 1)


def _cp936_question(exc):
    return ('?', exc.start + 1)


codecs.register_error('cp936q', _cp936_question)


class ProtocolError(Exception):
    pass


# ---------------------------------------------------------------- reading

class Reader:
    def __init__(self, data, pos=0):
        self.data = data
        self.pos = pos

    def left(self):
        return len(self.data) - self.pos

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ProtocolError('message ends early (need %d bytes at %d of %d)' % (n, self.pos, len(self.data)))
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b

    def u8(self):
        return self.take(1)[0]

    def u16(self):
        return struct.unpack('<H', self.take(2))[0]

    def u32(self):
        return struct.unpack('<I', self.take(4))[0]

    def i32(self):
        return struct.unpack('<i', self.take(4))[0]

    def u64(self):
        return struct.unpack('<Q', self.take(8))[0]

    def b_varchar(self):
        n = self.u8()
        return self.take(2 * n).decode('utf-16le')

    def us_varchar(self):
        n = self.u16()
        return self.take(2 * n).decode('utf-16le')


def skip_all_headers(r):
    """Skips ALL_HEADERS; returns the transaction descriptor found there (or None)."""
    start = r.pos
    total = r.u32()
    descriptor = None
    while r.pos < start + total:
        hlen = r.u32()
        htype = r.u16()
        body = r.take(hlen - 6)
        if htype == 2 and len(body) >= 8:
            descriptor = body[:8]
    r.pos = start + total
    return descriptor


class TypeInfo:
    """A TDS TYPE_INFO: wire type byte plus its length/precision/collation."""

    def __init__(self, tds_type, size=None, collation=None, prec=None, scale=None):
        self.tds_type = tds_type
        self.size = size
        self.collation = collation
        self.prec = prec
        self.scale = scale
        self.raw = None       # the bytes of a code page 936 value, for the log

    @property
    def plp(self):
        return self.tds_type in (0xA5, 0xA7, 0xE7, 0xAD, 0xAF, 0xEF) and self.size == 0xFFFF

    def text(self):
        """The declared type as T-SQL text, for the log."""
        t, s = self.tds_type, self.size
        fixed = {0x30: 'tinyint', 0x32: 'bit', 0x34: 'smallint', 0x38: 'int', 0x7F: 'bigint',
                 0x3B: 'real', 0x3E: 'float', 0x3D: 'datetime', 0x3A: 'smalldatetime',
                 0x3C: 'money', 0x7A: 'smallmoney', 0x1F: 'null', 0x28: 'date', 0x24: 'uniqueidentifier'}
        if t in fixed:
            return fixed[t]
        if t == 0x26:
            return {1: 'tinyint', 2: 'smallint', 4: 'int', 8: 'bigint'}.get(s, 'intn(%s)' % s)
        if t == 0x68:
            return 'bit'
        if t == 0x6D:
            return {4: 'real', 8: 'float'}.get(s, 'float')
        if t == 0x6F:
            return {4: 'smalldatetime', 8: 'datetime'}.get(s, 'datetime')
        if t == 0x6E:
            return {4: 'smallmoney', 8: 'money'}.get(s, 'money')
        if t in (0x6A, 0x6C, 0x37, 0x3F):
            return '%s(%s,%s)' % ('decimal' if t in (0x6A, 0x37) else 'numeric', self.prec, self.scale)
        if t == 0x2A:
            return 'datetime2(%s)' % self.scale
        if t == 0x29:
            return 'time(%s)' % self.scale
        if t == 0x2B:
            return 'datetimeoffset(%s)' % self.scale
        names = {0xA7: 'varchar', 0xAF: 'char', 0xE7: 'nvarchar', 0xEF: 'nchar', 0xA5: 'varbinary', 0xAD: 'binary'}
        if t in names:
            if s == 0xFFFF:
                return names[t] + '(max)'
            return '%s(%d)' % (names[t], s // 2 if t in (0xE7, 0xEF) else s)
        return {0x23: 'text', 0x63: 'ntext', 0x22: 'image', 0xF1: 'xml'}.get(t, 'type0x%02x' % t)


def read_type_info(r):
    t = r.u8()
    if t in (0x1F, 0x30, 0x32, 0x34, 0x38, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x7A, 0x7F):
        return TypeInfo(t)
    if t in (0x24, 0x26, 0x68, 0x6D, 0x6E, 0x6F):
        return TypeInfo(t, r.u8())
    if t in (0x37, 0x3F, 0x6A, 0x6C):
        size = r.u8()
        return TypeInfo(t, size, prec=r.u8(), scale=r.u8())
    if t == 0x28:
        return TypeInfo(t)
    if t in (0x29, 0x2A, 0x2B):
        return TypeInfo(t, scale=r.u8())
    if t in (0xA5, 0xAD):
        return TypeInfo(t, r.u16())
    if t in (0xA7, 0xAF, 0xE7, 0xEF):
        size = r.u16()
        return TypeInfo(t, size, collation=r.take(5))
    if t in (0x22, 0x23, 0x63):
        size = r.u32()
        coll = r.take(5) if t != 0x22 else None
        return TypeInfo(t, size, collation=coll)
    if t == 0xF1:
        schema = r.u8()
        if schema:
            r.b_varchar(); r.b_varchar(); r.us_varchar()
        return TypeInfo(t, 0xFFFF)
    raise ProtocolError('parameter type 0x%02x is not modelled' % t)


def read_plp(r):
    total = r.u64()
    if total == 0xFFFFFFFFFFFFFFFF:
        return None
    parts = []
    while True:
        n = r.u32()
        if n == 0:
            break
        parts.append(r.take(n))
    return b''.join(parts)


def _decode_text(raw, ti):
    if ti.tds_type in (0xE7, 0xEF, 0x63):
        return raw.decode('utf-16le', errors='surrogatepass')
    # Single-byte/multi-byte text in the column's code page; the model only
    # knows code page 936 (and treats anything else as 936 too). Bytes that are
    # not CP936 become '?', as a CP936 server would read them.
    return raw.decode('gbk', errors='cp936q')


def read_value(r, ti):
    """Decodes one parameter value of type ti into a Python value."""
    t = ti.tds_type
    if t == 0x1F:
        return None
    fixed_sizes = {0x30: 1, 0x32: 1, 0x34: 2, 0x38: 4, 0x7F: 8, 0x3B: 4, 0x3E: 8, 0x3D: 8, 0x3A: 4, 0x3C: 8, 0x7A: 4}
    if t in fixed_sizes:
        return _decode_fixed(t, r.take(fixed_sizes[t]))
    if t in (0x26, 0x68, 0x6D, 0x6E, 0x6F, 0x24, 0x37, 0x3F, 0x6A, 0x6C, 0x28, 0x29, 0x2A, 0x2B):
        n = r.u8()
        if n == 0:
            return None
        raw = r.take(n)
        if t == 0x26:
            return int.from_bytes(raw, 'little', signed=(n != 1))
        if t == 0x68:
            return 1 if raw[0] else 0
        if t == 0x6D:
            return struct.unpack('<f' if n == 4 else '<d', raw)[0]
        if t == 0x6E:
            return _decode_fixed(0x7A if n == 4 else 0x3C, raw)
        if t == 0x6F:
            return _decode_fixed(0x3A if n == 4 else 0x3D, raw)
        if t == 0x24:
            return raw.hex()
        if t in (0x37, 0x3F, 0x6A, 0x6C):
            sign = raw[0]
            mag = int.from_bytes(raw[1:], 'little')
            v = mag / (10 ** ti.scale) if ti.scale else mag
            return v if sign else -v
        if t == 0x28:
            return (DATE_0001 + datetime.timedelta(days=int.from_bytes(raw, 'little'))).isoformat()
        if t in (0x29, 0x2A, 0x2B):
            tlen = {0: 3, 1: 3, 2: 3, 3: 4, 4: 4, 5: 5, 6: 5, 7: 5}[ti.scale]
            units = int.from_bytes(raw[:tlen], 'little')
            secs = units / (10 ** ti.scale)
            tm = datetime.timedelta(seconds=secs)
            if t == 0x29:
                return str(tm)
            days = int.from_bytes(raw[tlen:tlen + 3], 'little')
            dt = datetime.datetime(1, 1, 1) + datetime.timedelta(days=days) + tm
            return format_datetime(dt)
    if t in (0xA5, 0xA7, 0xAD, 0xAF, 0xE7, 0xEF):
        if ti.size == 0xFFFF:
            raw = read_plp(r)
        else:
            n = r.u16()
            raw = None if n == 0xFFFF else r.take(n)
        if raw is None:
            return None
        if t in (0xA5, 0xAD):
            return bytes(raw)
        if t in (0xA7, 0xAF):
            ti.raw = bytes(raw)
        return _decode_text(raw, ti)
    if t in (0x22, 0x23, 0x63):
        n = r.u32()
        if n == 0xFFFFFFFF:
            return None
        raw = r.take(n)
        if t == 0x22:
            return bytes(raw)
        if t == 0x23:
            ti.raw = bytes(raw)
        return _decode_text(raw, ti)
    if t == 0xF1:
        raw = read_plp(r)
        return None if raw is None else raw.decode('utf-16le')
    raise ProtocolError('value of type 0x%02x is not modelled' % t)


def _decode_fixed(t, raw):
    if t == 0x30:
        return raw[0]
    if t == 0x32:
        return 1 if raw[0] else 0
    if t in (0x34, 0x38, 0x7F):
        return int.from_bytes(raw, 'little', signed=True)
    if t == 0x3B:
        return struct.unpack('<f', raw)[0]
    if t == 0x3E:
        return struct.unpack('<d', raw)[0]
    if t == 0x3D:
        days, ticks = struct.unpack('<iI', raw)
        dt = EPOCH_1900 + datetime.timedelta(days=days, milliseconds=round(ticks * 10 / 3))
        return format_datetime(dt)
    if t == 0x3A:
        days, minutes = struct.unpack('<HH', raw)
        return format_datetime(EPOCH_1900 + datetime.timedelta(days=days, minutes=minutes))
    if t == 0x3C:
        hi, lo = struct.unpack('<iI', raw)
        return ((hi << 32) | lo) / 10000.0
    if t == 0x7A:
        return struct.unpack('<i', raw)[0] / 10000.0
    raise ProtocolError('fixed type 0x%02x' % t)


def format_datetime(dt):
    """The model stores date-times as text like the SQLite schema: ISO with a 'T',
    milliseconds only when not zero."""
    s = dt.strftime('%Y-%m-%dT%H:%M:%S')
    if dt.microsecond:
        s += '.%03d' % (dt.microsecond // 1000)
    return s


def parse_datetime(value):
    """Parses the date-time texts the model accepts (as a server would for a
    datetime column); returns None when it is not one."""
    if isinstance(value, datetime.datetime):
        return value
    s = str(value).strip()
    for fmt in ('%Y-%m-%dT%H:%M:%S.%f', '%Y-%m-%d %H:%M:%S.%f', '%Y-%m-%dT%H:%M:%S', '%Y-%m-%d %H:%M:%S',
                '%Y-%m-%dT%H:%M', '%Y-%m-%d %H:%M', '%Y-%m-%d', '%Y%m%d', '%Y/%m/%d %H:%M:%S', '%Y/%m/%d'):
        try:
            return datetime.datetime.strptime(s, fmt)
        except ValueError:
            pass
    return None


def round_to_datetime(dt):
    """Rounds to the 1/300 s resolution of the datetime type."""
    base = datetime.datetime(dt.year, dt.month, dt.day)
    ticks = round((dt - base).total_seconds() * 300)
    return base + datetime.timedelta(milliseconds=round(ticks * 10 / 3))


# ---------------------------------------------------------------- writing

def b_varchar(s):
    raw = s.encode('utf-16le')
    return bytes([len(raw) // 2]) + raw


def us_varchar(s):
    raw = s.encode('utf-16le')
    return struct.pack('<H', len(raw) // 2) + raw


def token_done(token, status, curcmd, rowcount):
    return struct.pack('<BHHQ', token, status, curcmd, rowcount)


def token_message(token, number, state, cls, message, server, proc, line):
    body = struct.pack('<iBB', number, state, cls) + us_varchar(message) + b_varchar(server) + b_varchar(proc) + \
        struct.pack('<i', line)
    return struct.pack('<BH', token, len(body)) + body


def envchange(kind, new, old):
    if kind in (7, 8, 9, 10, 11, 12, 13, 15, 16):
        nb = bytes([len(new)]) + new
        ob = bytes([len(old)]) + old
    else:
        nb = b_varchar(new)
        ob = b_varchar(old)
    body = bytes([kind]) + nb + ob
    return struct.pack('<BH', TOK_ENVCHANGE, len(body)) + body


# TDS versions as LOGINACK spells them (big-endian on the wire).
TDS_74 = 0x74000004
TDS_73B = 0x730B0003      # what 2008 R2 answers
TDS_73A = 0x730A0003      # 2008
TDS_72 = 0x72090002       # 2005


def server_tds_version(major, minor):
    """The newest TDS version a server of this product version speaks."""
    if major >= 11:
        return TDS_74
    if major == 10:
        return TDS_73B if minor >= 50 else TDS_73A
    return TDS_72


def loginack(prog_name, version_bytes, tds_version=TDS_74):
    body = bytes([1]) + struct.pack('>I', tds_version) + b_varchar(prog_name) + bytes(version_bytes)
    return struct.pack('<BH', TOK_LOGINACK, len(body)) + body


def return_status(value):
    return struct.pack('<Bi', TOK_RETURNSTATUS, value)


class ColType:
    """A declared T-SQL column type, e.g. varchar(8), nvarchar(max), int."""

    def __init__(self, name, length=None, scale=None):
        self.name = name.lower()
        self.length = length      # characters/bytes; -1 = max; None = not applicable
        self.scale = scale

    @classmethod
    def parse(cls, text):
        import re
        m = re.match(r'^\s*\[?([A-Za-z_][A-Za-z0-9_ ]*?)\]?\s*(?:\(\s*([^)]*)\s*\))?\s*$', text)
        if not m:
            raise ValueError('cannot read type %r' % text)
        name = m.group(1).strip().lower()
        arg = (m.group(2) or '').strip().lower()
        aliases = {'sysname': ('nvarchar', 128), 'integer': ('int', None), 'double precision': ('float', None),
                   'character varying': ('varchar', None)}
        length = None
        scale = None
        if name in aliases:
            name, length = aliases[name]
        if arg:
            if arg == 'max':
                length = -1
            elif name in ('decimal', 'numeric'):
                parts = [p.strip() for p in arg.split(',')]
                length = int(parts[0])
                scale = int(parts[1]) if len(parts) > 1 else 0
            elif name in ('datetime2', 'time', 'datetimeoffset'):
                scale = int(arg)
            else:
                length = int(arg)
        elif name in ('varchar', 'char', 'nvarchar', 'nchar', 'varbinary', 'binary') and length is None:
            length = 1
        if name in ('datetime2', 'time', 'datetimeoffset') and scale is None:
            scale = 7
        return cls(name, length, scale)

    def __repr__(self):
        return self.text()

    def text(self):
        if self.name in ('varchar', 'char', 'nvarchar', 'nchar', 'varbinary', 'binary'):
            return '%s(%s)' % (self.name, 'max' if self.length == -1 else self.length)
        if self.name in ('datetime2', 'time', 'datetimeoffset'):
            return '%s(%d)' % (self.name, self.scale)
        if self.name in ('decimal', 'numeric'):
            return '%s(%d,%d)' % (self.name, self.length, self.scale)
        return self.name

    @property
    def is_text(self):
        return self.name in ('varchar', 'char', 'nvarchar', 'nchar', 'text', 'ntext')

    @property
    def is_unicode(self):
        return self.name in ('nvarchar', 'nchar', 'ntext')

    @property
    def is_max(self):
        return self.length == -1

    # -- metadata
    def type_info(self):
        n = self.name
        if n in ('int', 'bigint', 'smallint', 'tinyint'):
            return bytes([0x26, {'int': 4, 'bigint': 8, 'smallint': 2, 'tinyint': 1}[n]])
        if n == 'bit':
            return bytes([0x68, 1])
        if n in ('float', 'real'):
            return bytes([0x6D, 8 if n == 'float' else 4])
        if n in ('datetime', 'smalldatetime'):
            return bytes([0x6F, 8 if n == 'datetime' else 4])
        if n == 'date':
            return bytes([0x28])
        if n == 'datetime2':
            return bytes([0x2A, self.scale])
        if n in ('decimal', 'numeric'):
            return bytes([0x6A if n == 'decimal' else 0x6C, 17, self.length, self.scale])
        if n in ('varchar', 'char', 'nvarchar', 'nchar', 'varbinary', 'binary'):
            code = {'varchar': 0xA7, 'char': 0xAF, 'nvarchar': 0xE7, 'nchar': 0xEF, 'varbinary': 0xA5,
                    'binary': 0xAD}[n]
            if self.length == -1:
                size = 0xFFFF
            else:
                size = self.length * (2 if n in ('nvarchar', 'nchar') else 1)
            out = bytes([code]) + struct.pack('<H', size)
            if n not in ('varbinary', 'binary'):
                out += COLLATION_936
            return out
        raise ProtocolError('result type %s is not modelled' % self.text())

    # -- values
    def encode(self, value, plp_chunk):
        """Encodes one value of a result column (ROW/NBCROW data)."""
        n = self.name
        if n in ('int', 'bigint', 'smallint', 'tinyint'):
            size = {'int': 4, 'bigint': 8, 'smallint': 2, 'tinyint': 1}[n]
            if value is None:
                return b'\x00'
            return bytes([size]) + int(value).to_bytes(size, 'little', signed=(size != 1))
        if n == 'bit':
            return b'\x00' if value is None else bytes([1, 1 if value else 0])
        if n in ('float', 'real'):
            if value is None:
                return b'\x00'
            return (b'\x08' + struct.pack('<d', float(value))) if n == 'float' else (b'\x04' + struct.pack('<f', float(value)))
        if n in ('datetime', 'smalldatetime'):
            if value is None:
                return b'\x00'
            dt = parse_datetime(value)
            if dt is None:
                raise ValueError('not a date-time: %r' % (value,))
            if n == 'smalldatetime':
                d = dt - EPOCH_1900
                return b'\x04' + struct.pack('<HH', d.days, d.seconds // 60)
            dt = round_to_datetime(dt)
            d = dt - EPOCH_1900
            ticks = round((d.seconds + d.microseconds / 1e6) * 300)
            return b'\x08' + struct.pack('<iI', d.days, ticks)
        if n == 'date':
            if value is None:
                return b'\x00'
            dt = parse_datetime(value)
            return b'\x03' + (dt.date() - DATE_0001).days.to_bytes(3, 'little')
        if n == 'datetime2':
            if value is None:
                return b'\x00'
            dt = parse_datetime(value)
            tlen = {0: 3, 1: 3, 2: 3, 3: 4, 4: 4, 5: 5, 6: 5, 7: 5}[self.scale]
            secs = dt.hour * 3600 + dt.minute * 60 + dt.second + dt.microsecond / 1e6
            units = round(secs * 10 ** self.scale)
            return bytes([tlen + 3]) + units.to_bytes(tlen, 'little') + \
                (dt.date() - DATE_0001).days.to_bytes(3, 'little')
        if n in ('varchar', 'char', 'nvarchar', 'nchar', 'varbinary', 'binary'):
            raw = None if value is None else self.to_bytes(value)
            if self.length == -1:
                if raw is None:
                    return b'\xff' * 8
                out = [struct.pack('<Q', 0xFFFFFFFFFFFFFFFE)]
                for i in range(0, len(raw), plp_chunk):
                    piece = raw[i:i + plp_chunk]
                    out.append(struct.pack('<I', len(piece)) + piece)
                out.append(b'\x00\x00\x00\x00')
                return b''.join(out)
            if raw is None:
                return b'\xff\xff'
            return struct.pack('<H', len(raw)) + raw
        raise ProtocolError('result type %s is not modelled' % self.text())

    def to_bytes(self, value):
        n = self.name
        if n in ('varbinary', 'binary'):
            if isinstance(value, (bytes, bytearray, memoryview)):
                raw = bytes(value)
            else:
                raw = str(value).encode('utf-16le')
            if n == 'binary':
                raw = raw.ljust(self.length, b'\x00')
            return raw
        if isinstance(value, (bytes, bytearray, memoryview)):
            value = bytes(value).decode('utf-16le' if self.is_unicode else 'gbk', errors='replace')
        if isinstance(value, float) and value.is_integer():
            value = int(value)
        s = str(value)
        if self.is_unicode:
            if n == 'nchar':
                s = s + ' ' * max(0, self.length - len(s.encode('utf-16le')) // 2)
            return s.encode('utf-16le', errors='surrogatepass')
        raw = s.encode('gbk', errors='replace')
        if n == 'char':
            raw = raw.ljust(self.length, b' ')
        return raw

    def too_long(self, raw):
        """True when an encoded value does not fit the declared width."""
        if self.length is None or self.length == -1:
            return False
        units = len(raw) // 2 if self.is_unicode else len(raw)
        return units > self.length


def colmetadata(columns):
    """columns: list of (name, ColType, nullable)."""
    out = [struct.pack('<BH', TOK_COLMETADATA, len(columns))]
    for name, ctype, nullable in columns:
        flags = 0x0001 if nullable else 0x0000
        flags |= 0x0008  # updatable unknown
        out.append(struct.pack('<IH', 0, flags) + ctype.type_info() + b_varchar(name))
    return b''.join(out)


def row(columns, values, plp_chunk):
    nulls = [v is None for v in values]
    if any(nulls):
        bitmap = bytearray((len(values) + 7) // 8)
        for i, isnull in enumerate(nulls):
            if isnull:
                bitmap[i // 8] |= 1 << (i % 8)
        parts = [bytes([TOK_NBCROW]), bytes(bitmap)]
        for (name, ctype, _), v in zip(columns, values):
            if v is not None:
                parts.append(ctype.encode(v, plp_chunk))
        return b''.join(parts)
    return bytes([TOK_ROW]) + b''.join(ctype.encode(v, plp_chunk) for (name, ctype, _), v in zip(columns, values))


def return_value(ordinal, name, ctype, value, plp_chunk):
    body = struct.pack('<H', ordinal) + b_varchar(name) + bytes([0x01]) + struct.pack('<IH', 0, 0x0001) + \
        ctype.type_info() + ctype.encode(value, plp_chunk)
    return bytes([TOK_RETURNVALUE]) + body


ENCRYPT_OFF = 0x00        # encrypt the login only
ENCRYPT_ON = 0x01
ENCRYPT_NOT_SUP = 0x02
ENCRYPT_REQ = 0x03


def prelogin_reply(version_bytes, encryption=ENCRYPT_NOT_SUP):
    options = [(0x00, bytes(version_bytes[:2]) + struct.pack('>H', version_bytes[2] * 256 + version_bytes[3]) + b'\x00\x00'),
               (0x01, bytes([encryption])),
               (0x02, b'\x00'),
               (0x03, b''),
               (0x04, b'\x00')]
    header_len = 5 * len(options) + 1
    head = b''
    body = b''
    for token, data in options:
        head += struct.pack('>BHH', token, header_len + len(body), len(data))
        body += data
    return head + b'\xff' + body


def parse_prelogin(data):
    r = Reader(data)
    out = {}
    names = {0: 'version', 1: 'encryption', 2: 'instopt', 3: 'threadid', 4: 'mars', 5: 'traceid', 6: 'fedauth'}
    while r.left():
        token = r.u8()
        if token == 0xFF:
            break
        off, ln = struct.unpack('>HH', r.take(4))
        val = data[off:off + ln]
        key = names.get(token, 'option%d' % token)
        if key == 'version' and len(val) >= 6:
            out[key] = '%d.%d.%d.%d' % (val[0], val[1], struct.unpack('>H', val[2:4])[0], struct.unpack('<H', val[4:6])[0])
        elif key == 'encryption' and val:
            out[key] = {0: 'ENCRYPT_OFF', 1: 'ENCRYPT_ON', 2: 'ENCRYPT_NOT_SUP', 3: 'ENCRYPT_REQ'}.get(val[0], val[0])
        elif key == 'instopt':
            out[key] = val.rstrip(b'\x00').decode('latin-1')
        else:
            out[key] = val.hex()
    return out


def parse_login7(data):
    r = Reader(data)
    length, tds_version, packet_size, client_ver, client_pid, conn_id = struct.unpack('<IIIIII', r.take(24))
    of1, of2, tflags, of3 = r.take(4)
    tz, lcid = struct.unpack('<iI', r.take(8))

    def field(pos):
        off, ln = struct.unpack('<HH', data[pos:pos + 4])
        return data[off:off + 2 * ln]

    def text(pos):
        return field(pos).decode('utf-16le', errors='replace')

    # The client swapped each byte's nibbles, then XORed with 0xA5: undo in
    # the opposite order.
    pw = bytes((((b ^ 0xA5) & 0x0F) << 4) | ((b ^ 0xA5) >> 4) for b in field(44))
    info = {
        'tds_version': '0x%08x' % tds_version,
        'packet_size': packet_size,
        'client_prog_version': '0x%08x' % client_ver,
        'client_pid': client_pid,
        'option_flags1': '0x%02x' % of1,
        'option_flags2': '0x%02x' % of2,
        'type_flags': '0x%02x' % tflags,
        'option_flags3': '0x%02x' % of3,
        'client_timezone': tz,
        'client_lcid': '0x%04x' % lcid,
        'char_set': 'EBCDIC' if of1 & 0x02 else 'ASCII',
        'odbc': bool(of2 & 0x02),
        'host': text(36),
        'user': text(40),
        'password': pw.decode('utf-16le', errors='replace'),
        'app': text(48),
        'server': text(52),
        'client_interface': text(60),
        'language': text(64),
        'database': text(68),
        'client_mac': data[72:78].hex(),
    }
    return info
