"""T-SQL handling for the TDS wire model: tokenising, splitting a batch into
statements, translating each statement to SQLite, and working out the declared
type of each result column.

Only the forms Parquell sends (plus a few catalogue queries) are translated;
this is a model of the wire for client tests, not a T-SQL implementation.
"""

import re

from tds_catalogue import catalogue_keys
from tds_proto import ColType

# ---------------------------------------------------------------- tokens


class Tok:
    __slots__ = ('kind', 'text', 'value')

    def __init__(self, kind, text, value=None):
        self.kind = kind      # ws, word, str, num, var, sysvar, op, lp, rp, comma, semi
        self.text = text      # exact source text
        self.value = value    # str: literal contents; word: unquoted name

    def is_word(self, *names):
        return self.kind == 'word' and self.value.lower() in names

    def __repr__(self):
        return '%s:%r' % (self.kind, self.text)


def _is_ident_char(c):
    return c.isalnum() or c in '_#$'


def tokenize(sql):
    toks = []
    i, n = 0, len(sql)
    while i < n:
        c = sql[i]
        if c.isspace():
            j = i
            while j < n and sql[j].isspace():
                j += 1
            toks.append(Tok('ws', sql[i:j]))
            i = j
        elif sql.startswith('--', i):
            j = sql.find('\n', i)
            j = n if j < 0 else j
            toks.append(Tok('ws', ' '))
            i = j
        elif sql.startswith('/*', i):
            j = sql.find('*/', i + 2)
            j = n if j < 0 else j + 2
            toks.append(Tok('ws', ' '))
            i = j
        elif c == "'" or (c in 'Nn' and i + 1 < n and sql[i + 1] == "'"):
            start = i
            if c != "'":
                i += 1
            i += 1
            buf = []
            while i < n:
                if sql[i] == "'":
                    if i + 1 < n and sql[i + 1] == "'":
                        buf.append("'")
                        i += 2
                        continue
                    i += 1
                    break
                buf.append(sql[i])
                i += 1
            toks.append(Tok('str', sql[start:i], ''.join(buf)))
        elif c == '[':
            j = sql.find(']', i)
            j = n - 1 if j < 0 else j
            toks.append(Tok('word', sql[i:j + 1], sql[i + 1:j]))
            i = j + 1
        elif c == '"':
            j = sql.find('"', i + 1)
            j = n - 1 if j < 0 else j
            toks.append(Tok('word', sql[i:j + 1], sql[i + 1:j]))
            i = j + 1
        elif c == '@':
            j = i + 1
            kind = 'var'
            if j < n and sql[j] == '@':
                j += 1
                kind = 'sysvar'
            k = j
            while k < n and _is_ident_char(sql[k]):
                k += 1
            toks.append(Tok(kind, sql[i:k], sql[j:k]))
            i = k
        elif c.isdigit() or (c == '.' and i + 1 < n and sql[i + 1].isdigit()):
            j = i
            while j < n and (sql[j].isdigit() or sql[j] == '.'):
                j += 1
            if j < n and sql[j] in 'eE':
                j += 1
                if j < n and sql[j] in '+-':
                    j += 1
                while j < n and sql[j].isdigit():
                    j += 1
            toks.append(Tok('num', sql[i:j], sql[i:j]))
            i = j
        elif _is_ident_char(c):
            j = i
            while j < n and _is_ident_char(sql[j]):
                j += 1
            toks.append(Tok('word', sql[i:j], sql[i:j]))
            i = j
        elif c == '(':
            toks.append(Tok('lp', c)); i += 1
        elif c == ')':
            toks.append(Tok('rp', c)); i += 1
        elif c == ',':
            toks.append(Tok('comma', c)); i += 1
        elif c == ';':
            toks.append(Tok('semi', c)); i += 1
        else:
            two = sql[i:i + 2]
            if two in ('<>', '!=', '>=', '<=', '||', '!<', '!>'):
                toks.append(Tok('op', two)); i += 2
            else:
                toks.append(Tok('op', c)); i += 1
    return toks


def text_of(toks):
    return ''.join(t.text for t in toks)


def sig(toks):
    """Indexes of the non-whitespace tokens."""
    return [i for i, t in enumerate(toks) if t.kind != 'ws']


def strip_ws(toks):
    a, b = 0, len(toks)
    while a < b and toks[a].kind == 'ws':
        a += 1
    while b > a and toks[b - 1].kind == 'ws':
        b -= 1
    return toks[a:b]


def match_paren(toks, i):
    """Index of the ')' matching the '(' at i."""
    depth = 0
    for j in range(i, len(toks)):
        if toks[j].kind == 'lp':
            depth += 1
        elif toks[j].kind == 'rp':
            depth -= 1
            if depth == 0:
                return j
    return len(toks) - 1


def split_top(toks, kind='comma'):
    """Splits a token list at top-level commas."""
    parts, cur, depth = [], [], 0
    for t in toks:
        if t.kind == 'lp':
            depth += 1
        elif t.kind == 'rp':
            depth -= 1
        if t.kind == kind and depth == 0:
            parts.append(cur)
            cur = []
        else:
            cur.append(t)
    parts.append(cur)
    return parts


# ---------------------------------------------------------------- statements

STMT_START = {'select', 'insert', 'update', 'delete', 'set', 'declare', 'if', 'begin', 'commit', 'rollback',
              'exec', 'execute', 'print', 'use', 'save', 'while', 'return', 'raiserror', 'throw', 'else',
              'create', 'drop', 'alter', 'truncate', 'merge', 'with', 'go'}


class Statement:
    def __init__(self, toks):
        self.toks = strip_ws(toks)
        s = sig(self.toks)
        self.words = [self.toks[i] for i in s]
        self.verb = self.words[0].value.lower() if self.words and self.words[0].kind == 'word' else ''
        self.sub = None   # for IF: (condition tokens, Statement, else Statement)

    @property
    def text(self):
        return text_of(self.toks)

    def __repr__(self):
        return 'Statement(%r)' % self.text


def split_batch(sql):
    """Splits a batch into statements: at ';' and where a new statement keyword
    starts at the top level (T-SQL needs no separators)."""
    return _split(tokenize(sql))


def _split(toks):
    stmts = []
    cur = []
    depth = 0
    first = None      # first keyword of the current statement
    seen = set()
    cases = 0         # open CASE expressions: their ELSE starts no statement

    def flush():
        nonlocal cur, first, seen
        st = strip_ws(cur)
        if st:
            stmts.append(Statement(st))
        cur, first, seen = [], None, set()

    i = 0
    while i < len(toks):
        t = toks[i]
        if t.kind == 'lp':
            depth += 1
        elif t.kind == 'rp':
            depth -= 1
        if depth == 0 and t.kind == 'semi':
            flush()
            i += 1
            continue
        if depth == 0 and t.kind == 'word':
            w = t.value.lower()
            if first is None:
                first = w
                if w == 'if':
                    # IF <condition> <statement> [ELSE <statement>]
                    j = i + 1
                    d = 0
                    while j < len(toks):
                        tj = toks[j]
                        if tj.kind == 'lp':
                            d += 1
                        elif tj.kind == 'rp':
                            d -= 1
                        elif d == 0 and tj.kind == 'word' and tj.value.lower() in STMT_START - {'with'}:
                            break
                        j += 1
                    cond = toks[i + 1:j]
                    flush()
                    rest = _split(toks[j:])
                    body = rest[0] if rest else None
                    els = None
                    remaining = rest[1:]
                    if remaining and remaining[0].verb == 'else':
                        e = remaining[0]
                        inner = _split(e.toks[1:])
                        els = inner[0] if inner else None
                        remaining = inner[1:] + remaining[1:]
                    st = Statement(toks[i:i + 1])
                    st.verb = 'if'
                    st.sub = (cond, body, els)
                    # the source text of just this IF statement, for the log
                    st.toks = strip_ws(toks[i:j] + (body.toks if body else []))
                    stmts.append(st)
                    stmts.extend(remaining)
                    return stmts
            elif w == 'case':
                cases += 1
            elif w == 'end' and cases > 0:
                cases -= 1
            elif w in STMT_START and cases == 0 and not _continues(first, w, seen, toks, i):
                flush()
                continue      # this keyword starts the next statement
            seen.add(w)
        cur.append(t)
        i += 1
    flush()
    return [s for s in stmts if s.verb != 'go']


def _continues(first, w, seen, toks, i):
    """Whether keyword w at top level still belongs to the statement started by `first`."""
    if w == 'select':
        if first == 'insert' and 'values' not in seen and 'select' not in seen:
            return True
        prev = [t for t in toks[:i] if t.kind != 'ws']
        if prev and prev[-1].kind == 'word' and prev[-1].value.lower() in ('union', 'all', 'except', 'intersect'):
            return True
        if first == 'with':
            return True
        return False
    if w == 'set':
        return first == 'update' and 'set' not in seen
    if w in ('begin', 'commit', 'rollback', 'save'):
        return False
    if w == 'with':
        return True     # table hints, WITH (...) inside statements
    if w in ('delete', 'insert', 'update') and first == 'merge':
        return True
    if w == 'if':
        return False
    if w in ('exec', 'execute') and first == 'insert':
        return True
    return False


# ---------------------------------------------------------------- schema / types

class TypeMap:
    """Declared column types, read from the T-SQL schema file."""

    def __init__(self):
        self.tables = {}      # lower name -> (name, [(col, ColType, nullable)])

    def add_table(self, name, cols):
        self.tables[name.lower()] = (name, cols)

    def table(self, name):
        return self.tables.get(name.lower())

    def column(self, table, col):
        t = self.table(table)
        if not t:
            return None
        for c in t[1]:
            if c[0].lower() == col.lower():
                return c
        return None

    def set_column(self, table, col, ctype):
        t = self.table(table)
        if not t:
            raise ValueError('unknown table %s' % table)
        for k, c in enumerate(t[1]):
            if c[0].lower() == col.lower():
                t[1][k] = (c[0], ctype, c[2])
                return
        raise ValueError('unknown column %s.%s' % (table, col))

    @classmethod
    def from_tsql(cls, text):
        tm = cls()
        toks = tokenize(text)
        s = [toks[i] for i in sig(toks)]
        i = 0
        while i < len(s):
            if s[i].is_word('create') and i + 1 < len(s) and s[i + 1].is_word('table'):
                j = i + 2
                name = s[j].value
                j += 1
                while s[j].kind == 'op' and s[j].text == '.':   # schema.table
                    name = s[j + 1].value
                    j += 2
                # columns between the following '(' and its match
                k = j
                depth = 0
                body = []
                while k < len(s):
                    if s[k].kind == 'lp':
                        depth += 1
                        if depth == 1:
                            k += 1
                            continue
                    elif s[k].kind == 'rp':
                        depth -= 1
                        if depth == 0:
                            break
                    body.append(s[k])
                    k += 1
                cols = []
                for part in split_top(body):
                    if not part:
                        continue
                    head = part[0]
                    if head.kind == 'word' and head.value.lower() in ('constraint', 'primary', 'unique', 'foreign',
                                                                       'check', 'index'):
                        continue
                    tname = part[1].value
                    targ = ''
                    rest = part[2:]
                    if rest and rest[0].kind == 'lp':
                        close = match_paren(rest, 0)
                        targ = '(' + ''.join(t.text for t in rest[1:close]) + ')'
                        rest = rest[close + 1:]
                    ctype = ColType.parse(tname + targ)
                    low = [t.value.lower() for t in rest if t.kind == 'word']
                    nullable = not ('primary' in low or ('not' in low and 'null' in low and
                                                          low.index('null') == low.index('not') + 1))
                    cols.append((head.value, ctype, nullable))
                tm.add_table(name, cols)
                i = k
            i += 1
        return tm


# ---------------------------------------------------------------- translation

HINTS = {'updlock', 'holdlock', 'rowlock', 'nolock', 'readpast', 'tablock', 'tablockx', 'xlock', 'paglock',
         'readcommitted', 'readuncommitted', 'serializable', 'repeatableread', 'nowait', 'index', 'forceseek',
         'noexpand', 'readcommittedlock', 'snapshot'}

CATALOGUE = {('information_schema', 'columns'): 'tds_info_columns',
             ('information_schema', 'tables'): 'tds_info_tables',
             ('sys', 'server_principals'): 'tds_server_principals',
             ('sys', 'syslanguages'): 'tds_syslanguages'}
CATALOGUE.update(catalogue_keys())


def sqlite_collation(name):
    """The SQLite collation that stands in for a T-SQL one: binary and
    case-sensitive collations compare exactly (trailing blanks aside), the
    rest as the database's _CI_AS does."""
    low = name.lower()
    if '_bin' in low or '_cs_' in low or low.endswith('_cs'):
        return 'tds_bin'
    return 'tds_ci'


TABLE_LEADS = {'from', 'join', 'update', 'into', 'delete', 'merge', 'using', 'apply'}


def lock_hints(toks):
    """Table hints of one statement: {table: [HINT, ...]} in the order written."""
    s = [t for t in toks if t.kind != 'ws']
    found = {}
    for k, t in enumerate(s):
        if not (t.is_word('with') and k + 1 < len(s) and s[k + 1].kind == 'lp' and k > 0):
            continue
        close = match_paren(s, k + 1)
        inner = [x.value.upper() for x in s[k + 2:close] if x.kind == 'word']
        if not inner or not all(x.lower() in HINTS or x.lower().startswith('ix') for x in inner):
            continue
        # WITH (...) follows the table or its alias: "t WITH", "t x WITH", "t AS x WITH"
        j = k - 1
        before = s[j - 1] if j >= 1 else None
        if before is not None and before.is_word('as') and j >= 2:
            j -= 2
        elif before is not None and before.kind == 'word' and before.value.lower() not in TABLE_LEADS:
            j -= 1
        table = s[j].value if s[j].kind == 'word' else s[j].text
        found.setdefault(table, [])
        found[table] += [x for x in inner if x not in found[table]]
    return found


class Translation:
    def __init__(self, sql, names):
        self.sql = sql          # SQLite text
        self.names = names      # T-SQL variable names used (lower case, without @)


def translate(toks, unicode_names=()):
    """Translates one T-SQL statement (tokens) to SQLite text.
    unicode_names: lower-case variable names of n-typed parameters."""
    names = []
    out = _tr(list(toks), names, set(unicode_names))
    return Translation(text_of(out), names)


def _is_unicode_expr(toks, unicode_names):
    s = [t for t in toks if t.kind != 'ws']
    if not s:
        return False
    t0 = s[0]
    if t0.kind == 'str' and t0.text[:1] in 'Nn':
        return True
    if t0.kind == 'var' and t0.value.lower() in unicode_names:
        return True
    if t0.kind == 'word' and t0.value.lower() in ('convert', 'cast') and len(s) > 2:
        inner = text_of(toks).lower()
        return bool(re.search(r'\b(nvarchar|nchar|ntext|sysname)\b', inner))
    # functions whose result has the type of their first argument
    if t0.kind == 'word' and t0.value.lower() in TEXT_KEEPING and len(s) > 2 and s[1].kind == 'lp':
        close = match_paren(s, 1)
        return _is_unicode_expr(split_top(s[2:close])[0], unicode_names)
    return False


TEXT_KEEPING = {'rtrim', 'ltrim', 'upper', 'lower', 'isnull', 'coalesce', 'left', 'right', 'substring', 'replace',
                'stuff', 'reverse'}


def _tr(toks, names, unicode_names):
    out = []
    i = 0
    n = len(toks)
    while i < n:
        t = toks[i]
        nxt = _next_sig(toks, i)
        if t.kind == 'word':
            w = t.value.lower()
            # table hints: WITH ( UPDLOCK, HOLDLOCK ) after a table name
            if w == 'with' and nxt is not None and toks[nxt].kind == 'lp':
                close = match_paren(toks, nxt)
                inner = [x.value.lower() for x in toks[nxt + 1:close] if x.kind == 'word']
                if inner and all(x in HINTS or x.startswith('ix') for x in inner):
                    out.append(Tok('ws', ' '))
                    i = close + 1
                    continue
            # schema prefixes: dbo.x -> x; catalogue views
            if nxt is not None and toks[nxt].kind == 'op' and toks[nxt].text == '.':
                nn = _next_sig(toks, nxt)
                if nn is not None and toks[nn].kind == 'word':
                    key = (w, toks[nn].value.lower())
                    if key in CATALOGUE:
                        out.append(Tok('word', CATALOGUE[key], CATALOGUE[key]))
                        i = nn + 1
                        continue
                    if w == 'dbo':
                        i = nn
                        continue
            if w in ('convert', 'try_convert') and nxt is not None and toks[nxt].kind == 'lp':
                close = match_paren(toks, nxt)
                args = split_top(toks[nxt + 1:close])
                ctype = text_of(strip_ws(args[0]))
                expr = args[1] if len(args) > 1 else []
                flag = 'u' if _is_unicode_expr(expr, unicode_names) else ''
                out += tokenize("tds_convert('%s', " % ctype.replace("'", "''")) + _tr(expr, names, unicode_names) + \
                    tokenize(", '%s')" % flag)
                i = close + 1
                continue
            if w in ('cast', 'try_cast') and nxt is not None and toks[nxt].kind == 'lp':
                close = match_paren(toks, nxt)
                inner = toks[nxt + 1:close]
                depth = 0
                as_at = None
                for k, x in enumerate(inner):
                    if x.kind == 'lp':
                        depth += 1
                    elif x.kind == 'rp':
                        depth -= 1
                    elif depth == 0 and x.is_word('as'):
                        as_at = k
                if as_at is not None:
                    expr = inner[:as_at]
                    ctype = text_of(strip_ws(inner[as_at + 1:]))
                    flag = 'u' if _is_unicode_expr(expr, unicode_names) else ''
                    out += tokenize("tds_convert('%s', " % ctype.replace("'", "''")) + \
                        _tr(expr, names, unicode_names) + tokenize(", '%s')" % flag)
                    i = close + 1
                    continue
            if w == 'select':
                # TOP n / TOP (n) -> LIMIT n at the end of this SELECT's scope
                j = nxt
                prefix = []
                if j is not None and toks[j].is_word('distinct', 'all'):
                    prefix = [toks[j]]
                    j = _next_sig(toks, j)
                if j is not None and toks[j].is_word('top'):
                    k = _next_sig(toks, j)
                    if toks[k].kind == 'lp':
                        close = match_paren(toks, k)
                        limit = toks[k + 1:close]
                        after = close + 1
                    else:
                        limit = [toks[k]]
                        after = k + 1
                    end = _scope_end(toks, i)
                    body = prefix + [Tok('ws', ' ')] + toks[after:end]
                    out.append(t)
                    out.append(Tok('ws', ' '))
                    out += _tr(body, names, unicode_names)
                    out += tokenize(' LIMIT ') + _tr(limit, names, unicode_names) + [Tok('ws', ' ')]
                    i = end
                    continue
                # FOR XML PATH('') -> group_concat
                end = _scope_end(toks, i)
                fx = _find_for_xml(toks, i, end)
                if fx is not None:
                    out += _for_xml(toks, i, fx, names, unicode_names)
                    i = end
                    continue
        if t.is_word('offset') and t.text[:1] not in '["':
            # 2012's OFFSET n ROWS [FETCH NEXT m ROWS ONLY] -> LIMIT m OFFSET n
            skip, count, limit = _offset_fetch(toks, i)
            if skip is not None:
                out += tokenize(' LIMIT ') + (_tr(limit, names, unicode_names) if limit else tokenize('-1')) + \
                    tokenize(' OFFSET ') + _tr(skip, names, unicode_names) + [Tok('ws', ' ')]
                i += count
                continue
        if t.kind == 'word' and t.text[:1] == '"':
            # QUOTED_IDENTIFIER is on (FreeTDS sets it): "x" names a column,
            # never a string, where SQLite would fall back to a string.
            out.append(Tok('word', '`' + t.value.replace('`', '``') + '`', t.value))
            i += 1
            continue
        if t.kind == 'word' and t.value.lower() == 'collate' and nxt is not None and toks[nxt].kind == 'word':
            out += tokenize(' COLLATE ' + sqlite_collation(toks[nxt].value) + ' ')
            i = nxt + 1
            continue
        if t.kind == 'str':
            out.append(Tok('str', "'" + t.value.replace("'", "''") + "'", t.value))
            i += 1
            continue
        if t.kind == 'sysvar':
            out.append(Tok('word', "tds_sysvar('%s')" % t.value.upper(), None))
            i += 1
            continue
        if t.kind == 'var':
            nm = t.value.lower()
            names.append(nm)
            out.append(Tok('word', ':v_' + nm, None))
            i += 1
            continue
        if t.kind == 'op' and t.text == '+' and _text_plus(toks, i):
            out.append(Tok('op', '||'))
            i += 1
            continue
        out.append(t)
        i += 1
    return out


def _offset_fetch(toks, i):
    """At OFFSET: (offset tokens, tokens used, fetch tokens or None); (None, 0, None) when not that form."""
    def until_rows(j):
        taken = []
        depth = 0
        while j < len(toks) and not (depth == 0 and toks[j].is_word('row', 'rows')):
            depth += {'lp': 1, 'rp': -1}.get(toks[j].kind, 0)
            if toks[j].kind == 'semi' or depth < 0:
                return None, j
            taken.append(toks[j])
            j += 1
        return (taken, j + 1) if j < len(toks) else (None, j)

    skip, j = until_rows(i + 1)
    if skip is None:
        return None, 0, None
    k = _next_sig(toks, j - 1)
    if k is None or not toks[k].is_word('fetch'):
        return skip, j - i, None
    k = _next_sig(toks, k)
    if k is None or not toks[k].is_word('first', 'next'):
        return None, 0, None
    limit, j = until_rows(k + 1)
    k = _next_sig(toks, j - 1)
    if limit is None or k is None or not toks[k].is_word('only'):
        return None, 0, None
    return skip, k + 1 - i, limit


def _next_sig(toks, i):
    for j in range(i + 1, len(toks)):
        if toks[j].kind != 'ws':
            return j
    return None


def _prev_sig(toks, i):
    for j in range(i - 1, -1, -1):
        if toks[j].kind != 'ws':
            return j
    return None


def _text_plus(toks, i):
    a = _prev_sig(toks, i)
    b = _next_sig(toks, i)
    return (a is not None and toks[a].kind == 'str') or (b is not None and toks[b].kind == 'str')


def _scope_end(toks, i):
    """End (exclusive) of the SELECT starting at i: the ')' closing its
    enclosing parenthesis, or the end of the statement."""
    depth = 0
    for j in range(i, len(toks)):
        if toks[j].kind == 'lp':
            depth += 1
        elif toks[j].kind == 'rp':
            if depth == 0:
                return j
            depth -= 1
    return len(toks)


def _find_for_xml(toks, start, end):
    depth = 0
    for j in range(start, end):
        t = toks[j]
        if t.kind == 'lp':
            depth += 1
        elif t.kind == 'rp':
            depth -= 1
        elif depth == 0 and t.is_word('for'):
            k = _next_sig(toks, j)
            if k is not None and toks[k].is_word('xml'):
                return j
    return None


def _for_xml(toks, i, fx, names, unicode_names):
    """SELECT <item> FROM ... [ORDER BY ...] FOR XML PATH('') ->
    SELECT group_concat(v, '') FROM (SELECT tds_xmlesc(<item>) AS v FROM ... )"""
    body = toks[i + 1:fx]
    depth = 0
    from_at = len(body)
    for k, t in enumerate(body):
        if t.kind == 'lp':
            depth += 1
        elif t.kind == 'rp':
            depth -= 1
        elif depth == 0 and t.is_word('from'):
            from_at = k
            break
    item = body[:from_at]
    rest = body[from_at:]
    item_t = [Tok('op', '||') if (x.kind == 'op' and x.text == '+') else x for x in item]
    return tokenize('SELECT group_concat(v, \'\') FROM (SELECT tds_xmlesc(') + \
        _tr(item_t, names, unicode_names) + tokenize(') AS v ') + _tr(rest, names, unicode_names) + tokenize(')')


# ---------------------------------------------------------------- result types

def select_list(st_toks):
    """For a SELECT statement: (items, from_tables) where items are token lists
    of the top-level select list and from_tables [(table, alias)]."""
    toks = strip_ws(st_toks)
    s = sig(toks)
    if not s or not toks[s[0]].is_word('select'):
        return None, []
    i = s[0] + 1
    j = _next_sig(toks, s[0])
    if j is not None and toks[j].is_word('distinct', 'all'):
        i = j + 1
        j = _next_sig(toks, j)
    if j is not None and toks[j].is_word('top'):
        k = _next_sig(toks, j)
        i = (match_paren(toks, k) + 1) if toks[k].kind == 'lp' else k + 1
    depth = 0
    end = len(toks)
    for k in range(i, len(toks)):
        t = toks[k]
        if t.kind == 'lp':
            depth += 1
        elif t.kind == 'rp':
            depth -= 1
        elif depth == 0 and t.is_word('from', 'where', 'order', 'group', 'union', 'having', 'for', 'into'):
            end = k
            break
    items = [strip_ws(p) for p in split_top(toks[i:end])]
    tables = []
    if end < len(toks) and toks[end].is_word('from'):
        depth = 0
        k = end
        expect = True
        while k < len(toks):
            t = toks[k]
            if t.kind == 'lp':
                depth += 1
            elif t.kind == 'rp':
                depth -= 1
            elif depth == 0:
                if t.is_word('where', 'order', 'group', 'union', 'having', 'for', 'option'):
                    break
                if t.is_word('from', 'join') or t.kind == 'comma':
                    expect = True
                elif expect and t.kind == 'word':
                    name = t.value
                    nk = _next_sig(toks, k)
                    while nk is not None and toks[nk].kind == 'op' and toks[nk].text == '.':
                        nn = _next_sig(toks, nk)
                        name = CATALOGUE.get((name.lower(), toks[nn].value.lower()), toks[nn].value)
                        k = nn
                        nk = _next_sig(toks, k)
                    alias = None
                    if nk is not None and toks[nk].is_word('as'):
                        nk = _next_sig(toks, nk)
                    if nk is not None and toks[nk].kind == 'word' and toks[nk].value.lower() not in (
                            'where', 'inner', 'left', 'right', 'full', 'cross', 'join', 'on', 'order', 'group',
                            'with', 'outer', 'union', 'having', 'for', 'option'):
                        alias = toks[nk].value
                        k = nk
                    tables.append((name, alias))
                    expect = False
            k += 1
    return items, tables


def infer_columns(st_toks, typemap):
    """Declared types of the result columns of a SELECT, one entry per column:
    (name, ColType or None when it depends on the data, nullable).
    Returns None when the list cannot be worked out."""
    items, tables = select_list(st_toks)
    if items is None:
        return None
    tables = [(typemap.table(CATALOGUE_TABLE.get(t.lower(), t)), a or t) for t, a in tables]
    result = []
    for item in items:
        s = [t for t in item if t.kind != 'ws']
        if not s:
            return None
        # star
        if s[-1].kind == 'op' and s[-1].text == '*' and (len(s) == 1 or (len(s) == 3 and s[1].text == '.')):
            for tinfo, alias in tables:
                if tinfo is None:
                    return None
                if len(s) == 3 and s[0].value.lower() not in (alias.lower(), tinfo[0].lower()):
                    continue
                for c in tinfo[1]:
                    result.append(c)
            continue
        # alias: expr AS name | expr name | name = expr
        alias = None
        expr = s
        if len(s) >= 3 and s[-2].is_word('as'):
            alias, expr = s[-1].value, s[:-2]
        elif len(s) >= 2 and s[-1].kind in ('word', 'str') and s[-2].kind in ('word', 'rp', 'num', 'str', 'sysvar') \
                and not (s[-2].kind == 'op'):
            if not (len(s) == 3 and s[1].text == '.'):
                alias, expr = s[-1].value, s[:-1]
        elif len(s) >= 3 and s[1].kind == 'op' and s[1].text == '=' and s[0].kind in ('word', 'str'):
            alias, expr = s[0].value, s[2:]
        ctype, name = _expr_type(expr, tables)
        result.append((alias if alias is not None else name, ctype, True))
    return result


CATALOGUE_TABLE = {'tds_info_columns': 'tds_info_columns'}


def _expr_type(expr, tables):
    # plain column: col | t.col
    if len(expr) == 1 and expr[0].kind == 'word':
        col = expr[0].value
        for tinfo, alias in tables:
            if tinfo:
                for c in tinfo[1]:
                    if c[0].lower() == col.lower():
                        return c[1], c[0]
        return None, col
    if len(expr) == 3 and expr[0].kind == 'word' and expr[1].text == '.' and expr[2].kind == 'word':
        q, col = expr[0].value.lower(), expr[2].value
        for tinfo, alias in tables:
            if tinfo and q in (alias.lower(), tinfo[0].lower()):
                for c in tinfo[1]:
                    if c[0].lower() == col.lower():
                        return c[1], c[0]
        return None, col
    first = expr[0]
    if first.kind == 'word' and len(expr) > 1 and expr[1].kind == 'lp':
        fn = first.value.lower()
        close = match_paren(expr, 1)
        if close == len(expr) - 1:
            inner = expr[2:close]
            if fn in ('convert', 'try_convert'):
                args = split_top(inner)
                return ColType.parse(text_of([t for t in args[0] if t.kind != 'ws'])), ''
            if fn in ('cast', 'try_cast'):
                for k in range(len(inner) - 1, -1, -1):
                    if inner[k].is_word('as'):
                        return ColType.parse(text_of(inner[k + 1:])), ''
            if fn in ('count', 'len', 'datalength', 'charindex', 'has_perms_by_name', 'object_id', 'db_id',
                      'collationproperty'):
                return ColType('int'), ''
            if fn == 'count_big':
                return ColType('bigint'), ''
    if first.kind == 'lp':
        close = match_paren(expr, 0)
        if close == len(expr) - 1:
            inner = strip_ws(expr[1:close])
            if _find_for_xml(inner, 0, len(inner)) is not None:
                return ColType('nvarchar', -1), ''
            # a scalar subquery: the type of its single column
            if inner and inner[0].is_word('select'):
                items, tbls = select_list(inner)
                if items and len(items) == 1:
                    return None, ''
            return _expr_type([t for t in inner if t.kind != 'ws'], tables)
    return None, ''


def value_type(values):
    """The type of a result column that depends on its data (literals and
    expressions): nvarchar(4000) for text, int/bigint for integers."""
    kind = None
    longest = 0
    for v in values:
        if v is None:
            continue
        if isinstance(v, bool) or isinstance(v, int):
            if kind in (None, 'int', 'bigint'):
                kind = 'bigint' if (kind == 'bigint' or not -2 ** 31 <= v < 2 ** 31) else 'int'
        elif isinstance(v, float):
            if kind in (None, 'int', 'bigint', 'float'):
                kind = 'float'
        elif isinstance(v, (bytes, bytearray, memoryview)):
            kind = 'varbinary'
        else:
            kind = 'nvarchar'
            longest = max(longest, len(str(v).encode('utf-16le')) // 2)
    if kind in ('int', 'bigint', 'float'):
        return ColType(kind)
    if kind == 'varbinary':
        return ColType('varbinary', -1)
    return ColType('nvarchar', 4000 if longest <= 4000 else -1)


def parse_declarations(text):
    """'@P1 nvarchar(4000),@P2 int OUTPUT' -> [('p1', ColType, output)]"""
    out = []
    if not text:
        return out
    for part in split_top(tokenize(text)):
        s = [t for t in part if t.kind != 'ws']
        if not s or s[0].kind != 'var':
            continue
        name = s[0].value.lower()
        rest = s[1:]
        if rest and rest[0].is_word('as'):
            rest = rest[1:]
        output = any(t.is_word('output', 'out') for t in rest)
        rest = [t for t in rest if not t.is_word('output', 'out', 'readonly')]
        try:
            ctype = ColType.parse(text_of(rest)) if rest else None
        except ValueError:
            ctype = None
        out.append((name, ctype, output))
    return out
