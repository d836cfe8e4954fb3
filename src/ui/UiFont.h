#pragma once

#include <QFont>

// The font of every caption and text box: 微软雅黑 on Windows; elsewhere the
// CJK font installed with the program (WenQuanYi Micro Hei), 微软雅黑 after it.
QFont uiFont(int pointSize = -1);
