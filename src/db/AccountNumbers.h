#pragma once

#include <QList>
#include <QRandomGenerator>
#include <QString>

// The POS login accounts: four digits, "0001" to "9999".
namespace AccountNumbers {

constexpr int first = 1;
constexpr int last = 9999;

QString text(int number);

// One account number drawn uniformly from `first` to `last`.
int draw(QRandomGenerator &random);

// The accounts named in a text of accounts joined by commas (as the
// all-accounts query returns them). Blanks around an account do not count;
// anything that is not a four-digit account in range is ignored. The result
// has an entry for every number up to `last`.
QList<bool> takenIn(QStringView joined);

} // namespace AccountNumbers
