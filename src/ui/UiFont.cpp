#include "ui/UiFont.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QFont uiFont(int pointSize)
{
    QFont font;
    font.setFamilies({u"微软雅黑"_s, u"Microsoft YaHei"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s});
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}
