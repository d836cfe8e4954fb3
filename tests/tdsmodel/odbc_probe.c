/* A small unixODBC client used by the TDS wire model's selftest and to
 * measure what the FreeTDS ODBC driver sends. Reads commands from stdin, one a
 * line, and prints what the driver returns:
 *
 *   connect CONNECTION-STRING (connectw: SQLDriverConnectW)      direct SQL (SQLExecDirect; uses bound params)
 *   prepare SQL                    execute (SQLExecute)
 *   bindc N TEXT   (SQL_C_CHAR -> SQL_VARCHAR)    bindw N TEXT (SQL_C_WCHAR -> SQL_WVARCHAR)
 *   bindi N INT    bindnull N      bindts N YYYY-MM-DD HH:MM:SS   bindbin N HEX
 *   unbind         fetch           (fetch all rows of the current result)
 *   fetch1         (fetch one row)            more (SQLMoreResults)
 *   close (SQLCloseCursor)         freeclose (SQLFreeStmt SQL_CLOSE)
 *   freestmt (SQLFreeHandle + new statement)   autocommit on|off
 *   commit | rollback (SQLEndTran)             getas w|c (fetch text as WCHAR or CHAR)
 *   logcount PATH  (prints the number of lines in PATH)    disconnect
 *   timeout SECONDS (SQL_ATTR_QUERY_TIMEOUT of the statement)
 * Output: "ROW|v|v", "NULL" for nulls, "COLS|name:type:size|...", "COUNT n",
 * "DIAG n|state|native|message", "RC name rc".
 */
#include <sql.h>
#include <sqlext.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The single environment, connection and statement that every command shares. stmt exists only
   after a successful connect or freestmt. */
static SQLHENV env;
static SQLHDBC dbc;
static SQLHSTMT stmt;
/* Starts at 1, so fetched values are read as SQL_C_WCHAR until "getas c". */
static int getWide = 1;
/* Buffers indexed directly by the 1-based parameter number, holding text, an integer, a timestamp
   struct or raw bytes depending on the bind command. They are static because the driver reads
   bound buffers when the statement runs, not when it is bound. */
static char params[32][4096];
/* Length or indicator of each parameter (SQL_NTS, SQL_NULL_DATA or a byte count), also read at
   execution time. */
static SQLLEN lens[32];
/* UTF-16 buffers for bindw, kept apart from params so text binds of both kinds can coexist. */
static SQLWCHAR wparams[32][2048];

static void diag(SQLSMALLINT type, SQLHANDLE h)
{
    SQLCHAR state[8], msg[1024];
    SQLINTEGER native;
    SQLSMALLINT len;
    /* Walks the diagnostic records from 1 upward until SQLGetDiagRec stops returning SQL_SUCCESS,
       printing each one. */
    for (SQLSMALLINT i = 1; SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len) == SQL_SUCCESS; ++i)
        printf("DIAG %d|%s|%d|%s\n", i, state, (int)native, msg);
}

static int check(const char *what, SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h)
{
    /* The RC line is always printed. Diagnostics appear for every code except SQL_SUCCESS and
       SQL_NO_DATA, so SQL_SUCCESS_WITH_INFO warnings show. Only the two success codes return true. */
    printf("RC %s %d\n", what, (int)rc);
    if (rc != SQL_SUCCESS && rc != SQL_NO_DATA)
        diag(type, h);
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

/* UTF-8 <-> UTF-16 for the wide calls. */
static size_t toWide(const char *s, SQLWCHAR *out, size_t max)
{
    size_t n = 0;
    const unsigned char *p = (const unsigned char *)s;
    /* Stops while two slots remain, room for a surrogate pair plus the terminator. The lead byte
       decides the sequence length: C3 A9 gives (0x03<<6)|0x29 = 0xE9. */
    while (*p && n + 2 < max) {
        unsigned cp;
        if (*p < 0x80) cp = *p++;
        else if ((*p & 0xE0) == 0xC0) { cp = (*p & 0x1F) << 6 | (p[1] & 0x3F); p += 2; }
        else if ((*p & 0xF0) == 0xE0) { cp = (*p & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F); p += 3; }
        else { cp = (*p & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F); p += 4; }
        /* Code points above the BMP become a surrogate pair. U+1F600 gives 0xF600 after
           subtraction, then 0xD83D and 0xDE00. */
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out[n++] = 0xD800 + (cp >> 10);
            out[n++] = 0xDC00 + (cp & 0x3FF);
        } else {
            out[n++] = cp;
        }
    }
    out[n] = 0;
    return n;
}

static void printUtf8(const SQLWCHAR *w, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        unsigned cp = w[i];
        /* Joins a high surrogate with the unit after it. 0xD83D 0xDE00 gives 0x10000 + (0x3D<<10)
           + 0x200 = 0x1F600, written as four UTF-8 bytes. */
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < n) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) putchar(cp);
        else if (cp < 0x800) { putchar(0xC0 | cp >> 6); putchar(0x80 | (cp & 0x3F)); }
        else if (cp < 0x10000) { putchar(0xE0 | cp >> 12); putchar(0x80 | (cp >> 6 & 0x3F)); putchar(0x80 | (cp & 0x3F)); }
        else { putchar(0xF0 | cp >> 18); putchar(0x80 | (cp >> 12 & 0x3F)); putchar(0x80 | (cp >> 6 & 0x3F)); putchar(0x80 | (cp & 0x3F)); }
    }
}

static void printCols(void)
{
    SQLSMALLINT n = 0;
    SQLNumResultCols(stmt, &n);
    /* A statement without a result set, such as an UPDATE, prints no COLS line. */
    if (n <= 0)
        return;
    printf("COLS");
    for (SQLSMALLINT c = 1; c <= n; ++c) {
        SQLCHAR name[256];
        SQLSMALLINT nameLen, type, digits, nullable;
        SQLULEN size;
        SQLDescribeCol(stmt, c, name, sizeof name, &nameLen, &type, &size, &digits, &nullable);
        /* Each column prints as name:ODBC type code:column size. */
        printf("|%s:%d:%lu", name, (int)type, (unsigned long)size);
    }
    printf("\n");
}

static int fetchRows(int limit)
{
    SQLSMALLINT n = 0;
    SQLNumResultCols(stmt, &n);
    int rows = 0;
    /* A negative limit fetches until SQL_NO_DATA; fetch1 passes 1. */
    while (limit < 0 || rows < limit) {
        SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc)) {
            check("fetch", rc, SQL_HANDLE_STMT, stmt);
            break;
        }
        ++rows;
        printf("ROW");
        for (SQLSMALLINT c = 1; c <= n; ++c) {
            SQLLEN ind;
            putchar('|');
            SQLCHAR cname[256];
            SQLSMALLINT cnameLen, ctype, cdigits, cnullable;
            SQLULEN csize;
            /* The column is described again on each row to choose how it is read: whole as WCHAR,
               in small WCHAR pieces for text, or as CHAR. */
            SQLDescribeCol(stmt, c, cname, sizeof cname, &cnameLen, &ctype, &csize, &cdigits, &cnullable);
            int isText = ctype == SQL_CHAR || ctype == SQL_VARCHAR || ctype == SQL_LONGVARCHAR || ctype == SQL_WCHAR
                         || ctype == SQL_WVARCHAR || ctype == SQL_WLONGVARCHAR;
            if (getWide && !isText) {
                SQLWCHAR big[256];
                rc = SQLGetData(stmt, c, SQL_C_WCHAR, big, sizeof big, &ind);
                if (!SQL_SUCCEEDED(rc)) check("getdata", rc, SQL_HANDLE_STMT, stmt);
                else if (ind == SQL_NULL_DATA) printf("NULL");
                else printUtf8(big, (size_t)ind / 2);
            } else if (getWide) {
                /* Read in small pieces, as a client reading long values does. */
                SQLWCHAR buf[7];
                int any = 0;
                for (;;) {
                    /* A 7-unit buffer yields at most 6 units plus a terminator per call.
                       SQL_SUCCESS_WITH_INFO means more remains; SQL_SUCCESS marks the last piece. */
                    rc = SQLGetData(stmt, c, SQL_C_WCHAR, buf, sizeof buf, &ind);
                    if (rc == SQL_NO_DATA)
                        break;
                    if (!SQL_SUCCEEDED(rc)) { check("getdata", rc, SQL_HANDLE_STMT, stmt); break; }
                    if (ind == SQL_NULL_DATA) { printf("NULL"); break; }
                    /* ind gives the bytes still left. For a 10-unit text the first call sees ind
                       20 ≥ 14 and prints 6 units; the second sees 8 and prints 4, then returns
                       SQL_SUCCESS. */
                    size_t got = (ind == SQL_NO_TOTAL || ind >= (SQLLEN)sizeof buf) ? 6 : (size_t)ind / 2;
                    printUtf8(buf, got);
                    any = 1;
                    if (rc == SQL_SUCCESS)
                        break;
                }
                (void)any;
            } else {
                char buf[4096];
                /* The CHAR path reads a value in one call, so only its first 4095 bytes print. */
                rc = SQLGetData(stmt, c, SQL_C_CHAR, buf, sizeof buf, &ind);
                if (!SQL_SUCCEEDED(rc)) check("getdata", rc, SQL_HANDLE_STMT, stmt);
                else if (ind == SQL_NULL_DATA) printf("NULL");
                else printf("%s", buf);
            }
        }
        printf("\n");
    }
    return rows;
}

static void results(SQLRETURN rc)
{
    /* SQL_NO_DATA, as from a searched UPDATE touching no rows or SQLMoreResults past the last
       result, still prints COUNT and COLS. */
    if (!check("exec", rc, SQL_HANDLE_STMT, stmt) && rc != SQL_NO_DATA)
        return;
    /* If SQLRowCount leaves it unset, -2 prints, unlike the -1 ODBC uses for an unknown count. */
    SQLLEN count = -2;
    SQLRowCount(stmt, &count);
    printf("COUNT %ld\n", (long)count);
    printCols();
}

int main(void)
{
    char line[8192];
    /* Line buffering lets a process reading through a pipe see each output line as soon as it is
       printed. */
    setvbuf(stdout, NULL, _IOLBF, 0);
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    /* ODBC requires the version attribute before a connection handle can be allocated. */
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = 0;
        char *arg = strchr(line, ' ');
        /* Splits at the first space: "bindi 2 42" gives the command "bindi" and the argument "2
           42". Without a space the argument is empty. */
        if (arg) *arg++ = 0; else arg = line + strlen(line);
        /* Echoing each command lets the output be matched with the input that produced it. */
        printf("> %s %s\n", line, arg);
        if (!strcmp(line, "connect")) {
            SQLCHAR out[1024];
            SQLSMALLINT outLen;
            /* The returned connection string is ignored. A statement is allocated only when the
               connect succeeds. */
            if (check("connect", SQLDriverConnect(dbc, NULL, (SQLCHAR *)arg, SQL_NTS, out, sizeof out, &outLen,
                                                  SQL_DRIVER_NOPROMPT), SQL_HANDLE_DBC, dbc))
                SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        } else if (!strcmp(line, "connectw")) {
            static SQLWCHAR w[4096], out[1024];
            SQLSMALLINT outLen;
            toWide(arg, w, 4096);
            if (check("connect", SQLDriverConnectW(dbc, NULL, w, SQL_NTS, out, 1024, &outLen, SQL_DRIVER_NOPROMPT),
                      SQL_HANDLE_DBC, dbc))
                SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        } else if (!strcmp(line, "direct")) {
            /* Runs with whatever parameters are currently bound. */
            results(SQLExecDirect(stmt, (SQLCHAR *)arg, SQL_NTS));
        } else if (!strcmp(line, "directw")) {
            static SQLWCHAR w[4096];
            toWide(arg, w, 4096);
            results(SQLExecDirectW(stmt, w, SQL_NTS));
        } else if (!strcmp(line, "prepare")) {
            check("prepare", SQLPrepare(stmt, (SQLCHAR *)arg, SQL_NTS), SQL_HANDLE_STMT, stmt);
        } else if (!strcmp(line, "execute")) {
            results(SQLExecute(stmt));
        } else if (!strcmp(line, "numcols")) {
            printCols();
        } else if (!strncmp(line, "bind", 4)) {
            /* "bindc 1 abc" gives n = 1 and v = "abc". Any command starting with "bind" that is
               not listed below falls to the binary branch. */
            int n = atoi(arg);
            char *v = strchr(arg, ' ');
            v = v ? v + 1 : arg + strlen(arg);
            SQLRETURN rc;
            if (!strcmp(line, "bindc")) {
                strcpy(params[n], v);
                lens[n] = SQL_NTS;
                /* Declares a 255-character VARCHAR; SQL_NTS makes the driver measure the text up
                   to its NUL. */
                rc = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, params[n], 0, &lens[n]);
            } else if (!strcmp(line, "bindw")) {
                toWide(v, wparams[n], 2048);
                lens[n] = SQL_NTS;
                rc = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 255, 0, wparams[n], 0, &lens[n]);
            } else if (!strcmp(line, "bindi")) {
                *(SQLINTEGER *)params[n] = atoi(v);
                /* A fixed-size C type ignores the length, so 0 is enough. */
                lens[n] = 0;
                rc = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, params[n], 0, &lens[n]);
            } else if (!strcmp(line, "bindnull")) {
                /* SQL_NULL_DATA sends NULL whatever the buffer holds. */
                lens[n] = SQL_NULL_DATA;
                rc = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, params[n], 0, &lens[n]);
            } else if (!strcmp(line, "bindts")) {
                SQL_TIMESTAMP_STRUCT *ts = (SQL_TIMESTAMP_STRUCT *)params[n];
                memset(ts, 0, sizeof *ts);
                int y, mo, d, h, mi, s;
                /* The memset leaves the fraction at 0. The fields come from a "Y-M-D H:M:S"
                   argument. */
                sscanf(v, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
                ts->year = y; ts->month = mo; ts->day = d; ts->hour = h; ts->minute = mi; ts->second = s;
                lens[n] = sizeof *ts;
                /* Column size 23 with 3 decimal digits describes a datetime with millisecond
                   precision. */
                rc = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, ts, 0, &lens[n]);
            } else { /* bindbin */
                size_t len = strlen(v) / 2;
                /* Hex pairs become bytes: "0AFF" gives 0x0A 0xFF. An odd trailing digit is dropped
                   by the halving. */
                for (size_t i = 0; i < len; ++i) { unsigned b; sscanf(v + 2 * i, "%2x", &b); params[n][i] = (char)b; }
                lens[n] = (SQLLEN)len;
                rc = SQLBindParameter(stmt, n, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, 8000, 0, params[n], 0, &lens[n]);
            }
            check(line, rc, SQL_HANDLE_STMT, stmt);
        } else if (!strcmp(line, "unbind")) {
            /* Drops every parameter binding; the buffers keep their contents. */
            SQLFreeStmt(stmt, SQL_RESET_PARAMS);
        } else if (!strcmp(line, "fetch")) {
            printf("FETCHED %d\n", fetchRows(-1));
        } else if (!strcmp(line, "fetch1")) {
            printf("FETCHED %d\n", fetchRows(1));
        } else if (!strcmp(line, "more")) {
            /* Prints the next result's RC, COUNT and COLS, or RC 100 (SQL_NO_DATA) when none
               remain. */
            SQLRETURN rc = SQLMoreResults(stmt);
            results(rc);
        } else if (!strcmp(line, "close")) {
            /* SQLCloseCursor reports an error when no cursor is open, while SQL_CLOSE does not, so
               the two commands show how the driver handles each. */
            check("close", SQLCloseCursor(stmt), SQL_HANDLE_STMT, stmt);
        } else if (!strcmp(line, "freeclose")) {
            check("freeclose", SQLFreeStmt(stmt, SQL_CLOSE), SQL_HANDLE_STMT, stmt);
        } else if (!strcmp(line, "freestmt")) {
            /* Diagnostics come from the connection because the statement is gone. A fresh
               statement follows, without the old bindings. */
            check("freestmt", SQLFreeHandle(SQL_HANDLE_STMT, stmt), SQL_HANDLE_DBC, dbc);
            SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        } else if (!strcmp(line, "autocommit")) {
            /* Any argument other than "on" turns autocommit off. */
            SQLULEN on = !strcmp(arg, "on") ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
            check("autocommit", SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, (SQLPOINTER)on, 0), SQL_HANDLE_DBC, dbc);
        } else if (!strcmp(line, "commit") || !strcmp(line, "rollback")) {
            check(line, SQLEndTran(SQL_HANDLE_DBC, dbc, !strcmp(line, "commit") ? SQL_COMMIT : SQL_ROLLBACK),
                  SQL_HANDLE_DBC, dbc);
        } else if (!strcmp(line, "timeout")) {
            /* In seconds, where ODBC treats 0 as no timeout. */
            check("timeout", SQLSetStmtAttr(stmt, SQL_ATTR_QUERY_TIMEOUT, (SQLPOINTER)(SQLULEN)atoi(arg), 0),
                  SQL_HANDLE_STMT, stmt);
        } else if (!strcmp(line, "getas")) {
            /* Any argument not starting with 'w', including an empty one, selects CHAR reads. */
            getWide = arg[0] == 'w';
        } else if (!strcmp(line, "logcount")) {
            FILE *f = fopen(arg, "r");
            int n = 0, c;
            /* Counts newline characters; a file that cannot be opened prints 0. */
            while (f && (c = fgetc(f)) != EOF)
                n += c == '\n';
            if (f) fclose(f);
            printf("LOGLINES %d\n", n);
        } else if (!strcmp(line, "disconnect")) {
            /* The statement is freed before disconnecting, and the connection handle stays
               allocated so a later connect can reuse it. */
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            check("disconnect", SQLDisconnect(dbc), SQL_HANDLE_DBC, dbc);
        }
    }
    return 0;
}
