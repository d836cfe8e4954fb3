/*
 * Reads the first worksheet of an .xlsx file into an ImportTable of text rows. minizip is driven
 * through callbacks on the caller's open QIODevice, and each part is read whole into memory under
 * a size cap. read finds the first sheet through workbook.xml and its relationships, rejects a
 * hidden sheet, loads the shared strings, then walks the sheet's XML once and places each cell's
 * text by row and column. Hidden rows or columns, merged cells, formulas without a stored value,
 * over-long cells and bad cell references stop the import with a message. Rows of blanks are
 * dropped.
 */
#include "collectors/XlsxSheet.h"

#include "collectors/ImportMessages.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <map>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// No part of a workbook this program reads is anywhere near this big; a
// bigger one is a compressed bomb, not a roster.
constexpr quint64 maxPartBytes = 64ull * 1024 * 1024;

// The namespace of the r:id attribute that links a sheet element to its relationship.
const QString relationshipsNamespace = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships"_s;

// minizip reads the zip through the open QIODevice, so any file name the
// platform allows works.
voidpf openDevice(voidpf opaque, const void *, int)
{
    // Returns the device itself as the stream handle, so every other callback receives it as
    // `stream`. The file name given to minizip is not used.
    return opaque;
}
uLong readDevice(voidpf, voidpf stream, void *buffer, uLong size)
{
    // A read error is reported as zero bytes, which minizip takes as the end of the data.
    const qint64 got = static_cast<QIODevice *>(stream)->read(static_cast<char *>(buffer), qint64(size));
    return got < 0 ? 0 : uLong(got);
}
uLong writeDevice(voidpf, voidpf, const void *, uLong)
{
    // Writing is refused; the device is only read.
    return 0;
}
ZPOS64_T tellDevice(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<QIODevice *>(stream)->pos());
}
long seekDevice(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *device = static_cast<QIODevice *>(stream);
    // For the start origin the offset is used as it stands. The other two origins add the current
    // position or the size.
    qint64 target = qint64(offset);
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        target += device->pos();
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        target += device->size();
    // minizip expects 0 on success and -1 on failure.
    return device->seek(target) ? 0 : -1;
}
int closeDevice(voidpf, voidpf)
{
    // Closing does nothing, because the device belongs to the caller and stays open.
    return 0;
}
int deviceError(voidpf, voidpf)
{
    return 0;
}

class Zip
{
public:
    explicit Zip(QIODevice &device)
    {
        zlib_filefunc64_def functions{openDevice, readDevice,  writeDevice, tellDevice,
                                      seekDevice, closeDevice, deviceError, &device};
        // Stays null when the device does not hold a readable zip directory.
        m_zip = unzOpen2_64("workbook", &functions);
    }
    ~Zip()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    Zip(const Zip &) = delete;
    Zip &operator=(const Zip &) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    // A part's bytes; none when it is missing, damaged or too big.
    std::optional<QByteArray> part(const QString &name)
    {
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 0) != UNZ_OK)
            return std::nullopt;
        unz_file_info64 info{};
        // A declared size over the cap is rejected before anything is decompressed.
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
            || info.uncompressed_size > maxPartBytes || unzOpenCurrentFile(m_zip) != UNZ_OK)
            return std::nullopt;
        QByteArray bytes;
        // The reservation is at most maxPartBytes, since larger declared sizes were rejected
        // above.
        bytes.reserve(qsizetype(info.uncompressed_size));
        char buffer[65536];
        int got = 0;
        while ((got = unzReadCurrentFile(m_zip, buffer, sizeof buffer)) > 0) {
            // The declared size may not match the data, so the bytes actually read are capped too.
            // Breaking here leaves `got` above zero, which fails the check below.
            if (quint64(bytes.size()) + quint64(got) > maxPartBytes)
                break;
            bytes.append(buffer, got);
        }
        // A bad checksum shows at the close.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK || got != 0)
            return std::nullopt;
        return bytes;
    }

private:
    unzFile m_zip = nullptr;
};

bool isTrue(QStringView value)
{
    // The two spellings XML allows for true.
    return value == u"1" || value == u"true";
}

// The worksheet part of the workbook's first sheet; `hidden` tells whether
// the clerk can see it in Excel at all.
std::optional<QString> firstSheetPart(Zip &zip, bool *hidden)
{
    const std::optional<QByteArray> workbook = zip.part(u"xl/workbook.xml"_s);
    if (!workbook)
        return std::nullopt;
    QString relationId;
    QXmlStreamReader xml(*workbook);
    while (!xml.atEnd()) {
        // Only the first sheet element is used, which is the first sheet listed in the workbook.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"sheet") {
            relationId = xml.attributes().value(relationshipsNamespace, u"id"_s).toString();
            const QStringView state = xml.attributes().value(u"state"_s);
            *hidden = state == u"hidden" || state == u"veryHidden";
            break;
        }
    }
    // No sheet element, or one without a relationship id, gives no sheet part.
    if (relationId.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> relations = zip.part(u"xl/_rels/workbook.xml.rels"_s);
    if (!relations)
        return std::nullopt;
    QXmlStreamReader rels(*relations);
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship"
            && rels.attributes().value(u"Id"_s) == relationId) {
            const QString target = rels.attributes().value(u"Target"_s).toString();
            // A leading slash means a path from the package root; anything else is relative to
            // xl/. So "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both become
            // "xl/worksheets/sheet1.xml".
            return target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
        }
    }
    return std::nullopt;
}

// The text of a string item: its runs, without phonetic guides.
QString itemText(QXmlStreamReader &xml)
{
    // The element's own name, si or is, so the loop stops only at its own end tag.
    const QString endName = xml.name().toString();
    QString text;
    // The depth of phonetic runs: any t inside an rPh element is skipped. So
    // <si><r><t>山田</t></r><rPh><t>ヤマダ</t></rPh></si> reads as 山田.
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

std::optional<QStringList> sharedStrings(Zip &zip)
{
    const std::optional<QByteArray> bytes = zip.part(u"xl/sharedStrings.xml"_s);
    if (!bytes)
        return QStringList(); // a workbook without texts has none
    QStringList strings;
    QXmlStreamReader xml(*bytes);
    while (!xml.atEnd()) {
        // Each si appends exactly one entry, so a list index equals the shared-string index that
        // cells refer to.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings << itemText(xml);
    }
    // Malformed XML makes the whole workbook unreadable to read.
    if (xml.hasError())
        return std::nullopt;
    return strings;
}

// "C12" -> column 2 (0-based), row 11; false for anything else.
bool cellPosition(QStringView ref, int *column, int *row)
{
    // Letters are read as bijective base 26. "C12" gives c = 3, which is column 2 and row 11;
    // "AA1" gives 1 × 26 + 1 = 27, which is column 26.
    int c = 0, r = 0;
    qsizetype i = 0;
    // The bound stops c from overflowing on a long run of letters. The check against 16384 below,
    // Excel's last column, then rejects it.
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && c < 100000)
        c = c * 26 + (ref[i++].unicode() - u'A' + 1);
    // A reference needs at least one letter followed by something.
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    // The rest must parse whole as a number, so "A1B" fails.
    r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || c > 16384)
        return false;
    *column = c - 1;
    *row = r - 1;
    return true;
}

struct Cell
{
    QString ref;
    QString type;
    QString value;
    QString inlineText;
    bool hasFormula = false;
    bool hasValue = false;
};

Cell readCell(QXmlStreamReader &xml)
{
    Cell cell;
    cell.ref = xml.attributes().value(u"r"_s).toString();
    cell.type = xml.attributes().value(u"t"_s).toString();
    while (!xml.atEnd()) {
        xml.readNext();
        // Stops at the cell's own end tag, leaving the reader ready for the next cell.
        if (xml.isEndElement() && xml.name() == u"c")
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"f") {
            cell.hasFormula = true;
            // Only whether a formula exists matters; its text is skipped.
            xml.skipCurrentElement();
        } else if (xml.name() == u"v") {
            cell.value = xml.readElementText();
            cell.hasValue = true;
        } else if (xml.name() == u"is") {
            cell.inlineText = itemText(xml);
            cell.hasValue = true;
        }
    }
    return cell;
}

} // namespace

namespace XlsxSheet {

ImportTable read(QIODevice &file)
{
    Zip zip(file);
    if (!zip.isOpen())
        return ImportTable::failed(ImportMessages::notAWorkbook);
    bool hidden = false;
    const std::optional<QString> sheetPart = firstSheetPart(zip, &hidden);
    // Hidden is only meaningful when a sheet part was found. A missing part falls through to the
    // not-a-workbook failure below.
    if (sheetPart && hidden)
        return ImportTable::failed(ImportMessages::hiddenSheet);
    const std::optional<QStringList> strings = sharedStrings(zip);
    const std::optional<QByteArray> sheet = sheetPart ? zip.part(*sheetPart) : std::nullopt;
    if (!sheet || !strings)
        return ImportTable::failed(ImportMessages::notAWorkbook);

    // A map keeps rows in sheet order even when they come with gaps.
    std::map<int, QStringList> rows; // by sheet row
    QXmlStreamReader xml(*sheet);
    int nextRow = 0;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = xml.name();
        if ((name == u"row" || name == u"col") && isTrue(xml.attributes().value(u"hidden"_s)))
            return ImportTable::failed(ImportMessages::hiddenCells);
        if (name == u"mergeCell")
            return ImportTable::failed(ImportMessages::mergedCells(xml.attributes().value(u"ref"_s).toString()));
        if (name == u"row") {
            bool ok = false;
            const int number = xml.attributes().value(u"r"_s).toInt(&ok);
            // <row r="5"> sets row index 4. A missing or bad number keeps the row of the previous
            // cell.
            nextRow = ok && number >= 1 ? number - 1 : nextRow;
            nextColumn = 0;
            continue;
        }
        if (name != u"c")
            continue;
        const Cell cell = readCell(xml);
        // A cell without a reference takes the column after the previous cell in the same row.
        int column = nextColumn;
        int row = nextRow;
        if (!cell.ref.isEmpty() && !cellPosition(cell.ref, &column, &row))
            return ImportTable::failed(ImportMessages::notAWorkbook);
        nextColumn = column + 1;
        nextRow = row;
        QString text;
        // "s" is a shared-string index and "inlineStr" carries its own text. "b" becomes TRUE or
        // FALSE, and every other type, numbers included, keeps its stored value text as it is.
        if (cell.type == u"s") {
            bool ok = false;
            const int index = cell.value.toInt(&ok);
            if (!ok || index < 0 || index >= strings->size())
                return ImportTable::failed(ImportMessages::notAWorkbook);
            text = strings->at(index);
        } else if (cell.type == u"inlineStr") {
            text = cell.inlineText;
        } else if (cell.type == u"b") {
            text = cell.value == u"1" ? u"TRUE"_s : u"FALSE"_s;
        } else {
            text = cell.value;
        }
        // A formula is accepted only with a stored result. A "str" formula may have an empty one,
        // because an empty text is a valid result.
        if (cell.hasFormula && (!cell.hasValue || cell.value.isEmpty()) && cell.type != u"str")
            return ImportTable::failed(ImportMessages::formulaWithoutValue(cell.ref));
        // The length is counted in UTF-16 units. The message shows 1-based positions.
        if (text.size() > ImportReader::maxCellLength)
            return ImportTable::failed(ImportMessages::cellTooLong(row + 1, column + 1, ImportReader::maxCellLength));
        // Pads the row with empties up to the column. A lone cell in column C gives "", "", text.
        // A later cell at the same position overwrites the earlier one.
        QStringList &cells = rows[row];
        while (cells.size() <= column)
            cells.append(QString());
        cells[column] = text;
    }
    if (xml.hasError())
        return ImportTable::failed(ImportMessages::notAWorkbook);

    ImportTable table;
    // Row numbers are not kept, so gaps between rows vanish. Cells keep their blanks; trimming
    // only decides whether a row counts.
    for (auto &[row, cells] : rows) {
        bool any = false;
        for (const QString &cell : std::as_const(cells))
            any = any || !cell.trimmed().isEmpty();
        if (any)
            table.rows.append(cells);
    }
    // A sheet whose every row is blank counts as empty.
    if (table.rows.isEmpty())
        return ImportTable::failed(ImportMessages::emptyFile);
    return table;
}

} // namespace XlsxSheet
