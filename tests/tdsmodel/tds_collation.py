"""Text comparison as the model's database collation, Chinese_PRC_CI_AS, has it.

`=` and ordering ignore case, width (full-width Latin letters and digits) and
trailing blanks (LIKE ignores case, not width); a binary collation (…_BIN, …_BIN2) or a case-sensitive one
keeps case but still ignores trailing blanks. LIKE knows `%`, `_`, the
character classes `[abc]`, `[a-z]`, `[^a]` and ESCAPE, ignores case and the
trailing blanks of the value, as the server does.
"""

import functools
import re

_WIDTH = {c: c - 0xFEE0 for c in range(0xFF01, 0xFF5F)}


def _fold(text):
    return text.rstrip(' ').translate(_WIDTH).lower()


def _order(a, b):
    return (a > b) - (a < b)


def ci(a, b):
    return _order(_fold(a), _fold(b))


def binary(a, b):
    return _order(a.rstrip(' '), b.rstrip(' '))


@functools.lru_cache(maxsize=256)
def like_regex(pattern, escape):
    """The compiled regular expression of a LIKE pattern; None when it can match nothing."""
    out = []
    i, n = 0, len(pattern)
    while i < n:
        c = pattern[i]
        if escape and c == escape:
            if i + 1 >= n:
                return None
            out.append(re.escape(pattern[i + 1]))
            i += 2
            continue
        if c == '%':
            out.append('.*')
        elif c == '_':
            out.append('.')
        elif c == '[':
            close = pattern.find(']', i + 1)
            if close < 0:
                return None           # an open set matches nothing
            body = pattern[i + 1:close]
            negate = body.startswith('^')
            if negate:
                body = body[1:]
            if not body:
                return None
            parts = []
            k = 0
            while k < len(body):
                if k + 2 < len(body) and body[k + 1] == '-':
                    parts.append(re.escape(body[k]) + '-' + re.escape(body[k + 2]))
                    k += 3
                else:
                    parts.append(re.escape(body[k]))
                    k += 1
            out.append('[' + ('^' if negate else '') + ''.join(parts) + ']')
            i = close + 1
            continue
        else:
            out.append(re.escape(c))
        i += 1
    return re.compile(''.join(out), re.S | re.I)


def like(pattern, value, escape=None):
    """SQLite calls like(pattern, value[, escape]) for `value LIKE pattern`."""
    if pattern is None or value is None:
        return None
    if escape is not None and len(str(escape)) != 1:
        raise ValueError('the ESCAPE of LIKE is one character')
    regex = like_regex(str(pattern), escape)
    if regex is None:
        return 0
    return int(regex.fullmatch(str(value).rstrip(' ')) is not None)
