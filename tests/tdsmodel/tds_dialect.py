"""What a real server refuses to compile, for the TDS wire model.

The model runs statements on SQLite, which takes much that T-SQL does not:
LIMIT, ||, IFNULL, group_concat, GLOB, INSERT OR IGNORE, "abc" as a string,
and functions a 2008 R2 server does not have yet (IIF, FORMAT, CONCAT, ...).
Each is refused here before anything runs, with the number and the message
text the server gives: 102 "Incorrect syntax near 'x'.", 156 "Incorrect
syntax near the keyword 'x'." and 195 "'x' is not a recognized built-in
function name.".
"""

# Built-in functions of SQL Server 2008 R2 (lower case).
FUNCTIONS_2008 = set('''
avg checksum_agg count count_big grouping grouping_id max min stdev stdevp sum var varp
ascii char charindex difference left len lower ltrim nchar patindex quotename replace replicate reverse right
rtrim soundex space str stuff substring unicode upper
abs acos asin atan atn2 ceiling cos cot degrees exp floor log log10 pi power radians rand round sign sin sqrt
square tan
dateadd datediff datename datepart day getdate getutcdate isdate month year sysdatetime sysutcdatetime
sysdatetimeoffset switchoffset todatetimeoffset
cast convert coalesce nullif isnull isnumeric newid newsequentialid scope_identity ident_current ident_seed
ident_incr error_message error_number error_severity error_state error_line error_procedure host_name host_id
app_name db_name db_id object_id object_name object_schema_name schema_name schema_id col_name col_length
columnproperty objectproperty objectpropertyex indexproperty index_col type_name type_id typeproperty
user_name user_id suser_name suser_sname suser_id suser_sid is_member is_srvrolemember has_perms_by_name
has_dbaccess permissions serverproperty databaseproperty databasepropertyex collationproperty datalength
binary_checksum checksum rowcount_big xact_state context_info row_number rank dense_rank ntile
sessionproperty formatmessage cursor_status parsename pwdencrypt pwdcompare hashbytes update
trigger_nestlevel object_definition filegroup_name file_name file_id stats_date original_login
current_request_id connectionproperty fulltextserviceproperty fulltextcatalogproperty loginproperty
database_principal_id getansinull applock_mode applock_test sql_variant_property indexkey_property
encryptbykey decryptbykey encryptbypassphrase decryptbypassphrase key_id cert_id
'''.split())

# Functions added later, with the first major version that has them.
FUNCTIONS_LATER = {
    11: set('iif choose concat format try_convert try_cast try_parse parse eomonth datefromparts '
            'datetimefromparts datetime2fromparts smalldatetimefromparts timefromparts datetimeoffsetfromparts '
            'lag lead first_value last_value cume_dist percent_rank percentile_cont percentile_disc'.split()),
    13: set('string_split string_escape compress decompress json_value json_query isjson json_modify '
            'session_context datediff_big'.split()),
    14: set('string_agg concat_ws trim translate'.split()),
    16: set('greatest least datetrunc generate_series date_bucket left_shift right_shift bit_count '
            'get_bit set_bit'.split()),
}

# Words before '(' that are not function calls.
NOT_CALLS = set('''
select from where and or not in exists values into on when then else case as is by top with over partition
set if while return print begin end union all any some like between join apply having group order xml path
raw auto explicit root elements identity key primary unique check default references foreign table index
option output declare exec execute contains freetext openquery openrowset opendatasource openxml
containstable freetexttable tablesample pivot unpivot distinct precision cross outer inner left right full
nvarchar varchar char nchar varbinary binary decimal numeric float datetime2 time datetimeoffset
procedure proc function view trigger insert update delete merge using matched raiserror throw readtext
writetext updatetext waitfor go
'''.split()) - {'left', 'right', 'char', 'nchar', 'update'} | {'into', 'table'}

# Reserved keywords that get 156 rather than 102 when out of place.
KEYWORDS = set('''
add all alter and any as asc authorization backup begin between break browse bulk by cascade case check
checkpoint close clustered coalesce collate column commit compute constraint contains containstable continue
convert create cross current current_date current_time current_timestamp current_user cursor database dbcc
deallocate declare default delete deny desc disk distinct distributed double drop dump else end errlvl escape
except exec execute exists exit external fetch file fillfactor for foreign freetext freetexttable from full
function goto grant group having holdlock identity identity_insert identitycol if in index inner insert
intersect into is join key kill left like lineno load merge national nocheck nonclustered not null nullif of
off offsets on open opendatasource openquery openrowset openxml option or order outer over percent pivot plan
precision primary print proc procedure public raiserror read readtext reconfigure references replication
restore restrict return revert revoke right rollback rowcount rowguidcol rule save schema securityaudit select
session_user set setuser shutdown some statistics system_user table tablesample textsize then to top tran
transaction trigger truncate tsequal union unique unpivot update updatetext use user values varying view
waitfor when where while with writetext
'''.split())


class Refusal(Exception):
    def __init__(self, number, message):
        super().__init__(message)
        self.number = number
        self.message = message


def near(text):
    word = text.lower()
    if word in KEYWORDS:
        return Refusal(156, "Incorrect syntax near the keyword '%s'." % text)
    return Refusal(102, "Incorrect syntax near '%s'." % text)


def known_function(name, major):
    if name in FUNCTIONS_2008:
        return True
    return any(name in names for since, names in FUNCTIONS_LATER.items() if major >= since)


def _bare(tok):
    """A word written without [] or "" around it."""
    return tok.kind == 'word' and tok.text[:1] not in '["'


def check(toks, major):
    """Raises Refusal for the first thing in this statement's tokens that the
    server would not compile. major: the server's major version (10 = 2008 R2)."""
    s = [t for t in toks if t.kind != 'ws']
    clause = ''
    for k, t in enumerate(s):
        prev = s[k - 1] if k else None
        nxt = s[k + 1] if k + 1 < len(s) else None
        low = t.value.lower() if t.kind == 'word' else ''
        if t.kind == 'op':
            if t.text == '||':
                raise Refusal(102, "Incorrect syntax near '|'.")
            if t.text == '=' and nxt is not None and nxt.kind == 'op' and nxt.text == '=':
                raise Refusal(102, "Incorrect syntax near '='.")
            continue
        if not _bare(t):
            continue
        if low in ('from', 'join', 'where', 'order', 'group', 'having'):
            clause = low
        if low == 'limit':
            # After a table name LIMIT reads as its alias, so the server
            # stumbles on what follows it.
            if clause in ('from', 'join') and prev is not None and prev.kind == 'word' and nxt is not None:
                raise Refusal(102, "Incorrect syntax near '%s'." % nxt.text)
            raise Refusal(102, "Incorrect syntax near 'LIMIT'.")
        if low in ('glob', 'regexp', 'returning', 'nulls', 'autoincrement', 'pragma'):
            raise near(t.text)
        if low in ('offset', 'fetch') and major < 11 and clause == 'order':
            raise near(t.text)
        if low == 'throw' and major < 11:
            raise near(t.text)
        if low in ('true', 'false'):
            raise Refusal(207, "Invalid column name '%s'." % t.text)
        if low == 'insert' and nxt is not None and nxt.kind == 'word' and nxt.value.lower() == 'or':
            raise near(nxt.text)
        if low == 'replace' and nxt is not None and nxt.kind == 'word' and nxt.value.lower() == 'into':
            raise near(nxt.text)
        if low == 'on' and nxt is not None and nxt.kind == 'word' and nxt.value.lower() == 'conflict':
            raise near(nxt.text)
        if low == 'is' and nxt is not None:
            after = nxt
            if after.kind == 'word' and after.value.lower() == 'not' and k + 2 < len(s):
                after = s[k + 2]
            if not (after.kind == 'word' and after.value.lower() == 'null'):
                raise near(after.text)
        if low.startswith('sqlite_') or low.startswith('pragma_'):
            if nxt is not None and nxt.kind == 'lp' and not (prev is not None and prev.is_word('from', 'join')):
                raise Refusal(195, "'%s' is not a recognized built-in function name." % t.text)
            raise Refusal(208, "Invalid object name '%s'." % t.text)
        if nxt is not None and nxt.kind == 'lp' and low not in NOT_CALLS:
            if prev is not None and (prev.text == '.' or prev.is_word('into', 'table', 'insert', 'update', 'from',
                                                                       'join', 'apply', 'exec', 'execute', 'with',
                                                                       'procedure', 'proc', 'function', 'view',
                                                                       'references', 'trigger')):
                continue
            if not known_function(low, major):
                raise Refusal(195, "'%s' is not a recognized built-in function name." % t.text)
