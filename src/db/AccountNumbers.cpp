/*
 * Four-digit account numbers: zero-padded text, marking which numbers a comma-joined list already
 * uses, and drawing a random number in range.
 */
#include "db/AccountNumbers.h"

namespace AccountNumbers {

QString text(int number)
{
    // Pads to four digits with leading zeros, e.g. 7 gives "0007"; a longer number is not cut.
    return QString::number(number).rightJustified(4, u'0');
}

QList<bool> takenIn(QStringView joined)
{
    // Indexed by account number itself, so slot 0 stays false.
    QList<bool> taken(last + 1, false);
    // A hand-rolled scan: this runs over up to 9,999 accounts per add.
    qsizetype start = 0;
    while (start <= joined.size()) {
        qsizetype end = joined.indexOf(u',', start);
        if (end < 0)
            end = joined.size();
        QStringView token = joined.sliced(start, end - start);
        while (!token.isEmpty() && token.front() == u' ')
            token = token.sliced(1);
        while (!token.isEmpty() && token.back() == u' ')
            token.chop(1);
        if (token.size() == 4) {
            int n = 0;
            bool digits = true;
            for (QChar c : token) {
                digits = digits && c >= u'0' && c <= u'9';
                // n is built even from non-digits but is used only when all four characters were
                // digits, e.g. "0042" gives 42.
                n = n * 10 + (c.unicode() - u'0');
            }
            if (digits && n >= first && n <= last)
                taken[n] = true;
        }
        start = end + 1;
    }
    return taken;
}

int draw(QRandomGenerator &random)
{
    return first + int(random.bounded(last - first + 1));
}

} // namespace AccountNumbers
