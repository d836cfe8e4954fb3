"""The sys catalogue views of the TDS wire model, as temporary SQLite tables.

Enough of sys.objects, sys.tables, sys.views, sys.columns, sys.indexes,
sys.index_columns, sys.triggers, sys.databases and sys.schemas for a client's
database check: the tables of the declared schema, their columns with
collations, the indexes the SQLite file really has (plus the clustered
primary key), and options that make the answers hostile (an account column
without an index, read committed snapshot on, a trigger, the roster as a view).
"""

ROSTER = '临停收费员'
ACCOUNT = '登录账号'

SYSTEM_TYPE_IDS = {'varchar': 167, 'nvarchar': 231, 'char': 175, 'nchar': 239, 'text': 35, 'ntext': 99,
                   'int': 56, 'bigint': 127, 'smallint': 52, 'tinyint': 48, 'bit': 104, 'datetime': 61,
                   'smalldatetime': 58, 'date': 40, 'datetime2': 42, 'time': 41, 'datetimeoffset': 43,
                   'decimal': 106, 'numeric': 108, 'float': 62, 'real': 59, 'money': 60, 'varbinary': 165,
                   'binary': 173, 'uniqueidentifier': 36, 'xml': 241}

VIEWS = {
    'objects': ('name', 'object_id', 'principal_id', 'schema_id', 'parent_object_id', 'type', 'type_desc',
                'is_ms_shipped'),
    'tables': ('name', 'object_id', 'schema_id', 'type', 'type_desc', 'is_ms_shipped'),
    'views': ('name', 'object_id', 'schema_id', 'type', 'type_desc', 'is_ms_shipped'),
    'columns': ('object_id', 'name', 'column_id', 'system_type_id', 'user_type_id', 'max_length', 'precision',
                'scale', 'collation_name', 'is_nullable', 'is_identity', 'is_computed'),
    'indexes': ('object_id', 'name', 'index_id', 'type', 'type_desc', 'is_unique', 'is_primary_key',
                'is_unique_constraint', 'is_disabled', 'is_hypothetical', 'has_filter'),
    'index_columns': ('object_id', 'index_id', 'index_column_id', 'column_id', 'key_ordinal',
                      'is_descending_key', 'is_included_column'),
    'triggers': ('name', 'object_id', 'parent_class', 'parent_class_desc', 'parent_id', 'type', 'type_desc',
                 'is_ms_shipped', 'is_disabled', 'is_instead_of_trigger'),
    'databases': ('name', 'database_id', 'collation_name', 'compatibility_level', 'is_read_only',
                  'is_read_committed_snapshot_on', 'snapshot_isolation_state', 'snapshot_isolation_state_desc',
                  'state_desc', 'user_access_desc', 'recovery_model_desc'),
    'schemas': ('name', 'schema_id', 'principal_id'),
}


CODE_PAGES = [('chinese_prc', 936), ('chinese_simplified', 936), ('chinese_taiwan', 950),
              ('chinese_traditional', 950), ('chinese_hong_kong', 950), ('japanese', 932), ('korean', 949),
              ('cyrillic', 1251), ('sql_latin1', 1252), ('latin1', 1252), ('modern_spanish', 1252),
              ('french', 1252), ('german', 1252)]


def code_page(collation):
    """COLLATIONPROPERTY(name, 'CodePage') of the collations the model knows; None for others."""
    low = str(collation or '').lower()
    return next((cp for prefix, cp in CODE_PAGES if low.startswith(prefix)), None)


def codec(cp):
    """Python's codec for a code page (936 as GBK, as the server's code page 936 is)."""
    return 'gbk' if cp == 936 else 'cp%d' % cp


def temp_name(view):
    return 'tds_sys_' + view


def catalogue_keys():
    """('sys', view) -> temporary table name, for the translation."""
    return {('sys', v): temp_name(v) for v in VIEWS}


class Catalogue:
    """Object ids and the hostile options, shared by all connections."""

    def __init__(self, typemap, args):
        self.typemap = typemap
        self.args = args
        self.collations = {}
        for option in args.collation:
            target, _, name = option.partition('=')
            table, _, col = target.rpartition('.')
            self.collations[(table.lower(), col.lower())] = name
        names = sorted(t for key, (t, _) in typemap.tables.items() if not t.startswith('tds_')
                       and t not in ('COLUMNS', 'TABLES', 'server_principals', 'syslanguages'))
        self.tables = names
        self.ids = {t.lower(): 245575913 + 16 * k for k, t in enumerate(names)}
        self.trigger_id = 1977058079

    def collation(self, table, column, ctype):
        if not ctype.is_text:
            return None
        return self.collations.get((table.lower(), column.lower()), 'Chinese_PRC_CI_AS')

    def object_type(self, table):
        return 'V' if self.args.as_view and table.lower() == ROSTER else 'U'

    def object_id(self, name, kind=None):
        """OBJECT_ID(name [, type])."""
        parts = [p.strip().strip('[]"') for p in str(name or '').split('.')]
        table = parts[-1].lower()
        if table in self.ids:
            if kind and str(kind).strip().upper() != self.object_type(table):
                return None
            return self.ids[table]
        if self.args.trigger and table == self.trigger_name().lower():
            return None if kind and str(kind).strip().upper() != 'TR' else self.trigger_id
        return None

    def trigger_name(self):
        return 'tr_%s_audit' % ROSTER

    def objectproperty(self, object_id, prop):
        p = str(prop or '').lower()
        table = next((t for t in self.tables if self.ids[t.lower()] == object_id), None)
        if table is None:
            return 1 if object_id == self.trigger_id and self.args.trigger and p == 'istrigger' else None
        kind = self.object_type(table)
        triggered = self.args.trigger and table.lower() == ROSTER
        return {'isview': int(kind == 'V'), 'isusertable': int(kind == 'U'), 'istable': int(kind == 'U'),
                'istrigger': 0, 'hasinserttrigger': int(triggered), 'hasupdatetrigger': int(triggered),
                'hasdeletetrigger': 0, 'hasaftertrigger': int(triggered), 'hasinsteadoftrigger': 0}.get(p)

    def columnproperty(self, object_id, column, prop):
        table = next((t for t in self.tables if self.ids[t.lower()] == object_id), None)
        info = self.typemap.column(table, str(column or '')) if table else None
        if info is None:
            return None
        name, ctype, nullable = info
        p = str(prop or '').lower()
        return {'allowsnull': int(nullable), 'isidentity': int(name.upper() == 'ID'), 'iscomputed': 0,
                'precision': ctype.length if ctype.length is not None else None,
                'charmaxlen': ctype.length if ctype.is_text else None}.get(p)

    def build(self, db, database):
        """Creates and fills the temporary tables on one connection."""
        for view, cols in VIEWS.items():
            db.execute('CREATE TEMP TABLE %s (%s)' % (temp_name(view), ', '.join(cols)))

        def put(view, *values):
            db.execute('INSERT INTO %s VALUES (%s)' % (temp_name(view), ','.join('?' * len(values))), values)

        put('schemas', 'dbo', 1, 1)
        put('schemas', 'sys', 4, 4)
        put('databases', database, 5, 'Chinese_PRC_CI_AS', 100, 0, int(self.args.rcsi), 0, 'OFF', 'ONLINE',
            'MULTI_USER', 'FULL')
        if database.lower() != 'master':
            put('databases', 'master', 1, 'Chinese_PRC_CI_AS', 100, 0, 0, 0, 'OFF', 'ONLINE', 'MULTI_USER', 'SIMPLE')
        existing = {r[0].lower(): r[0] for r in db.execute("SELECT name FROM main.sqlite_master WHERE type='table'")}
        for table in self.tables:
            oid = self.ids[table.lower()]
            kind = self.object_type(table)
            desc = 'VIEW' if kind == 'V' else 'USER_TABLE'
            put('objects', table, oid, None, 1, 0, kind, desc, 0)
            put('views' if kind == 'V' else 'tables', table, oid, 1, kind, desc, 0)
            cols = self.typemap.table(table)[1]
            for k, (cname, ctype, nullable) in enumerate(cols, 1):
                width = ctype.length
                if width is not None and width != -1 and ctype.is_unicode:
                    width *= 2
                put('columns', oid, cname, k, SYSTEM_TYPE_IDS.get(ctype.name, 0), SYSTEM_TYPE_IDS.get(ctype.name, 0),
                    width, 0, ctype.scale or 0, self.collation(table, cname, ctype), int(nullable),
                    int(cname.upper() == 'ID' and not nullable), 0)
            if kind == 'V':
                continue
            self._indexes(db, put, table, oid, cols, existing.get(table.lower()))
        if self.args.trigger:
            roster = self.ids.get(ROSTER)
            put('objects', self.trigger_name(), self.trigger_id, None, 1, roster, 'TR', 'SQL_TRIGGER', 0)
            put('triggers', self.trigger_name(), self.trigger_id, 1, 'OBJECT_OR_COLUMN', roster, 'TR', 'SQL_TRIGGER',
                0, 0, 0)

    def _indexes(self, db, put, table, oid, cols, real):
        """The clustered primary key, then the SQLite file's own indexes."""
        position = {c[0].lower(): k for k, c in enumerate(cols, 1)}
        index_id = 1
        keys = [c for c in cols if not c[2] and c[0].upper() == 'ID']
        if keys:
            put('indexes', oid, 'PK_' + table, 1, 1, 'CLUSTERED', 1, 1, 0, 0, 0, 0)
            put('index_columns', oid, 1, 1, position[keys[0][0].lower()], 1, 0, 0)
        else:
            put('indexes', oid, None, 0, 0, 'HEAP', 0, 0, 0, 0, 0, 0)
        if real is None:
            return
        for _, name, unique, origin, _partial in db.execute('PRAGMA main.index_list("%s")' % real).fetchall():
            if origin == 'pk':
                continue
            columns = [r[2] for r in db.execute('PRAGMA main.index_info("%s")' % name).fetchall()]
            if not columns or any(c is None or c.lower() not in position for c in columns):
                continue
            if self.args.no_account_index and table.lower() == ROSTER and columns[0] == ACCOUNT:
                continue
            index_id += 1
            put('indexes', oid, name, index_id, 2, 'NONCLUSTERED', int(unique), 0, 0, 0, 0, 0)
            for k, c in enumerate(columns, 1):
                put('index_columns', oid, index_id, k, position[c.lower()], k, 0, 0)


def add_options(ap):
    ap.add_argument('--collation', action='append', default=[],
                    help='TABLE.COLUMN=COLLATION: the collation sys.columns reports for a column')
    ap.add_argument('--no-account-index', action='store_true',
                    help='sys.indexes shows no index on %s.%s' % (ROSTER, ACCOUNT))
    ap.add_argument('--rcsi', action='store_true', help='sys.databases.is_read_committed_snapshot_on = 1')
    ap.add_argument('--trigger', action='store_true', help='sys.triggers lists a trigger on %s' % ROSTER)
    ap.add_argument('--as-view', action='store_true', help='%s is a view in the catalogue' % ROSTER)
