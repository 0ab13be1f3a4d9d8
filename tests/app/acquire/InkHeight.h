#pragma once

// How high text is drawn: the rows of a rendering that hold ink (a pixel darker than a grey
// level) inside an area, from the first to the last; 0 when there is none.

#include <QImage>
#include <QRect>

inline int InkHeight(const QImage &i_Image, const QRect &i_Area, int i_iDarkerThan)
{
    int top = -1;
    int bottom = -1;
    const QRect area = i_Area.intersected(i_Image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(i_Image.pixel(x, y)) < i_iDarkerThan) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
    return top < 0 ? 0 : bottom - top + 1;
}
