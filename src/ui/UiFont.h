#pragma once

#include <QFont>

// The font of every caption and text box: 微软雅黑 where it exists, otherwise
// the CJK font installed with the program.
QFont uiFont(int pointSize = -1);
