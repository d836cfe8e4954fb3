#!/bin/bash
# Selftest of the TDS wire model: starts it on a scratch SQLite file built from
# db/schema.sql and drives it with the real FreeTDS ODBC driver (through
# unixODBC, DSN-less) using odbc_probe.c. Exits non-zero on any mismatch.
# Needs: python3, sqlite3, gcc, unixodbc-dev, tdsodbc.
set -u
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
driver=${TDS_DRIVER:-/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so}
work=$(mktemp -d /tmp/tdsmodel-selftest.XXXXXX)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; [ -n "${KEEP:-}" ] || rm -rf "$work"; }
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

gcc -O1 -o "$work/probe" "$here/odbc_probe.c" -lodbc || { echo "FAIL: cannot build odbc_probe.c"; exit 1; }
: > "$work/odbcinst.ini"   # DSN-less: no system configuration is read
: > "$work/odbc.ini"
export ODBCSYSINI=$work ODBCINI=$work/odbc.ini

db=$work/roster.sqlite
# text columns as the client tests declare them (the model compares them as Chinese_PRC_CI_AS)
sed 's/ TEXT/ TEXT COLLATE RTRIM/' "$repo/db/schema.sql" | sqlite3 "$db"
sqlite3 "$db" "INSERT INTO 临停收费员 (管理处, 登录账号, 姓名, 性别) VALUES ('A01', '0001', '张三丰', 'M'), ('A01', '0002', '李四', NULL);"

# start_model NAME OPTIONS... : starts a model, sets $port
start_model() {
    local name=$1; shift
    python3 "$here/tds_model.py" --db "$db" --types "$repo/db/schema-sqlserver.sql" \
        --port-file "$work/$name.port" --log "$work/$name.jsonl" --login collector:secret "$@" 2> "$work/$name.err" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$work/$name.port" ] && break; sleep 0.05; done
    port=$(cat "$work/$name.port" 2>/dev/null) || { echo "FAIL: model $name did not start"; cat "$work/$name.err"; exit 1; }
}
conn() { echo "DRIVER=$driver;SERVER=127.0.0.1;PORT=$1;DATABASE=parquell;UID=${2:-collector};PWD=${3:-secret};TDS_Version=7.4;ClientCharset=UTF-8"; }
expect() {  # expect FILE LINE...
    local f=$1; shift
    for line in "$@"; do grep -qxF -- "$line" "$f" || fail "expected line: $line"; done
}

start_model main --plp-chunk 3 --error 'Injected=50001:Boom from the selftest'
out=$work/main.out
timeout 20 "$work/probe" > "$out" <<PROBE
connect $(conn "$port")
prepare Select 姓名, 性别 From 临停收费员 Where 管理处 = ? Order by ID
bindw 1 A01
execute
fetch
close
execute
fetch
close
freestmt
direct SELECT CONVERT(nvarchar(max), N'一二三四五六七八九十') AS n, CONVERT(varbinary(max), CONVERT(nvarchar(max), 姓名)) AS b, (Select ',' + 登录账号 From 临停收费员 WITH (UPDLOCK, HOLDLOCK) Where 登录账号 Between '0001' And '9999' For Xml Path('')) AS c From 临停收费员 Where ID = 1
fetch
close
prepare Insert Into 临停收费员 (管理处, 登录账号, 姓名, 身份证, 性别, 登录口令) Values (?, ?, ?, ?, ?, ?)
bindw 1 A01
bindw 2 0003
bindw 3 王五
bindnull 4
bindw 5 F
bindw 6 pw
execute
bindw 2 0004
bindw 3 一二三四五
execute
freestmt
prepare Update 临停收费员 Set 终止日期 = ?,  终止人 =? Where ID =? And 终止日期 Is Null
bindw 1 2024-05-06T07:08:09
bindw 2 管理员
bindi 3 3
execute
execute
freestmt
autocommit off
direct Update 临停收费员 Set 登录口令 = 'committed' Where ID = 1
commit
direct Update 临停收费员 Set 登录口令 = 'rolled-back' Where ID = 1
rollback
autocommit on
direct Select 'Injected'
disconnect
PROBE
expect "$out" "RC connect 0" \
    "ROW|张三丰|M" "ROW|李四|NULL" "FETCHED 2" \
    "ROW|一二三四五六七八九十|205f094e304e|,0001,0002" \
    "COLS|姓名:12:8|性别:1:1" \
    "DIAG 1|22001|8152|[FreeTDS][SQL Server]String or binary data would be truncated." \
    "DIAG 2|01000|3621|[FreeTDS][SQL Server]The statement has been terminated." \
    "DIAG 1|42000|50001|[FreeTDS][SQL Server]Boom from the selftest"
# row counts: selects -1; insert 1; update 1 then 0; both transactional updates 1
counts=$(grep '^COUNT' "$out" | tr '\n' ' ')
[ "$counts" = "COUNT -1 COUNT -1 COUNT -1 COUNT 1 COUNT 1 COUNT 0 COUNT 1 COUNT 1 " ] || fail "row counts: $counts"
[ "$(grep -c '^RC exec -1' "$out")" = 2 ] || fail "expected exactly 2 failing executions"
# what reached the file
[ "$(sqlite3 "$db" "SELECT 姓名 || '|' || 终止人 || '|' || 终止日期 FROM 临停收费员 WHERE 登录账号 = '0003'")" = "王五|管理员|2024-05-06T07:08:09" ] \
    || fail "inserted/updated row: $(sqlite3 "$db" "SELECT * FROM 临停收费员")"
[ "$(sqlite3 "$db" "SELECT count(*) FROM 临停收费员 WHERE 登录账号 = '0004'")" = 0 ] || fail "a truncated row was written"
[ "$(sqlite3 "$db" "SELECT 登录口令 FROM 临停收费员 WHERE ID = 1")" = committed ] \
    || fail "commit/rollback: $(sqlite3 "$db" "SELECT 登录口令 FROM 临停收费员 WHERE ID = 1")"
# the log: one JSON line per request, with the calls FreeTDS makes
python3 - "$work/main.jsonl" <<'PY' || fail "log check"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1], encoding='utf-8')]
kinds = [(l['kind'], l.get('proc') or l.get('request')) for l in lines]
want = [('prelogin', None), ('login', None),
        ('rpc', 'sp_prepexec'), ('rpc', 'sp_execute'), ('rpc', 'sp_unprepare'),
        ('batch', None),
        # binding new values before SQLExecute makes FreeTDS prepare again
        ('rpc', 'sp_prepexec'), ('rpc', 'sp_unprepare'), ('rpc', 'sp_prepexec'), ('rpc', 'sp_unprepare'),
        ('rpc', 'sp_prepexec'), ('rpc', 'sp_execute'), ('rpc', 'sp_unprepare'),
        ('tm', 'begin'), ('batch', None), ('tm', 'commit'), ('batch', None), ('tm', 'rollback'), ('tm', 'rollback'),
        ('batch', None)]
if kinds != want:
    print('log kinds:', kinds)
    sys.exit(1)
replies = [l['reply'] for l in lines]
assert replies[8] == [8152, 3621], replies
assert replies[-1] == [50001], replies
p = lines[6]['params']
assert [x['type'] for x in p[3:]] == ['nvarchar(255)'] * 3 + ['varchar(255)'] + ['nvarchar(255)'] * 2, p
assert p[5]['value'] == '王五', p
assert lines[1]['user'] == 'collector' and lines[1]['database'] == 'parquell', lines[1]
assert lines[1]['encrypted'] and lines[1]['tls']['login_only'] and lines[1]['password'] == 'secret', lines[1]
assert lines[5]['hints'] == {'临停收费员': ['UPDLOCK', 'HOLDLOCK']}, lines[5]
PY

# what a 2008 R2 server does not compile: nothing of such a batch runs
timeout 20 "$work/probe" > "$work/strict.out" <<PROBE
connect $(conn "$port")
direct Select 登录账号 From 临停收费员 Order By ID Limit 1
direct Select 1 From 临停收费员 Limit 1
direct Select IFNULL(姓名, '') From 临停收费员
direct Select group_concat(登录账号, ',') From 临停收费员
direct Select 'a' || 'b'
direct Insert Or Ignore Into 临停收费员 (管理处, 登录账号) Values ('A01', '0009')
direct Select 1 From 临停收费员 Where 姓名 Glob '张*'
direct Select 姓名 From 临停收费员 Where 姓名 = "张三丰"
direct Select IIF(1 = 1, 'a', 'b')
direct Select 登录账号 From 临停收费员 Order By ID Offset 1 Rows
direct Update 临停收费员 Set 登录口令 = 'ran' Where ID = 1; Select FORMAT(1, 'N')
direct Select 姓名 From 临停收费员 Where 性别 = 'm'
fetch
direct Select count(*) From 临停收费员 Where 性别 = 'm' Collate Chinese_PRC_BIN2
fetch
direct Select count(*) From 临停收费员 Where 登录账号 Like '000[12]'
fetch
direct Select count(*) From 临停收费员 Where 登录账号 Like '000![12]' Escape '!'
fetch
disconnect
PROBE
expect "$work/strict.out" \
    "DIAG 1|42000|102|[FreeTDS][SQL Server]Incorrect syntax near 'LIMIT'." \
    "DIAG 1|42000|102|[FreeTDS][SQL Server]Incorrect syntax near '1'." \
    "DIAG 1|42000|195|[FreeTDS][SQL Server]'IFNULL' is not a recognized built-in function name." \
    "DIAG 1|42000|195|[FreeTDS][SQL Server]'group_concat' is not a recognized built-in function name." \
    "DIAG 1|42000|102|[FreeTDS][SQL Server]Incorrect syntax near '|'." \
    "DIAG 1|42000|156|[FreeTDS][SQL Server]Incorrect syntax near the keyword 'Or'." \
    "DIAG 1|42000|102|[FreeTDS][SQL Server]Incorrect syntax near 'Glob'." \
    "DIAG 1|42S22|207|[FreeTDS][SQL Server]Invalid column name '张三丰'." \
    "DIAG 1|42000|195|[FreeTDS][SQL Server]'IIF' is not a recognized built-in function name." \
    "DIAG 1|42000|102|[FreeTDS][SQL Server]Incorrect syntax near 'Offset'." \
    "DIAG 1|42000|195|[FreeTDS][SQL Server]'FORMAT' is not a recognized built-in function name." \
    "ROW|张三丰" "ROW|0" "ROW|2"
[ "$(grep -c '^RC exec -1' "$work/strict.out")" = 11 ] || fail "expected 11 refused statements"
[ "$(sqlite3 "$db" "SELECT 登录口令 FROM 临停收费员 WHERE ID = 1")" = committed ] \
    || fail "a batch with a refused statement ran in part"

# a newer server compiles IIF and OFFSET … FETCH
start_model v2012 --server-version 11.0.2100.60
timeout 10 "$work/probe" > "$work/v2012.out" <<PROBE
connect $(conn "$port")
direct Select IIF(1 = 1, 'a', 'b')
fetch
direct Select 登录账号 From 临停收费员 Order By ID Offset 1 Rows Fetch Next 1 Rows Only
fetch
PROBE
expect "$work/v2012.out" "ROW|a" "ROW|0002"

# the password as typed reaches the server, inside TLS; a wrong one, or a database the server
# does not have, is refused
start_model logins --login '用户:se;cr=t {x} 中文'
timeout 10 "$work/probe" > "$work/logins.out" <<PROBE
connectw $(conn "$port" 用户 '{se;cr=t {x} 中文}')
disconnect
connectw $(conn "$port" 用户 wrong)
connectw $(conn "$port" 用户 '{se;cr=t {x} 中文}' | sed 's/DATABASE=parquell/DATABASE={parquell}}x}/')
PROBE
grep -q '^DIAG 1|[0-9A-Z]*|18456|.*Login failed for user' "$work/logins.out" \
    || fail "wrong password: $(cat "$work/logins.out")"
python3 - "$work/logins.jsonl" <<'PY' || fail "login log"
import json, sys
logins = [l for l in map(json.loads, open(sys.argv[1], encoding='utf-8')) if l['kind'] == 'login']
assert [l['password'] for l in logins] == ['se;cr=t {x} 中文', 'wrong', 'se;cr=t {x} 中文'], logins
assert [l['reply'] for l in logins] == ['ok', [18456], [4060, 18456]], logins
assert logins[2]['database'] == 'parquell}}x', logins[2]
assert all(l['encrypted'] and l['tls']['login_only'] for l in logins), logins
assert logins[0]['answered_tds_version'] == '0x730b0003', logins[0]
PY

# server-side conditions: NOCOUNT ON by default, a stalled statement, a lost answer
start_model conditions --nocount-default --stall "'stall me'" --drop-after-run "登录口令 = 'lost'"
timeout 20 "$work/probe" > "$work/conditions.out" <<PROBE
connect $(conn "$port")
direct Select @@OPTIONS & 512
fetch
direct Update 临停收费员 Set 登录口令 = 'counted' Where ID = 2
direct Set NoCount Off
direct Update 临停收费员 Set 登录口令 = 'counted' Where ID = 2
timeout 1
direct Select 'stall me'
direct Select 'after the stall'
fetch
direct Update 临停收费员 Set 登录口令 = 'lost' Where ID = 2
PROBE
expect "$work/conditions.out" "ROW|512" "ROW|after the stall"
counts=$(grep '^COUNT' "$work/conditions.out" | tr '\n' ' ')
[ "$counts" = "COUNT -1 COUNT -1 COUNT -1 COUNT 1 COUNT -1 " ] || fail "NOCOUNT default: $counts"
grep -q '^DIAG 1|HYT00|' "$work/conditions.out" || fail "the stalled statement did not time out"
[ "$(grep -c '^RC exec -1' "$work/conditions.out")" = 2 ] || fail "expected the stall and the drop to fail"
[ "$(sqlite3 "$db" "SELECT 登录口令 FROM 临停收费员 WHERE ID = 2")" = lost ] || fail "drop-after-run did not run"
python3 - "$work/conditions.jsonl" <<'PY' || fail "conditions log"
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1], encoding='utf-8')]
replies = [(l['kind'], l['reply']) for l in lines if l['kind'] in ('batch', 'attention')]
assert ('batch', 'stalled') in replies and ('attention', 'ok') in replies, replies
assert replies[-1] == ('batch', 'dropped-after-run'), replies
PY

# the catalogue a database check reads, friendly and hostile
catalogue_probe() {
    timeout 10 "$work/probe" <<PROBE
connect $(conn "$port")
direct SELECT COUNT(*) FROM sys.indexes i JOIN sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id WHERE i.object_id = OBJECT_ID(N'dbo.临停收费员') AND ic.key_ordinal = 1 AND c.name = N'登录账号'
fetch
direct SELECT is_read_committed_snapshot_on FROM sys.databases WHERE name = DB_NAME()
fetch
direct SELECT c.name + '|' + c.collation_name + '|' + CONVERT(nvarchar(10), COLLATIONPROPERTY(c.collation_name, 'CodePage')) FROM sys.columns c WHERE c.object_id = OBJECT_ID(N'临停收费员') AND c.name = N'姓名'
fetch
direct SELECT COUNT(*) FROM sys.triggers WHERE parent_id = OBJECT_ID(N'临停收费员')
fetch
direct SELECT o.type + '|' + t.TABLE_TYPE FROM sys.objects o, INFORMATION_SCHEMA.TABLES t WHERE o.object_id = OBJECT_ID(N'临停收费员') AND t.TABLE_NAME = o.name
fetch
PROBE
}
start_model catalogue
catalogue_probe | grep '^ROW' | tr '\n' ' ' > "$work/catalogue.rows"
start_model hostile --no-account-index --rcsi --trigger --as-view --collation 临停收费员.姓名=Latin1_General_CI_AS
catalogue_probe | grep '^ROW' | tr '\n' ' ' > "$work/hostile.rows"
[ "$(cat "$work/catalogue.rows")" = "ROW|1 ROW|0 ROW|姓名|Chinese_PRC_CI_AS|936 ROW|0 ROW|U|BASE TABLE " ] \
    || fail "catalogue: $(cat "$work/catalogue.rows")"
[ "$(cat "$work/hostile.rows")" = "ROW|0 ROW|1 ROW|姓名|Latin1_General_CI_AS|1252 ROW|1 ROW|V|VIEW " ] \
    || fail "hostile catalogue: $(cat "$work/hostile.rows")"
# a Latin1 column holds what code page 1252 holds
timeout 10 "$work/probe" > "$work/latin1.out" <<PROBE
connect $(conn "$port")
direct Update 临停收费员 Set 姓名 = N'Zoë 王' Where ID = 2
PROBE
[ "$(sqlite3 "$db" "SELECT 姓名 FROM 临停收费员 WHERE ID = 2")" = "Zoë ?" ] \
    || fail "Latin1 column: $(sqlite3 "$db" "SELECT 姓名 FROM 临停收费员 WHERE ID = 2")"

# in clear when asked to be
start_model clear --no-tls
timeout 10 "$work/probe" > "$work/clear.out" <<PROBE
connect $(conn "$port")
PROBE
expect "$work/clear.out" "RC connect 0"
grep -q '"encrypted": false' "$work/clear.jsonl" || fail "--no-tls still encrypted"

# a refused login
start_model refused --reject-login
timeout 10 "$work/probe" > "$work/refused.out" <<PROBE
connect $(conn "$port")
PROBE
grep -q "^DIAG 1|[0-9A-Z]*|18456|.*Login failed for user 'collector'" "$work/refused.out" \
    || fail "refused login: $(cat "$work/refused.out")"

for f in "$work"/*.err; do
    if [ -s "$f" ]; then echo "model stderr ($f):"; cat "$f"; fail "model wrote to stderr"; fi
done
if [ "$failures" -ne 0 ]; then
    echo "--- probe output"; cat "$out"; echo "--- log"; cat "$work/main.jsonl"
    echo "selftest: $failures failure(s)"
    exit 1
fi
echo "selftest: ok"
