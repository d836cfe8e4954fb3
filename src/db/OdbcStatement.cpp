/*
 * Runs one SQL statement on the raw ODBC connection handle carried in a QVariant. It allocates a
 * statement handle, sets the query time-out, binds each value as a typed input parameter into
 * storage that lives until the statement has run, and executes the UTF-16 text directly. It then
 * walks every result: each row's columns are fetched by a kind derived from the described SQL
 * type, with long texts and binaries read in pieces, and handed to the callback with the column
 * names. Results without columns set the affected-row count instead. Any failure returns false
 * with the first ODBC diagnostic, or a fallback message when there is none.
 */
#include "db/OdbcStatement.h"

#include "db/platform/OdbcDiagnostics.h"

#include <QDateTime>

#ifdef Q_OS_WIN
#include <qt_windows.h> // untested: no Windows build here.
#endif
#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// The reinterpret casts between char16_t and SQLWCHAR, both for bound texts and for column names,
// rely on the two having one size.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters are UTF-16");

namespace {

// The handle is taken only when the variant's type has a handle's size; anything else gives
// nullptr, which run() reports as a closed connection.
SQLHANDLE handleFrom(const QVariant &variant)
{
    if (!variant.isValid() || variant.metaType().sizeOf() != sizeof(SQLHANDLE))
        return nullptr;
    return *static_cast<const SQLHANDLE *>(variant.constData());
}

// The storage each bound value points at until the statement has run.
struct BoundValue
{
    // The driver keeps pointers into these members from binding until execution, so each
    // BoundValue must stay at one address until then. Only the member that matches the value's
    // type is used.
    std::u16string text;
    QByteArray bytes;
    qint64 integer = 0;
    double real = 0;
    // Byte length for texts and binaries, or SQL_NULL_DATA for a NULL; numbers pass no indicator.
    SQLLEN indicator = 0;
};

// The declared size of every text parameter up to it: nvarchar(4000), the
// widest before (max). Longer texts go as nvarchar(max).
constexpr SQLULEN declaredTextUnits = 4000;

// Positions start at 1. A false result means the driver refused the binding.
bool bindValue(SQLHSTMT statement, SQLUSMALLINT position, const QVariant &value, BoundValue &bound)
{
    SQLRETURN r;
    if (value.isNull()) {
        // A NULL of no particular type: declared as the texts are, so that a
        // NULL in place of a text keeps the statement's declaration.
        bound.indicator = SQL_NULL_DATA;
        r = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, declaredTextUnits, 0,
                             nullptr, 0, &bound.indicator);
        return SQL_SUCCEEDED(r);
    }
    // Every integer type, Bool included, goes as a 64-bit integer. Types not listed, dates for
    // instance, go as their toString() text.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        bound.integer = value.toLongLong();
        r = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &bound.integer, 0,
                             nullptr);
        return SQL_SUCCEEDED(r);
    case QMetaType::Double:
    case QMetaType::Float:
        bound.real = value.toDouble();
        r = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &bound.real, 0,
                             nullptr);
        return SQL_SUCCEEDED(r);
    case QMetaType::QByteArray:
        bound.bytes = value.toByteArray();
        bound.indicator = SQLLEN(bound.bytes.size());
        // Up to 8000 bytes the value is declared varbinary, above that long varbinary. The
        // declared size is at least 1, so an empty array still declares a size, with indicator 0.
        r = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_BINARY,
                             bound.bytes.size() > 8000 ? SQL_LONGVARBINARY : SQL_VARBINARY,
                             SQLULEN(qMax<qsizetype>(1, bound.bytes.size())), 0, bound.bytes.data(), bound.indicator,
                             &bound.indicator);
        return SQL_SUCCEEDED(r);
    default: {
        const QString text = value.toString();
        bound.text.assign(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()));
        bound.text.push_back(u'\0');
        // Example: "abc" gives 3 units, indicator 6 bytes and a buffer length of 8 with the
        // terminator, declared nvarchar(4000). A 5000-unit text is declared long, with 5000 as its
        // size.
        const qsizetype units = text.size();
        bound.indicator = SQLLEN(units * 2);
        const bool longText = SQLULEN(units) > declaredTextUnits;
        r = SQLBindParameter(statement, position, SQL_PARAM_INPUT, SQL_C_WCHAR,
                             longText ? SQL_WLONGVARCHAR : SQL_WVARCHAR, longText ? SQLULEN(units) : declaredTextUnits,
                             0, bound.text.data(), bound.indicator + 2, &bound.indicator);
        return SQL_SUCCEEDED(r);
    }
    }
}

enum class ColumnKind { Integer, Real, DateTime, Binary, Text };

// Any type not listed, such as decimal, char or time, is read as text in the driver's UTF-16 form.
ColumnKind kindOf(SQLSMALLINT type)
{
    switch (type) {
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_BIT:
        return ColumnKind::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return ColumnKind::Real;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TYPE_DATE:
    case SQL_DATETIME:
        return ColumnKind::DateTime;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return ColumnKind::Binary;
    default:
        return ColumnKind::Text;
    }
}

// Reads a long value piece by piece; a piece's length is unknown
// (SQL_NO_TOTAL) for (max) values, so the buffer's fill is trusted instead.
bool readPieces(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, int unit, QByteArray *out, bool *isNull)
{
    // Bytes asked for in each SQLGetData call.
    constexpr SQLLEN piece = 8192;
    QByteArray buffer(piece, Qt::Uninitialized);
    out->clear();
    *isNull = false;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN r = SQLGetData(statement, column, cType, buffer.data(), piece, &indicator);
        if (r == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(r))
            return false;
        if (indicator == SQL_NULL_DATA) {
            *isNull = true;
            return true;
        }
        // A text piece ends in a terminator that is not part of the value.
        const SQLLEN room = cType == SQL_C_WCHAR ? piece - unit : piece;
        // Example: a 10000-byte text first reports 10000 (or no total) with info, so 8190 bytes
        // are kept. The next call reports the remaining 1810 bytes with plain success, and those
        // end the value.
        const bool more = r == SQL_SUCCESS_WITH_INFO && (indicator == SQL_NO_TOTAL || indicator > room);
        SQLLEN length = more ? room : indicator;
        // The scan moves one unit at a time and stops at an all-zero unit or at the piece's room.
        if (length < 0) { // a last piece of unknown length: up to its terminator
            length = 0;
            while (length + unit <= room && QByteArrayView(buffer.constData() + length, unit) != QByteArray(unit, '\0'))
                length += unit;
        }
        out->append(buffer.constData(), length);
        if (!more)
            return true;
    }
}

// A NULL becomes a null QVariant of the kind's type, so callers still see the column's type. False
// means the driver reported a failure for this column.
bool readValue(SQLHSTMT statement, SQLUSMALLINT column, ColumnKind kind, QVariant *value)
{
    SQLLEN indicator = 0;
    SQLRETURN r;
    switch (kind) {
    case ColumnKind::Integer: {
        qint64 number = 0;
        // BIT columns arrive here as 0 or 1.
        r = SQLGetData(statement, column, SQL_C_SBIGINT, &number, 0, &indicator);
        if (!SQL_SUCCEEDED(r))
            return false;
        *value = indicator == SQL_NULL_DATA ? QVariant(QMetaType::fromType<qint64>()) : QVariant(number);
        return true;
    }
    case ColumnKind::Real: {
        double number = 0;
        r = SQLGetData(statement, column, SQL_C_DOUBLE, &number, 0, &indicator);
        if (!SQL_SUCCEEDED(r))
            return false;
        *value = indicator == SQL_NULL_DATA ? QVariant(QMetaType::fromType<double>()) : QVariant(number);
        return true;
    }
    case ColumnKind::DateTime: {
        SQL_TIMESTAMP_STRUCT moment{};
        r = SQLGetData(statement, column, SQL_C_TYPE_TIMESTAMP, &moment, sizeof moment, &indicator);
        if (!SQL_SUCCEEDED(r))
            return false;
        if (indicator == SQL_NULL_DATA)
            *value = QVariant(QMetaType::fromType<QDateTime>());
        else
            *value = QDateTime(QDate(moment.year, moment.month, moment.day),
                               QTime(moment.hour, moment.minute, moment.second, int(moment.fraction / 1000000)));
        return true;
    }
    case ColumnKind::Binary: {
        QByteArray bytes;
        bool isNull = false;
        if (!readPieces(statement, column, SQL_C_BINARY, 1, &bytes, &isNull))
            return false;
        *value = isNull ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
        return true;
    }
    case ColumnKind::Text: {
        QByteArray bytes;
        bool isNull = false;
        if (!readPieces(statement, column, SQL_C_WCHAR, 2, &bytes, &isNull))
            return false;
        if (isNull)
            *value = QVariant(QMetaType::fromType<QString>());
        else
            *value = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
        // Keeps an empty value apart from NULL: a non-null column always yields a non-null
        // QString.
        if (!isNull && bytes.isEmpty())
            *value = QString(u""_s);
        return true;
    }
    }
    return false;
}

// Frees the statement handle on every return from run(), early failures included.
struct StatementHandle
{
    SQLHSTMT handle = nullptr;
    ~StatementHandle()
    {
        if (handle)
            SQLFreeHandle(SQL_HANDLE_STMT, handle);
    }
};

} // namespace

bool OdbcStatement::run(const QVariant &connection, const QString &sql, const QVariantList &values,
                        const RowCallback &onRow, qint64 *rowsRead, qint64 *rowsAffected, DbError *error,
                        int timeoutSeconds)
{
    // The counters are reset first, so a failure leaves 0 rows read and -1 affected.
    if (rowsRead)
        *rowsRead = 0;
    if (rowsAffected)
        *rowsAffected = -1;
    // The first diagnostic record of the given handle comes first; otherwise the fallback text is
    // used with number -1. A null handle always gives the fallback.
    const auto fail = [&](SQLHANDLE handle, SQLSMALLINT type, const QString &fallback) {
        if (error) {
            DbError first = firstOdbcDiagnostic(handle, type);
            *error = first.isSet ? first : DbError::make(-1, fallback);
        }
        return false;
    };

    SQLHDBC dbc = handleFrom(connection);
    if (!dbc)
        return fail(nullptr, 0, u"数据库连接未打开"_s);
    StatementHandle statement;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement.handle)))
        return fail(dbc, SQL_HANDLE_DBC, u"无法分配语句句柄"_s);
    // The driver cancels a statement still unanswered after this long (a
    // lock held elsewhere, a link that went silent) and reports HYT00.
    if (timeoutSeconds > 0
        && !SQL_SUCCEEDED(SQLSetStmtAttr(statement.handle, SQL_ATTR_QUERY_TIMEOUT,
                                         reinterpret_cast<SQLPOINTER>(SQLULEN(timeoutSeconds)), 0)))
        return fail(statement.handle, SQL_HANDLE_STMT, u"无法设置语句超时"_s);

    // The vector is sized once, before any binding, so no element moves while the driver holds
    // pointers into it.
    std::vector<BoundValue> bound(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!bindValue(statement.handle, SQLUSMALLINT(i + 1), values.at(i), bound[size_t(i)]))
            return fail(statement.handle, SQL_HANDLE_STMT, u"无法绑定参数"_s);
    }
    // The length is passed in UTF-16 code units, so the text needs no terminator.
    std::u16string text(reinterpret_cast<const char16_t *>(sql.utf16()), size_t(sql.size()));
    SQLRETURN r = SQLExecDirectW(statement.handle, reinterpret_cast<SQLWCHAR *>(text.data()), SQLINTEGER(text.size()));
    // A searched update or delete that touches no rows returns SQL_NO_DATA. That is not a failure,
    // so its results are still walked.
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        return fail(statement.handle, SQL_HANDLE_STMT, u"语句执行失败"_s);

    // Every result of the statement, each to its end: a result left unread
    // would cost a cancel on the wire.
    for (;;) {
        // Columns mean a result of rows; none means a count, such as an insert's.
        SQLSMALLINT columns = 0;
        SQLNumResultCols(statement.handle, &columns);
        if (columns > 0) {
            QStringList names;
            QList<ColumnKind> kinds;
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
                SQLWCHAR name[256];
                SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
                SQLULEN size = 0;
                // The name buffer takes 255 characters; a longer name reports its full length, so
                // the length is clamped before use. A 300-character name gives its first 255.
                SQLDescribeColW(statement.handle, c, name, 255, &nameLength, &type, &size, &digits, &nullable);
                names << QString::fromUtf16(reinterpret_cast<const char16_t *>(name), qBound(0, int(nameLength), 255));
                kinds << kindOf(type);
            }
            // One row list serves every fetch and is overwritten each time, so a callback that
            // keeps values must copy them.
            QVariantList row(columns);
            for (;;) {
                r = SQLFetch(statement.handle);
                if (r == SQL_NO_DATA)
                    break;
                if (!SQL_SUCCEEDED(r))
                    return fail(statement.handle, SQL_HANDLE_STMT, u"读取数据失败"_s);
                // Columns are read in ascending order, one SQLGetData sequence per column, as
                // unbound columns are read in ODBC.
                for (SQLUSMALLINT c = 0; c < SQLUSMALLINT(columns); ++c) {
                    if (!readValue(statement.handle, c + 1, kinds.at(c), &row[c]))
                        return fail(statement.handle, SQL_HANDLE_STMT, u"读取数据失败"_s);
                }
                if (rowsRead)
                    ++*rowsRead;
                if (onRow)
                    onRow(row, names);
            }
        } else if (rowsAffected) {
            // Each counted result overwrites the last, so the final write's count remains; a count
            // of -1 from the driver leaves the previous value.
            SQLLEN count = -1;
            if (SQL_SUCCEEDED(SQLRowCount(statement.handle, &count)) && count >= 0)
                *rowsAffected = count;
        }
        // Moves to the next result. SQL_NO_DATA means every result has been read, which is the
        // only successful way out of the loop.
        r = SQLMoreResults(statement.handle);
        if (r == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(r))
            return fail(statement.handle, SQL_HANDLE_STMT, u"语句执行失败"_s);
    }
}
