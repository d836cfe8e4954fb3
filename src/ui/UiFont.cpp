#include "ui/UiFont.h"

#include <QStringList>

using namespace Qt::StringLiterals;

QFont uiFont(int pointSize)
{
    QFont font;
    // The font the system has comes first: each family that is missing costs
    // a font-configuration search before the next is tried.
#ifdef Q_OS_WIN
    font.setFamilies({u"微软雅黑"_s, u"Microsoft YaHei"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s});
#else
    font.setFamilies({u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s, u"微软雅黑"_s, u"Microsoft YaHei"_s});
#endif
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}
