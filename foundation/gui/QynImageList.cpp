/*
 * Looks up glyphs by index and maps a button state to the image index it uses.
 */
#include "foundation/gui/QynImageList.h"

QPixmap TQynImageList::Image(int i_Index) const
{
    if (i_Index < 0 || i_Index >= m_Images.size())
        return {};
    return m_Images.at(i_Index);
}

int TQynImageListOptions::IndexFor(TeState i_State) const
{
    int index = NormalIndex;
    switch (i_State) {
    case StateDisabled:
        index = DisabledIndex;
        break;
    case StatePressed:
        index = PressedIndex;
        break;
    case StateSelected:
        index = SelectedIndex;
        break;
    case StateUp:
        break;
    }
    // An unset state index of -1 resolves to NormalIndex, and StateUp always gives NormalIndex.
    return index == -1 ? NormalIndex : index;
}
