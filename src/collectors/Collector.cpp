#include "collectors/Collector.h"

using namespace Qt::StringLiterals;

QString Collector::sexText() const
{
    if (sexIsNull)
        return {};
    return sex == u"M"_s ? u"男"_s : u"女"_s;
}

QVariant CollectorInput::sexValue() const
{
    if (!sexChosen)
        return QVariant(QMetaType::fromType<QString>());
    return male ? u"M"_s : u"F"_s;
}
